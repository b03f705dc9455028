// Animated player bodies: one, and twenty (the largest room), each a skin's skeleton running
// its animation controller and drawn by its part renderers, at 960x540 with the shadow map, on
// the software rasteriser with two threads, the slowest machine the game supports:
//
//   LP_NUM_THREADS=2 build/bench/bench_player_bodies
//
// BM_AnimateBodies times the animation alone (the controllers, the poses, the bones), CPU only.
// BM_BodiesFrame times whole frames (animation, gathering, drawing) until the GPU is done;
// its counters split out the animation's and the renderer's CPU time, every thread's CPU
// (all_threads_cpu_ms, steadier than the wall clock on a busy machine), and how often a frame
// drew the still world's shadow map (shadow_redraws: kept while only bodies move) and the
// bodies' shadows over it (moving_shadow_redraws). With PARKOUR_BENCH_NO_BODY_SHADOWS set the
// bodies cast no shadow, which shows what their shadows cost. The bodies stand 6-14 m from the
// camera, so at 540 lines they are drawn with the renderer's far shapes and their shadows are
// patches on the ground (blob_shadows counts them); in the near room the twenty stand within
// 5.6 m, drawn and shadowed as the owner's body is.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/framework/animator.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/components.hpp"
#include "platform/render/renderer.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"
#include "platform/window/window.hpp"
#include "player/humanoid_body.hpp"
#include "player/skin.hpp"
#include "support/block_level.hpp"
#include "support/rendered_window.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Room {
    eng::Engine engine{eng::EngineOptions{.memoryPrefs = true, .headless = false}};
    bench::RenderedWindow screen{engine};
    std::vector<eng::Animator*> animators;

    bool open() { return screen.open(); }
    eng::Renderer* renderer() const { return screen.renderer(); }

    // `count` bodies in rows in front of the camera, the four skins in turn, each running at
    // its own speed (so no two are in step): 6-14 m away, or all within 5.6 m when `near`.
    void populate(int count, bool near) {
        eng::Scene& s = engine.scene();
        auto& sun = s.createObject("Sun");
        sun.transform().setEulerAngles({50, -30, 0});
        sun.addComponent<eng::Light>();
        auto& floor = s.createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 10});
        floor.transform().setLocalScale({60, 1, 60});
        floor.addComponent<eng::MeshRenderer>().texture = "concrete";
        floor.addComponent<eng::BoxCollider>();
        auto& cam = s.createObject("Camera");
        cam.tag = "MainCamera";
        cam.transform().setPosition({0, 2.2f, -4});
        cam.transform().setEulerAngles({12, 0, 0});
        cam.addComponent<eng::Camera>().fieldOfView = 60;
        for (int i = 0; i < count; ++i) {
            eng::GameObject* body = nullptr;
            {
                eng::Scene::Batch batch(s);
                body = &s.createObject("Body" + std::to_string(i));
                body->transform().setPosition(
                    near ? eng::Vec3(-1.6f + 0.8f * float(i % 5), 0, -1.2f + 0.6f * float(i / 5))
                         : eng::Vec3(-3.f + 1.5f * float(i % 5), 0, 2.f + 2.f * float(i / 5)));
                auto& a = body->addComponent<eng::Animator>();
                a.autoUpdate = false;
                body->addComponent<HumanoidBody>().skin =
                    std::string(kSkinFiles[std::size_t(i) % kSkinFiles.size()]);
                a.setBool("IsGrounded", true);
                a.setFloat("Speed", 3.f + 0.45f * float(i));
                a.setFloat("Forward", 3.f + 0.45f * float(i));
                animators.push_back(&a);
            }
        }
    }
    void animate(float dt) {
        for (eng::Animator* a : animators)
            a->advance(dt);
    }
};

void BM_AnimateBodies(benchmark::State& state) {
    eng::Engine engine{eng::EngineOptions{.memoryPrefs = true, .headless = true}};
    std::vector<eng::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        eng::Scene::Batch batch(engine.scene());
        auto& body = engine.scene().createObject("Body" + std::to_string(i));
        auto& a = body.addComponent<eng::Animator>();
        a.autoUpdate = false;
        body.addComponent<HumanoidBody>().skin = std::string(kSkinFiles[std::size_t(i) % kSkinFiles.size()]);
        a.setBool("IsGrounded", true);
        a.setFloat("Speed", 3.f + 0.45f * float(i));
        animators.push_back(&a);
    }
    for (auto _ : state)
        for (eng::Animator* a : animators)
            a->advance(1.f / 60.f);
    state.counters["bodies"] = double(state.range(0));
}
BENCHMARK(BM_AnimateBodies)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_BodiesFrame(benchmark::State& state) {
    Room room;
    if (!room.open()) return state.SkipWithError("no GL context (no display and no offscreen EGL)");
    room.populate(int(state.range(0)), state.range(1) == 2);
    if (state.range(1) == 1) test::buildBlockLevel(room.engine.scene(), {.boxes = 2000});
    if (std::getenv("PARKOUR_BENCH_NO_BODY_SHADOWS"))
        for (auto* r : room.engine.scene().findComponents<eng::SkinnedMeshRenderer>())
            r->castShadows = false;
    for (int i = 0; i < 5; ++i) {
        room.animate(1.f / 60.f);
        room.engine.frame(1.0 / 60.0);
    }
    room.renderer()->waitIdle();
    double animMs = 0, renderMs = 0;
    int stillRedraws = 0, movingRedraws = 0, blobs = 0;
    const double processStart = processCpuMs();
    for (auto _ : state) {
        const auto start = Clock::now();
        room.animate(1.f / 60.f);
        animMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        room.engine.frame(1.0 / 60.0);
        room.renderer()->waitIdle();
        renderMs += room.renderer()->stats().cpuMs;
        stillRedraws += room.renderer()->stats().shadowRenders;
        movingRedraws += room.renderer()->stats().movingShadowRenders;
        blobs += room.renderer()->stats().blobShadows;
    }
    const double n = double(state.iterations());
    // Every thread's CPU (ours and the rasteriser's): steadier than the wall clock on a busy machine.
    state.counters["all_threads_cpu_ms"] = (processCpuMs() - processStart) / n;
    state.counters["anim_cpu_ms"] = animMs / n;
    state.counters["render_cpu_ms"] = renderMs / n;
    state.counters["draw_calls"] = room.renderer()->stats().drawCalls;
    state.counters["shadow_redraws"] = double(stillRedraws) / n;
    state.counters["moving_shadow_redraws"] = double(movingRedraws) / n;
    state.counters["blob_shadows"] = double(blobs) / n;
    state.counters["meshes"] = room.renderer()->stats().meshes;
    state.counters["triangles"] = double(room.renderer()->stats().triangles);
    state.SetLabel(room.screen.window()->glRenderer());
}
// Args: bodies, and where: 0 the open room, 1 with a city of 2,000 level boxes around them
// (whose shadows must not be drawn again every frame just because the bodies move), 2 the
// bodies all near the camera.
BENCHMARK(BM_BodiesFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({20, 0})
    ->Args({0, 1})
    ->Args({20, 1})
    ->Args({20, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
