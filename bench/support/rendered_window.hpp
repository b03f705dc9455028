#pragma once

// The window the rendered benchmarks draw into: 960x540 without vsync, offscreen (SDL's
// offscreen driver, GL through EGL) when there is no display, a real X window under Xvfb, and
// the software rasteriser on two threads unless LP_NUM_THREADS says otherwise. While open, the
// engine's renderer draws into it; when it goes, an inert renderer takes over first, so the GL
// objects go while their context is still there. The engine must outlive it.

#include <memory>

namespace eng {
class Engine;
class Renderer;
class Window;
}  // namespace eng

namespace bench {

class RenderedWindow {
  public:
    explicit RenderedWindow(eng::Engine& engine);
    ~RenderedWindow();
    RenderedWindow(const RenderedWindow&) = delete;
    RenderedWindow& operator=(const RenderedWindow&) = delete;

    // False when there is no GL context (no display and no offscreen EGL) or the renderer
    // cannot start.
    bool open();
    eng::Window* window() const { return m_window.get(); }
    eng::Renderer* renderer() const { return m_renderer; }

  private:
    eng::Engine& m_engine;
    std::unique_ptr<eng::Window> m_window;
    eng::Renderer* m_renderer = nullptr;
};

}  // namespace bench
