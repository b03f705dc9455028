/*
 * Opens an SDL2 window with a GL context and turns SDL's event queue into engine events. The open
 * call starts SDL, creates the window and hands back a Window only when a context exists, so the
 * other methods can use the handles without checking them. Polling translates each SDL event into
 * a fresh DeviceEvent and passes it to the listeners at once, on the calling thread. The SDL
 * handles live in Impl, whose destructor also cleans up after an open that failed halfway.
 */
#include "platform/window/window.hpp"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/core/log.hpp"

namespace eng {

namespace {

// Scancodes name the place of a key, not its label, so bindings keep their position under other
// keyboard layouts. On a French keyboard the key labelled A sits where Q is on a US one and gives
// Key::Q, while the event's name says "a".
Key keyFromScancode(SDL_Scancode sc) {
    // The three range checks need Key to list these runs without gaps and in SDL's order: D is
    // three after A in SDL, so it becomes Key::A plus 3.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Key(int(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Key(int(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return Key(int(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL places 0 after 9, outside the run of 1 to 9 handled above, so it needs its own case.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
        // The keypad's Enter shares a code with the main one, so the game cannot tell the two
        // apart by key.
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Apostrophe;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_GRAVE:
            return Key::Grave;
        case SDL_SCANCODE_AC_BACK:
            return Key::Back;
        default:
            return Key::Unknown;
    }
}

// A null name gives an empty string. The cast to unsigned char is needed because tolower has
// undefined behaviour for negative values, which the bytes of a non-ASCII name can be.
std::string lower(const char* s) {
    std::string out(s ? s : "");
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Every button that is not right or middle falls through to Left, so the caller has to filter out
// the extra side buttons first, as pollEvents does.
MouseButton mouseButtonOf(Uint8 b) {
    if (b == SDL_BUTTON_RIGHT) return MouseButton::Right;
    if (b == SDL_BUTTON_MIDDLE) return MouseButton::Middle;
    return MouseButton::Left;
}

// The raw range is lopsided, -32768 to 32767. Dividing by 32767 makes full right exactly 1, and
// the clamp brings -32768, about -1.00003, back to -1.
float axisValue(Sint16 raw) {
    return std::clamp(float(raw) / 32767.f, -1.f, 1.f);
}

}  // namespace

// Owns everything taken from SDL. The two flags record which subsystems really started, so that
// the destructor stops just those.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool video = false;
    bool controllers = false;
    // Keyed by instance id, which is what button, axis and removal events carry.
    std::map<SDL_JoystickID, SDL_GameController*> pads;

    // The order matters: pads close while the controller subsystem still runs, and the context
    // goes before its window, with the video system last. SDL counts subsystem starts, so each
    // quit here answers one successful start in open.
    ~Impl() {
        for (auto& [id, pad] : pads)
            SDL_GameControllerClose(pad);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

Window::Window() : m_impl(std::make_unique<Impl>()) {}
// Defaulted here and not in the header, because unique_ptr can delete Impl only where its
// definition is known.
Window::~Window() = default;

// Looks only at environment variables and connects to nothing, so true is no promise that open
// will succeed. A variable that is set but empty counts as missing.
bool Window::displayAvailable() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
}

// Has to run before the video system starts, since SDL picks its driver then. The variable it sets
// also makes displayAvailable return true, so a second call returns false.
bool Window::useOffscreenWithoutDisplay() {
    if (displayAvailable()) return false;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return true;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Window> w(new Window());
    // The game reads touches itself; SDL's own touch-from-mouse copies would count twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Asks the X11 window manager not to switch off the desktop's compositor for this window.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::error("window", std::string("cannot start the video system: ") + SDL_GetError());
        return nullptr;
    }
    Impl& impl = *w->m_impl;
    // Set only after the start succeeded. From here each early return drops the Window, and Impl's
    // destructor undoes what was done so far.
    impl.video = true;
    // Controllers are optional: without them the window still opens, with a warning in the log.
    impl.controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!impl.controllers) Log::warn("window", std::string("no game controller support: ") + SDL_GetError());

    // SDL keeps these attributes globally and reads them when a window and its context are
    // created, so they have to be set before each attempt. The reset keeps values of an earlier
    // attempt or window out of this one.
    auto attributes = [&](int samples) {
        SDL_GL_ResetAttributes();
        if (options.gles) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        } else {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        }
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
    };
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int samples = std::clamp(options.antiAliasing, 0, 16);
    // Makes at most two attempts, the second without multisampling. Asking for 4 samples on a
    // driver without them fails once, logs a warning and tries again with 0; asking for 0 ends
    // after the first failure, as a retry would be the same request.
    for (int attempt = 0; attempt < 2 && !impl.context; ++attempt) {
        if (attempt == 1) {
            if (samples == 0) break;
            Log::warn("window", "no multisampled context here; anti-aliasing off");
            samples = 0;
        }
        attributes(samples);
        impl.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       std::max(options.width, 1), std::max(options.height, 1), flags);
        // With no window there is nothing to destroy, and the handle is already null for the next
        // attempt.
        if (!impl.window) continue;
        impl.context = SDL_GL_CreateContext(impl.window);
        if (!impl.context) {
            // The sample count belongs to the window's pixel format, so the retry needs a new
            // window and not just a new context.
            SDL_DestroyWindow(impl.window);
            impl.window = nullptr;
        }
    }
    if (!impl.context) {
        Log::error("window", std::string("cannot open a window with a ") +
                                 (options.gles ? "GLES 3.0" : "GL 3.3") + " context: " + SDL_GetError());
        return nullptr;
    }
    // The context must be current before the swap interval is set and before glRenderer asks GL
    // for its strings.
    SDL_GL_MakeCurrent(impl.window, impl.context);
    w->m_gles = options.gles;
    // The count asked for in the attempt that worked, so 0 after the fallback; it is not read back
    // from the driver.
    w->m_samples = samples;
    w->setVsync(options.vsync);
    Log::info("window", "opened " + std::to_string(w->width()) + "x" + std::to_string(w->height()) + " on " +
                            std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") +
                            ", " + w->glRenderer());
    return w;
}

