#include "app/windowed.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

#include "app/bot_run.hpp"
#include "app/replay_free_camera.hpp"
#include "app/replay_run.hpp"
#include "app/services.hpp"
#include "courses/map_loader.hpp"
#include "courses/route_bot.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/render/components.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/low_memory.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/window/cursor.hpp"
#include "platform/window/input_bridge.hpp"
#include "platform/window/window.hpp"
#include "race/replay.hpp"

namespace app {

namespace {

using Clock = std::chrono::steady_clock;

void windowSize(int& w, int& h) {
    w = 1280;
    h = 720;
    if (const char* v = std::getenv("PARKOUR_WINDOW")) {
        int a = 0, b = 0;
        if (std::sscanf(v, "%dx%d", &a, &b) == 2 && a >= 64 && b >= 64 && a <= 8192 && b <= 8192) {
            w = a;
            h = b;
        } else {
            eng::Log::warn("app",
                           std::string("PARKOUR_WINDOW=") + v + " is not WIDTHxHEIGHT; using 1280x720");
        }
    }
}

std::string timestampedName() {
    std::time_t now = std::time(nullptr);
    char name[64];
    std::strftime(name, sizeof name, "parkour-%Y%m%d-%H%M%S.png", std::localtime(&now));
    return name;
}

}  // namespace

int runWindowed(const Options& o) {
    if (!eng::Window::displayAvailable()) {
        if (o.screenshot.empty()) {
            eng::Log::info("app", "no display: running headless");
            return runHeadless(o);
        }
        eng::Window::useOffscreenWithoutDisplay();
        eng::Log::info("app", "no display: rendering offscreen for the screenshot");
    }
    const bool scripted = o.seconds.has_value() || !o.screenshot.empty();

    eng::EngineOptions engineOptions;
    engineOptions.headless = false;
    // A bot run stores timed play and its finishes: not in the player's own store.
    engineOptions.memoryPrefs = o.bot;
    eng::Engine engine(engineOptions);
    installServices(engine, /*headless=*/false);
    if (!o.ghost.empty()) raceGhostFile(engine, o.ghost);
    if (!o.trace.empty() && !engine.trace().open(o.trace)) {
        eng::Log::error("app", "cannot write the trace file " + o.trace);
        return 2;
    }
    auto& quality = engine.service<eng::QualitySettings>();
    auto& cursor = engine.service<eng::Cursor>();
    eng::Input& input = engine.service<eng::Input>();

    eng::WindowOptions windowOptions;
    windowSize(windowOptions.width, windowOptions.height);
    // A scripted run renders as fast as it can; the display's refresh would only slow it.
    windowOptions.vsync = !scripted && quality.vSyncCount > 0;
    auto window = eng::Window::open(windowOptions);
    if (!window) {
        if (!o.screenshot.empty()) {
            eng::Log::error("app", "no window and no offscreen GL here: cannot save " + o.screenshot);
            return 5;
        }
        eng::Log::warn("app", "no window: running headless");
        return runHeadless(o);
    }
    engine.service<eng::UrlOpener>().setHandler(&eng::Window::openUrl);
    auto& renderer = engine.setService(std::make_unique<eng::Renderer>(engine, *window));
    if (!renderer.active()) return 5;
    if (const char* v = std::getenv("PARKOUR_FRAME_TIMES"); v && *v && *v != '0')
        renderer.settings().frameTimeOverlay = true;

    // Watching a replay: P pauses it, S plays it at a quarter of its speed, F flies a free
    // camera (while it flies, S moves it back instead).
    bool replayPaused = false, replaySlow = false;
    ReplayFreeCamera freeCamera;
    window->addListener([&](const eng::DeviceEvent& e) {
        eng::feedInput(input, e, eng::Vec2(float(windowOptions.width), float(windowOptions.height)));
        // Typing into input fields; pointers reach the interface through the input service.
        eng::UIService* ui = engine.findService<eng::UIService>();
        if (ui) ui->deviceEvent(e);
        using T = eng::DeviceEventType;
        if (e.type == T::Resized) {
            windowOptions.width = int(e.position.x);
            windowOptions.height = int(e.position.y);
        }
        if (e.type == T::KeyDown && !e.repeat) {
            if (e.key == eng::Key::F3)
                renderer.settings().frameTimeOverlay = !renderer.settings().frameTimeOverlay;
            if (e.key == eng::Key::F12) renderer.saveScreenshot(timestampedName());
            // Shape a map while running it: F5 rebuilds it from its course file (when that
            // changed) and loads it again.
            if (e.key == eng::Key::F5) courses::reloadRunningMap(engine);
            if (e.key == eng::Key::Escape && cursor.autoLock) cursor.locked = false;
            if (!o.replay.empty() && e.key == eng::Key::P) replayPaused = !replayPaused;
            if (!o.replay.empty() && e.key == eng::Key::S && !freeCamera.active()) replaySlow = !replaySlow;
        }
        if (!o.replay.empty()) freeCamera.deviceEvent(engine, e);
        // A click into the world takes the mouse for looking; a click on the interface does not.
        if (e.type == T::MouseButtonDown && !e.fromTouch && cursor.autoLock && !(ui && ui->pointerOverUI()))
            cursor.locked = true;
        if (e.type == T::FocusLost && cursor.autoLock) cursor.locked = false;
        if (e.type == T::LowMemory) engine.service<eng::LowMemory>().raise();
    });

    if (!o.input.empty()) {
        eng::InputTimeline timeline = eng::loadInputTimeline(o.input);
        if (!timeline.ok()) eng::Log::warn("app", o.input + ": some input entries were skipped (see above)");
        eng::warnUnknownNames(timeline, input, o.input);
        input.scripted().schedule(timeline.actions);
    }
    std::optional<race::Replay> replay;
    std::size_t replayFrame = 0;
    if (!o.replay.empty()) {
        race::ReplayRead read = race::loadReplay(o.replay);
        std::string why = read.replay ? startReplay(engine, *read.replay, o.replay) : read.error;
        if (!why.empty()) {
            std::fprintf(stderr, "parkour: %s\n", why.c_str());
            engine.setService(std::make_unique<eng::Renderer>(engine));
            return 6;
        }
        replay = std::move(read.replay);
    } else if (!loadScene(engine, o)) {
        return 3;
    }
    // A handle: a reload (F5) takes the bot away with the scene.
    eng::Handle<courses::RouteBot> bot;
    if (o.bot) {
        bot.reset(startBot(engine));
        if (!bot) return 3;
    }
    if (!eng::Camera::main(engine.scene()))
        eng::Log::warn("app", "the scene has no camera: only its interface is drawn");

    const int scriptedFrames = scripted ? int(o.seconds.value_or(1.0) * 60.0 + 0.5) : 0;
    auto last = Clock::now();
    int code = 0;
    for (int frame = 0; !scripted || frame < std::max(scriptedFrames, 1); ++frame) {
        if (!window->pollEvents()) break;
        if (window->vsync() != (quality.vSyncCount > 0) && !scripted)
            window->setVsync(quality.vSyncCount > 0);
        window->setMouseCaptured((cursor.locked || freeCamera.active()) && window->focused());
        input.setPointerCaptured(window->mouseCaptured());
        const bool lastFrame = scripted && frame + 1 >= std::max(scriptedFrames, 1);
        if (lastFrame && !o.screenshot.empty()) renderer.saveScreenshot(o.screenshot);

        auto now = Clock::now();
        double real = std::chrono::duration<double>(now - last).count();
        last = now;
        if (replay) {
            freeCamera.update(real);
            // The replay's own frame times, whatever the display's are.
            if (!replayPaused && (!replaySlow || frame % 4 == 0)) {
                const auto& frames = replay->input.frames;
                engine.frame(replayFrame < frames.size() ? frames[replayFrame++].delta : 1.0 / 60.0);
            } else {
                // Held still, but a flying camera is drawn from where it has got to.
                if (freeCamera.active()) renderer.render();
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        } else {
            engine.frame(scripted ? 1.0 / 60.0 : real);
        }
        if (lastFrame && !o.screenshot.empty() && renderer.screenshotPending()) code = 4;

        if (!scripted && quality.targetFrameRate > 0) {
            // Hold the frame for the rest of its share of a second (the 30 fps lock).
            auto due = now + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(1.0 / quality.targetFrameRate));
            std::this_thread::sleep_until(due);
        }
    }
    if (bot) {
        std::printf("%s\n", botReport(engine, *bot.get()).c_str());
        if (bot->outcome() != courses::RouteBot::Outcome::Finished) code = code ? code : 6;
    }
    if (!o.dump.empty() && !writeDump(engine, o.dump)) code = 4;
    engine.trace().close();
    // The renderer's GL objects go while the window's context still exists.
    engine.setService(std::make_unique<eng::Renderer>(engine));
    return code;
}

}  // namespace app
