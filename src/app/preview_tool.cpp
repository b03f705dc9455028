/*
 * Renders one picture for each map the menu offers, by running the real engine and renderer. The
 * menu scene is loaded first to collect the map names, then each map in turn is loaded, run until
 * it settles, stripped of its canvases and captured in one more frame. previewCrop cuts and
 * shrinks that frame on the CPU before it is saved. A map that fails is skipped and remembered in
 * the exit code, so the remaining pictures are still written.
 */
#include "app/preview_tool.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "app/runner.hpp"
#include "app/services.hpp"
#include "menu/map_preview.hpp"
#include "platform/core/log.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/window/window.hpp"

namespace app {

namespace {

constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 176;  // the boxes' picture frames are about 2.7 times as wide as high
constexpr int kSettleFrames = 20;    // the player lands on its start and the camera takes its place

std::vector<std::string> menuMaps(eng::Engine& engine) {
    std::vector<std::string> maps;
    if (!engine.scenes().loadNow(kStartScene)) return maps;
    // Several boxes may show the same map: the set drops the repeats while the vector keeps the
    // order in which the boxes were found.
    std::set<std::string> seen;
    for (auto* preview : engine.scene().findComponents<MapPreview>(true))
        if (!preview->scene.empty() && seen.insert(preview->scene).second) maps.push_back(preview->scene);
    return maps;
}

void hideInterface(eng::Engine& engine) {
    for (auto* canvas : engine.scene().findComponents<eng::Canvas>())
        canvas->gameObject().setActive(false);
}

}  // namespace

eng::Image previewCrop(const eng::Image& frame, int width, int height) {
    eng::Image out;
    if (frame.empty() || width <= 0 || height <= 0) return out;
    // The largest band of the wanted aspect, centred.
    float aspect = float(width) / float(height);
    // Start from the full width and derive the height: a 400x400 frame wanted at 200x100 has
    // aspect 2, so the band is 400x200 and starts at row 100.
    int bandW = frame.width, bandH = int(float(frame.width) / aspect);
    // A frame wider than the wanted aspect is limited by its height instead: 400x100 wanted at
    // 100x100 gives a 100x100 band starting at column 150.
    if (bandH > frame.height) {
        bandH = frame.height;
        bandW = std::max(1, int(float(frame.height) * aspect));
    }
    int x0 = (frame.width - bandW) / 2, y0 = (frame.height - bandH) / 2;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        // The source rows this output row covers: with the 200-row band from row 100 and a height
        // of 100, y = 3 covers rows 106 and 107. When enlarging, the range could be empty, so the
        // max keeps at least one row and n below never stays zero.
        int sy0 = y0 + y * bandH / height, sy1 = std::max(sy0 + 1, y0 + (y + 1) * bandH / height);
        for (int x = 0; x < width; ++x) {
            int sx0 = x0 + x * bandW / width, sx1 = std::max(sx0 + 1, x0 + (x + 1) * bandW / width);
            unsigned sum[4] = {0, 0, 0, 0}, n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] +=
                            frame.pixels[(std::size_t(sy) * std::size_t(frame.width) + std::size_t(sx)) * 4 +
                                         std::size_t(c)];
            // The alpha is forced to opaque, whatever the frame holds there.
            for (int c = 0; c < 4; ++c)
                out.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + std::size_t(c)] =
                    std::uint8_t(c == 3 ? 255u : sum[c] / n);
        }
    }
    return out;
}

int renderPreviews(const Options&) {
    if (!eng::Window::displayAvailable()) eng::Window::useOffscreenWithoutDisplay();
    eng::EngineOptions engineOptions;
    engineOptions.headless = false;
    engineOptions.memoryPrefs = true;  // loading the menu and the maps must not touch the player's store
    eng::Engine engine(engineOptions);
    installServices(engine, /*headless=*/false);
    eng::WindowOptions windowOptions;
    windowOptions.vsync = false;
    auto window = eng::Window::open(windowOptions);
    if (!window) {
        eng::Log::error("app", "no window and no offscreen GL here: cannot render the map pictures");
        return 5;
    }
    auto& renderer = engine.setService(std::make_unique<eng::Renderer>(engine, *window));
    if (!renderer.active()) return 5;
    renderer.settings().crosshair = false;

    int code = 0;
    std::string folder = engine.assetsDir() + "/textures/previews";
    // With an error_code a folder that cannot be made does not throw.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const std::string& map : menuMaps(engine)) {
        if (!engine.scenes().loadNow(map)) {
            eng::Log::error("app", "the map " + map + " would not load: no picture for it");
            code = 3;
            continue;
        }
        for (int frame = 0; frame < kSettleFrames; ++frame) {
            window->pollEvents();
            engine.frame(1.0 / 60.0);
        }
        hideInterface(engine);
        // The capture has to be requested before the frame it records, and that frame has to run
        // after the canvases are switched off.
        renderer.captureNextFrame();
        engine.frame(1.0 / 60.0);
        std::string path = MapPreview::picturePath(engine.assetsDir(), map);
        if (!eng::savePng(previewCrop(renderer.capture(), kPictureWidth, kPictureHeight), path)) {
            code = 3;
            continue;
        }
        std::printf("%s\n", path.c_str());
    }
    // The renderer's GL objects go while the window's context still exists.
    engine.setService(std::make_unique<eng::Renderer>(engine));
    return code;
}

}  // namespace app