// The strings belong to the current context. Without one glGetString returns null, and a question
// mark takes that place.
std::string Window::glRenderer() const {
    const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + " / " + (v ? v : "?");
}

// Ids start at 1 and count upwards, so a removed listener's id is not handed out again.
int Window::addListener(Listener listener) {
    m_listeners.push_back({m_nextListener, std::move(listener)});
    return m_nextListener++;
}

void Window::removeListener(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

// Because of the copy, a listener removed during delivery can still receive the current event, and
// one added gets its first event with the next emit. What a listener refers to must therefore
// outlive the running emit.
void Window::emit(const DeviceEvent& e) {
    // A listener may add or remove listeners; walk a copy.
    auto listeners = m_listeners;
    for (auto& [id, l] : listeners)
        l(e);
}

// Empties the whole queue, even after a quit event. The quit flag is not cleared here, so once it
// is set, also through requestQuit, every later call returns false.
bool Window::pollEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        DeviceEvent e;
        switch (ev.type) {
            case SDL_QUIT:
                // Set before the event goes out, so listeners already see quitRequested as true.
                m_quit = true;
                e.type = DeviceEventType::Quit;
                emit(e);
                break;
            case SDL_APP_LOWMEMORY:
                e.type = DeviceEventType::LowMemory;
                emit(e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.type = ev.type == SDL_KEYDOWN ? DeviceEventType::KeyDown : DeviceEventType::KeyUp;
                e.key = keyFromScancode(ev.key.keysym.scancode);
                e.name = lower(SDL_GetKeyName(ev.key.keysym.sym));
                e.repeat = ev.key.repeat != 0;
                emit(e);
                break;
            case SDL_TEXTINPUT:
                e.type = DeviceEventType::TextInput;
                e.text = ev.text.text;
                emit(e);
                break;
            case SDL_MOUSEMOTION:
                e.type = DeviceEventType::MouseMove;
                e.position = Vec2(float(ev.motion.x), float(ev.motion.y));
                e.delta = Vec2(float(ev.motion.xrel), float(ev.motion.yrel));
                // SDL marks mouse events it made from a touch with this special mouse id.
                e.fromTouch = ev.motion.which == SDL_TOUCH_MOUSEID;
                emit(e);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.type = ev.type == SDL_MOUSEBUTTONDOWN ? DeviceEventType::MouseButtonDown
                                                        : DeviceEventType::MouseButtonUp;
                e.mouseButton = mouseButtonOf(ev.button.button);
                e.position = Vec2(float(ev.button.x), float(ev.button.y));
                e.fromTouch = ev.button.which == SDL_TOUCH_MOUSEID;
                // SDL numbers left, middle and right 1 to 3. Side buttons, 4 and up, are dropped
                // here because mouseButtonOf would report them as Left.
                if (ev.button.button <= SDL_BUTTON_RIGHT) emit(e);
                break;
            case SDL_MOUSEWHEEL:
                e.type = DeviceEventType::MouseWheel;
                // The precise values keep fractions of a click, which smooth wheels and touchpads
                // send.
                e.delta = Vec2(ev.wheel.preciseX, ev.wheel.preciseY);
                e.fromTouch = ev.wheel.which == SDL_TOUCH_MOUSEID;
                emit(e);
                break;
            case SDL_CONTROLLERDEVICEADDED: {
                // Here the event's which is a device index, good only for opening the pad; the
                // lasting instance id has to be asked for afterwards. In a removal event the same
                // field is already the instance id.
                SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which);
                if (!pad) {
                    Log::warn("window", std::string("a controller was plugged in but cannot be opened: ") +
                                            SDL_GetError());
                    break;
                }
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                if (m_impl->pads.count(id)) {
                    // SDL counts opens of one pad, so this close takes back only the extra open
                    // and the stored handle stays usable.
                    SDL_GameControllerClose(pad);  // the same pad reported again
                    break;
                }
                m_impl->pads[id] = pad;
                e.type = DeviceEventType::ControllerAdded;
                e.device = id;
                e.name = SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "controller";
                Log::info("window", "controller connected: " + e.name);
                emit(e);
                break;
            }
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = m_impl->pads.find(ev.cdevice.which);
                // A pad that could not be opened was not announced either, so its removal is not
                // reported.
                if (it == m_impl->pads.end()) break;
                SDL_GameControllerClose(it->second);
                // The map is updated before the event goes out, so a listener that asks
                // controllerCount gets the new number.
                m_impl->pads.erase(it);
                e.type = DeviceEventType::ControllerRemoved;
                e.device = ev.cdevice.which;
                Log::info("window", "controller disconnected");
                emit(e);
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // Newer pads have buttons beyond those the engine names. The check keeps the cast
                // below inside the enum, which has to list its buttons in SDL's order; the axis
                // case works the same way.
                if (ev.cbutton.button >= kGamepadButtonCount) break;
                e.type = ev.type == SDL_CONTROLLERBUTTONDOWN ? DeviceEventType::ControllerButtonDown
                                                             : DeviceEventType::ControllerButtonUp;
                e.device = ev.cbutton.which;
                e.gamepadButton = GamepadButton(ev.cbutton.button);
                emit(e);
                break;
            case SDL_CONTROLLERAXISMOTION:
                if (ev.caxis.axis >= kGamepadAxisCount) break;
                e.type = DeviceEventType::ControllerAxis;
                e.device = ev.caxis.which;
                e.gamepadAxis = GamepadAxis(ev.caxis.axis);
                e.value = axisValue(ev.caxis.value);
                emit(e);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                e.type = ev.type == SDL_FINGERDOWN ? DeviceEventType::TouchDown
                         : ev.type == SDL_FINGERUP ? DeviceEventType::TouchUp
                                                   : DeviceEventType::TouchMove;
                e.finger = std::int64_t(ev.tfinger.fingerId);
                // Keeps the promised 0..1 range: a reported 1.02 becomes 1.
                e.position = Vec2(std::clamp(ev.tfinger.x, 0.f, 1.f), std::clamp(ev.tfinger.y, 0.f, 1.f));
                emit(e);
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        m_focused = true;
                        e.type = DeviceEventType::FocusGained;
                        emit(e);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        m_focused = false;
                        e.type = DeviceEventType::FocusLost;
                        emit(e);
                        break;
                    // SDL sends this for a resize by the user and for one made by the program, so
                    // a single case covers both.
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        int ww = 0, wh = 0;
                        SDL_GetWindowSize(m_impl->window, &ww, &wh);
                        e.type = DeviceEventType::Resized;
                        e.position = Vec2(float(ww), float(wh));
                        emit(e);
                        break;
                    }
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return !m_quit;
}

