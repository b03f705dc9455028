// Every map with a route (the maps built from assets/courses and any scene given one), played
// by the route bot in timed play:
//
//   MapSimulation/NAME/touch|keyboard  the whole map headless (scene, player, bot) from load to
//                                      the finish; counter x_real_time = game seconds per second
//   MapRender/NAME                     frames drawn at 960x540 while the bot plays the map;
//                                      counters fps (the game's loop: the CPU prepares a frame
//                                      while the rasteriser finishes the last), draw_calls
//                                      (the most in any frame) and triangles
//
//   LP_NUM_THREADS=2 xvfb-run -s "-screen 0 1280x720x24"
//       build/bench/bench_courses_maps --benchmark_filter=MapRender   (one command line)
//
// Rendering needs a GL context: offscreen through EGL when there is no display.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "courses/map_loader.hpp"
#include "courses/route_bot.hpp"
#include "platform/core/paths.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/window/window.hpp"
#include "support/rendered_window.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Every map with a route: the scenes built from a course, and any other scene given one.
std::vector<std::string> mapNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(eng::defaultAssetsDir()) / "scenes", ec)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("\"CourseRoute\"") != std::string::npos)
            names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void simulate(benchmark::State& state, const std::string& map, courses::PlayerVariant player) {
    double simulated = 0, real = 0;
    bool finished = true;
    for (auto _ : state) {
        state.PauseTiming();
        eng::Engine engine{{.memoryPrefs = true}};
        if (!courses::loadMap(engine, map, player)) return state.SkipWithError("the map did not load");
        courses::RouteBot* bot = courses::RouteBot::attach(engine);
        if (!bot) return state.SkipWithError("the map has no route");
        state.ResumeTiming();
        const auto start = Clock::now();
        int frames = 0;
        while (!bot->done() && frames < 60 * 900) {
            engine.frame(1.0 / 60.0);
            ++frames;
        }
        real += std::chrono::duration<double>(Clock::now() - start).count();
        simulated += frames / 60.0;
        finished = finished && bot->outcome() == courses::RouteBot::Outcome::Finished;
    }
    state.counters["x_real_time"] = simulated / std::max(real, 1e-9);
    state.counters["game_seconds"] = simulated / double(state.iterations());
    state.counters["finished"] = finished ? 1 : 0;
}

struct Window {
    eng::Engine engine{eng::EngineOptions{.memoryPrefs = true, .headless = false}};
    bench::RenderedWindow screen{engine};
    bool open() { return screen.open(); }
    eng::Renderer* renderer() const { return screen.renderer(); }
};

void render(benchmark::State& state, const std::string& map) {
    Window w;
    if (!w.open()) return state.SkipWithError("no GL context");
    if (!courses::loadMap(w.engine, map, courses::PlayerVariant::AsTheMapSays))
        return state.SkipWithError("the map did not load");
    courses::RouteBot* bot = courses::RouteBot::attach(w.engine);
    if (!bot) return state.SkipWithError("the map has no route");
    for (int i = 0; i < 10; ++i)
        w.engine.frame(1.0 / 60.0);  // textures and shaders settle
    w.renderer()->waitIdle();
    int frames = 0, maxDraws = 0;
    std::int64_t triangles = 0;
    double real = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The bot's run from the start, as the player sees it (a fixed 1/60 s a frame of game time).
        w.engine.frame(1.0 / 60.0);
        real += std::chrono::duration<double>(Clock::now() - start).count();
        ++frames;
        maxDraws = std::max(maxDraws, w.renderer()->stats().drawCalls);
        triangles = std::max(triangles, w.renderer()->stats().triangles);
        if (bot->done()) {
            state.PauseTiming();
            courses::loadMap(w.engine, map, courses::PlayerVariant::AsTheMapSays);
            bot = courses::RouteBot::attach(w.engine);
            state.ResumeTiming();
            if (!bot) break;
        }
    }
    w.renderer()->waitIdle();
    state.counters["fps"] = frames / std::max(real, 1e-9);
    state.counters["draw_calls"] = maxDraws;
    state.counters["triangles"] = double(triangles);
    state.SetLabel(w.screen.window()->glRenderer());
}

[[maybe_unused]] const bool kRegistered = [] {
    for (const std::string& map : mapNames()) {
        for (auto [name, player] : {std::pair{"touch", courses::PlayerVariant::Touch},
                                    std::pair{"keyboard", courses::PlayerVariant::Keyboard}})
            benchmark::RegisterBenchmark(("MapSimulation/" + map + "/" + name).c_str(), simulate, map, player)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3);
        benchmark::RegisterBenchmark(("MapRender/" + map).c_str(), render, map)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(5.0);
    }
    return true;
}();

}  // namespace
