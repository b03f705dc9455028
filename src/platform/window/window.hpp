#pragma once

// The desktop window: an SDL2 window with a GL 3.3 core context (or GLES 3.0), and the
// devices around it (keyboard, mouse, game controllers with hot-plug, touch). SDL stays inside
// window.cpp; callers see engine types only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/device_events.hpp"

namespace eng {

struct WindowOptions {
    std::string title = "Parkour";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool hidden = false;  // for tests and benchmarks that only read pixels back
    bool vsync = true;
    int antiAliasing = 0;  // multisample count: 0 (off), 2, 4 or 8
    bool gles = false;     // a GLES 3.0 context instead of GL 3.3 core (the phone's API)
};

class Window {
  public:
    // Null, with a log line, when SDL or the context cannot be had (no display, no GL).
    static std::unique_ptr<Window> open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // True when a window can be shown here: an X11 or Wayland display, or an SDL video
    // driver chosen explicitly (offscreen).
    static bool displayAvailable();
    // With no display, switches SDL to its offscreen driver (GL through EGL), so a picture
    // can still be rendered; returns true when that was done.
    static bool useOffscreenWithoutDisplay();
    // Opens a web page, a store page or a mail with the desktop's own opener (SDL's URL
    // opener); false when the desktop has none or refused it.
    static bool openUrl(const std::string& url);

    // Reads every pending device event and hands it to the listeners. False once the user
    // asked to close the window.
    bool pollEvents();
    bool quitRequested() const { return m_quit; }
    void requestQuit() { m_quit = true; }

    using Listener = std::function<void(const DeviceEvent&)>;
    int addListener(Listener listener);
    void removeListener(int id);

    // Captured: the pointer is hidden and held, and only relative motion is reported (for
    // looking around while playing). Released in menus.
    void setMouseCaptured(bool captured);
    bool mouseCaptured() const { return m_mouseCaptured; }
    void setTextInput(bool on);

    void setVsync(bool on);
    bool vsync() const { return m_vsync; }
    void setTitle(const std::string& title);

    int width() const;  // drawable pixels
    int height() const;
    bool focused() const { return m_focused; }
    int controllerCount() const;
    bool gles() const { return m_gles; }
    int antiAliasing() const { return m_samples; }
    std::string glRenderer() const;  // e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"

    void makeCurrent();
    void swap();

    // For the UI layer's drawing backend: the SDL_Window* and SDL_GLContext as opaque values.
    void* nativeWindow() const;
    void* glContext() const;

  private:
    Window();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextListener = 1;
    bool m_quit = false;
    bool m_mouseCaptured = false;
    bool m_vsync = true;
    bool m_focused = true;
    bool m_gles = false;
    int m_samples = 0;

    void emit(const DeviceEvent& e);
};

}  // namespace eng