// Does nothing when the state is unchanged, so it can be called every frame.
void Window::setMouseCaptured(bool captured) {
    if (captured == m_mouseCaptured) return;
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0 && captured) {
        // Some servers (Xvfb) cannot warp the pointer; looking still works from motion deltas.
        SDL_ShowCursor(SDL_DISABLE);
    }
    if (!captured) SDL_ShowCursor(SDL_ENABLE);
    // Recorded even when relative mode was refused, so that the later release is not skipped and
    // shows the hidden cursor again.
    m_mouseCaptured = captured;
}

void Window::setTextInput(bool on) {
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void Window::setVsync(bool on) {
    // Adaptive sync first where the driver has it, then plain.
    if (on) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // Remembers what was asked for; the driver may have refused both intervals.
    m_vsync = on;
}

void Window::setTitle(const std::string& title) {
    SDL_SetWindowTitle(m_impl->window, title.c_str());
}

// Drawable pixels can outnumber window units on a high-density display: a window 1280 wide at
// double scale gives 2560.
int Window::width() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_impl->window, &w, &h);
    return h;
}

int Window::controllerCount() const {
    return int(m_impl->pads.size());
}
void Window::makeCurrent() {
    SDL_GL_MakeCurrent(m_impl->window, m_impl->context);
}
void Window::swap() {
    SDL_GL_SwapWindow(m_impl->window);
}
// Still owned by this Window, so the pointer must not be used after the Window is gone.
void* Window::nativeWindow() const {
    return m_impl->window;
}
void* Window::glContext() const {
    return m_impl->context;
}

}  // namespace eng

namespace eng {

// True means only that the opener was started, not that the page was shown.
bool Window::openUrl(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace eng
