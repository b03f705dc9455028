// One frame of the rooftops level with the player running down the first roof: the whole
// scene update (parkour controller, motor, camera, the level's objects), the physics steps
// and the HUD (clock, counter, touch controls). Headless, and rendered at 960x540 the way
// the game draws it (shadow map, fog, sky, the HUD through the interface layer), for the
// software rasteriser with two threads:
//
//   build-*/bench/bench_level1_frame
//   LP_NUM_THREADS=2 build-*/bench/bench_level1_frame --benchmark_filter=Rendered
//
// The player is put back at the start of the roof every 90 frames (not timed), so every
// frame is one of a run at full speed.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "parkour/fp_parkour.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/window/window.hpp"
#include "support/rendered_window.hpp"

namespace {

constexpr const char* kRun = R"([{"t": 4.1, "axis": {"Vertical": 1}}, {"t": 4.1, "press": "Run"}])";
constexpr int kFramesPerLap = 90;

struct Level1 {
    eng::Engine engine;
    bench::RenderedWindow screen{engine};
    ac_FPParkour* parkour = nullptr;
    eng::MotorState saved;
    eng::Vec3 position{0.f};
    eng::Quat rotation{1, 0, 0, 0};

    explicit Level1(bool rendered) : engine(eng::EngineOptions{.memoryPrefs = true, .headless = !rendered}) {}

    bool openWindow() { return screen.open(); }
    // None headless.
    eng::Renderer* renderer() const { return screen.renderer(); }

    // Timed play of a level whose free run was finished, past the countdown, at full speed.
    bool start() {
        engine.service<eng::Preferences>().setString("Mode", "single");
        engine.service<eng::Preferences>().setInt("ChRoof", 1);
        engine.service<eng::PhysicsWorld>();
        engine.service<eng::Input>().scripted().schedule(eng::parseInputTimeline(kRun, "bench").actions);
        if (!engine.scenes().loadNow("level1")) return false;
        parkour = engine.scene().findComponent<ac_FPParkour>();
        if (!parkour) return false;
        engine.runSeconds(5.0);
        saved = parkour->motor()->saveState();
        position = parkour->transform().position();
        rotation = parkour->transform().rotation();
        return true;
    }
    void rewind() {
        parkour->transform().setPositionAndRotation(position, rotation);
        parkour->motor()->restoreState(saved);
    }
};

void runFrames(benchmark::State& state, Level1& level) {
    // The frames of the run-up may still be queued in the rasteriser.
    if (level.renderer()) level.renderer()->waitIdle();
    int frame = 0;
    int shadowRenders = 0;
    for (auto _ : state) {
        if (++frame % kFramesPerLap == 0) {
            state.PauseTiming();
            if (level.renderer()) level.renderer()->waitIdle();
            level.rewind();
            state.ResumeTiming();
        }
        level.engine.frame(1.0 / 60.0);
        if (level.renderer()) {
            level.renderer()->waitIdle();
            shadowRenders += level.renderer()->stats().shadowRenders;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = double(level.engine.scene().objects().size());
    if (level.renderer()) {
        const eng::RenderStats& st = level.renderer()->stats();
        state.counters["draw_calls"] = st.drawCalls;
        state.counters["triangles"] = double(st.triangles);
        state.counters["visible"] = st.visible;
        state.counters["render_cpu_ms"] = st.cpuMs;
        state.counters["shadow_redraws"] = double(shadowRenders) / double(state.iterations());
        state.SetLabel(level.screen.window()->glRenderer());
    }
}

void BM_Level1FrameHeadless(benchmark::State& state) {
    Level1 level(/*rendered=*/false);
    if (!level.start()) return state.SkipWithError("level1 did not load or has no parkour player");
    runFrames(state, level);
}
BENCHMARK(BM_Level1FrameHeadless)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Argument 0 draws the world alone (the interface hidden), 1 the game as it is played.
void BM_Level1FrameRendered(benchmark::State& state) {
    Level1 level(/*rendered=*/true);
    if (!level.openWindow()) return state.SkipWithError("no GL context (no display and no offscreen EGL)");
    if (!level.start()) return state.SkipWithError("level1 did not load or has no parkour player");
    if (state.range(0) == 0)
        if (eng::GameObject* ui = level.engine.scene().find("/LevelUI")) ui->setActive(false);
    runFrames(state, level);
}
BENCHMARK(BM_Level1FrameRendered)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
