// The interface's share of a frame: laying out and hit-testing a menu, and building its
// Dear ImGui draw lists (the part that runs on the CPU every frame, window or not).

#include <benchmark/benchmark.h>

#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/window/window.hpp"

namespace {

// A menu like the options screen: a panel, rows of buttons with captions, sliders.
struct Menu {
    explicit Menu(int buttons)
        : engine(eng::EngineOptions{.memoryPrefs = true}), ui(engine.service<eng::UIService>()) {
        auto& root = engine.scene().createObject("Canvas");
        root.addComponent<eng::RectTransform>();
        root.addComponent<eng::Canvas>();
        // Both anchors and the pivot share the corner {0, 0}, so a widget is placed by one offset
        // and a fixed size.
        auto place = [&](const std::string& name, eng::Transform& parent, eng::Vec2 at,
                         eng::Vec2 size) -> eng::GameObject& {
            auto& o = engine.scene().createObject(name, &parent);
            auto& rt = o.addComponent<eng::RectTransform>();
            rt.anchorMin = rt.anchorMax = rt.pivot = {0.f, 0.f};
            rt.sizeDelta = size;
            rt.anchoredPosition = at;
            return o;
        };
        auto& panel = place("Panel", root.transform(), {40, 40}, {1200, 640});
        panel.addComponent<eng::Sprite>().sprite = "panel";
        for (int i = 0; i < buttons; ++i) {
            // Five columns 235 apart, rows 60 apart: button 7 is column 2, row 1, so it goes to
            // {490, 80}. The fifth column ends at 20 + 4 * 235 + 220 = 1180, inside the panel's
            // 1200.
            eng::Vec2 at{20.f + float(i % 5) * 235.f, 20.f + float(i / 5) * 60.f};
            auto& b = place("Button" + std::to_string(i), panel.transform(), at, {220, 50});
            b.addComponent<eng::Sprite>().sprite = "rounded";
            b.addComponent<eng::Button>();
            auto& caption = place("Caption", b.transform(), {0, 0}, {220, 50});
            caption.addComponent<eng::Label>().setText("Button " + std::to_string(i));
        }
        for (int i = 0; i < 4; ++i)
            place("Slider" + std::to_string(i), panel.transform(), {40, 500.f + 30.f * float(i)}, {500, 24})
                .addComponent<eng::Slider>();
        // Runs one frame before the constructor returns, so what the engine does to new objects on
        // their first frame stays out of the timed loops.
        engine.frame(1.0 / 60.0);
    }
    // Must stay declared before `ui`: members are initialised in declaration order, and `ui`
    // refers to a service obtained from this engine.
    eng::Engine engine;
    eng::UIService& ui;
};

void BM_UiLayoutAndClick(benchmark::State& state) {
    Menu menu(int(state.range(0)));
    int clicks = 0;
    for (auto _ : state) {
        // Measured from the same corner as the layout, this point is in Button1, which starts at
        // 40 + 20 + 235 = 295 across and 40 + 20 = 60 down and is 220 by 50.
        menu.ui.click({300, 100});
        ++clicks;
    }
    benchmark::DoNotOptimize(clicks);
}
BENCHMARK(BM_UiLayoutAndClick)->Arg(20)->Arg(100);

void BM_UiBuildDrawLists(benchmark::State& state) {
    Menu menu(int(state.range(0)));
    eng::UiDrawStats stats;
    menu.ui.buildDrawData({1280, 720});  // fonts built outside the timing
    for (auto _ : state)
        stats = menu.ui.buildDrawData({1280, 720});
    // The counters hold the last build's figures, not a sum over the iterations.
    state.counters["widgets"] = stats.widgets;
    state.counters["vertices"] = stats.vertices;
    state.counters["draw_commands"] = stats.commands;
}
BENCHMARK(BM_UiBuildDrawLists)->Arg(20)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_UiFontAtlasBuild(benchmark::State& state) {
    for (auto _ : state) {
        // A new engine per iteration keeps one pass from reusing the service of the pass before;
        // creating and destroying the engine is therefore part of the time.
        eng::Engine engine(eng::EngineOptions{.memoryPrefs = true});
        benchmark::DoNotOptimize(engine.service<eng::UIService>().hasGlyphs("Play"));
    }
}
BENCHMARK(BM_UiFontAtlasBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole rendered frame of the menu on the GPU (llvmpipe when there is no display), at
// 960x540: the sky pass plus the interface overlay.
void BM_UiRenderedMenuFrame(benchmark::State& state) {
    if (!eng::Window::displayAvailable()) eng::Window::useOffscreenWithoutDisplay();
    eng::WindowOptions wo;
    wo.width = 960;
    wo.height = 540;
    wo.vsync = false;
    wo.hidden = true;
    auto window = eng::Window::open(wo);
    if (!window) {
        // SkipWithError does not leave the function, so the return has to follow before the window
        // is used.
        state.SkipWithError("no GL context");
        return;
    }
    {
        Menu menu(int(state.range(0)));
        auto& renderer = menu.engine.setService(std::make_unique<eng::Renderer>(menu.engine, *window));
        // The first frame with the new renderer is drawn outside the timing.
        menu.engine.frame(1.0 / 60.0);
        for (auto _ : state)
            menu.engine.frame(1.0 / 60.0);
        state.counters["draw_calls"] = renderer.stats().drawCalls;
        // Replaces the renderer while the window is still open. The `renderer` reference must not
        // be used after this, which is why its stats are read first.
        menu.engine.setService(std::make_unique<eng::Renderer>(menu.engine));
    }
}
// With 0 buttons the panel and four sliders remain, giving a base to compare the 100-button menu
// against.
BENCHMARK(BM_UiRenderedMenuFrame)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
