// Rendered frames: the sandbox and a city of 2,000 level boxes, drawn at 960x540 with the
// shadow map, fog, sky and crosshair, timed from the start of the frame until the GPU is done.
// Meant for the software rasteriser with two threads, the slowest machine the game supports:
//
//   LP_NUM_THREADS=2 build-*/bench/bench_render_frame
//
// With no DISPLAY the frames are drawn offscreen (SDL's offscreen driver, GL through EGL);
// under Xvfb (xvfb-run -a ...) they go to a real X window. Counters: draw calls, triangles and
// mesh renderers per frame, and the renderer's own CPU time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/framework/camera.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/components.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"
#include "platform/window/window.hpp"
#include "support/block_level.hpp"
#include "support/rendered_window.hpp"

namespace {

struct Rig {
    eng::Engine engine{eng::EngineOptions{.memoryPrefs = true, .headless = false}};
    bench::RenderedWindow screen{engine};

    bool open() { return screen.open(); }
    eng::Renderer* renderer() const { return screen.renderer(); }
};

// `walk`: the camera moves 6 m/s down the street and turns a little every frame, so the
// shadow map is drawn again whenever its area steps along (a still camera keeps it).
// `pipelined`: frames are not waited for one by one, as in the game's loop, where the CPU
// prepares a frame while the rasteriser's threads still draw the last one.
void runFrames(benchmark::State& state, Rig& rig, bool walk = false, bool pipelined = false) {
    eng::Camera* cam = eng::Camera::main(rig.engine.scene());
    for (int i = 0; i < 5; ++i)
        rig.engine.frame(1.0 / 60.0);  // textures and shaders settle
    rig.renderer()->waitIdle();
    double cpu = 0;
    int shadowRenders = 0;
    int frame = 0;
    for (auto _ : state) {
        if (walk && cam) {
            eng::Transform& t = cam->transform();
            t.setPosition(t.position() + eng::Vec3(0, 0, 0.1f));
            t.setEulerAngles({6.f, 4.f + 20.f * std::sin(float(frame) * 0.02f), 0.f});
        }
        ++frame;
        rig.engine.frame(1.0 / 60.0);
        if (!pipelined) rig.renderer()->waitIdle();
        cpu += rig.renderer()->stats().cpuMs;
        shadowRenders += rig.renderer()->stats().shadowRenders;
    }
    rig.renderer()->waitIdle();
    const eng::RenderStats& st = rig.renderer()->stats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["triangles"] = double(st.triangles);
    state.counters["meshes"] = st.meshes;
    state.counters["visible"] = st.visible;
    state.counters["shadow_redraws"] = double(shadowRenders) / double(state.iterations());
    state.counters["render_cpu_ms"] = cpu / double(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(rig.screen.window()->glRenderer());
}

void BM_RenderSandbox(benchmark::State& state) {
    Rig rig;
    if (!rig.open()) return state.SkipWithError("no GL context (no display and no offscreen EGL)");
    rig.engine.service<eng::PhysicsWorld>();
    if (!rig.engine.scenes().loadNow("Sandbox") || !eng::Camera::main(rig.engine.scene()))
        return state.SkipWithError("the Sandbox scene did not load, or has no camera");
    // The player's view, as the game shows it.
    if (!rig.engine.scene().findComponent<eng::FPCamera>())
        return state.SkipWithError("the Sandbox scene has no first-person camera");
    runFrames(state, rig);
}
BENCHMARK(BM_RenderSandbox)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_RenderBlockLevel(benchmark::State& state) {
    Rig rig;
    if (!rig.open()) return state.SkipWithError("no GL context (no display and no offscreen EGL)");
    test::buildBlockLevel(rig.engine.scene(), {.boxes = int(state.range(0))});
    runFrames(state, rig);
}
BENCHMARK(BM_RenderBlockLevel)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_RenderBlockLevelPipelined(benchmark::State& state) {
    Rig rig;
    if (!rig.open()) return state.SkipWithError("no GL context (no display and no offscreen EGL)");
    test::buildBlockLevel(rig.engine.scene(), {.boxes = int(state.range(0))});
    runFrames(state, rig, /*walk=*/true, /*pipelined=*/true);
}
BENCHMARK(BM_RenderBlockLevelPipelined)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

void BM_RenderBlockLevelWalking(benchmark::State& state) {
    Rig rig;
    if (!rig.open()) return state.SkipWithError("no GL context (no display and no offscreen EGL)");
    test::buildBlockLevel(rig.engine.scene(), {.boxes = int(state.range(0))});
    runFrames(state, rig, /*walk=*/true);
}
BENCHMARK(BM_RenderBlockLevelWalking)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The worst case: something that casts a shadow moves every frame, so the map is redrawn
// every frame.
void BM_RenderBlockLevelMovingCaster(benchmark::State& state) {
    Rig rig;
    if (!rig.open()) return state.SkipWithError("no GL context (no display and no offscreen EGL)");
    test::buildBlockLevel(rig.engine.scene(), {.boxes = int(state.range(0))});
    eng::GameObject* crate = rig.engine.scene().find("Crate A");
    if (!crate) return state.SkipWithError("the block level has no crate");
    struct Spin : eng::Component {
        void update() override { transform().rotate(eng::axis::up, 2.f); }
    };
    crate->addComponent<Spin>();
    runFrames(state, rig);
}
BENCHMARK(BM_RenderBlockLevelMovingCaster)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The CPU side alone: gathering 2,000 mesh renderers into instanced batches.
void BM_GatherBlockLevel(benchmark::State& state) {
    eng::Engine engine{eng::EngineOptions{.memoryPrefs = true}};
    test::buildBlockLevel(engine.scene(), {.boxes = int(state.range(0))});
    engine.frame(1.0 / 60.0);
    eng::DrawList list;
    for (auto _ : state) {
        list.gather(engine.scene(),
                    [](const std::string& name) { return name.empty() ? std::string("white") : name; });
        benchmark::DoNotOptimize(list.batches.data());
    }
    state.counters["batches"] = double(list.batches.size());
}
BENCHMARK(BM_GatherBlockLevel)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
