// The cost of the first-person player in the sandbox scene: one whole frame holding exactly
// one physics step (the player's input, camera, motor with its capsule move, body animator,
// footsteps, and the physics world's trigger pass), and the motor's step on its own. The
// player runs in circles on open floor, so every step moves, slides and stays grounded.
//
//   build-*/bench/bench_framework_player

#include <benchmark/benchmark.h>

#include "platform/framework/camera.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/motor.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace {

struct Sandbox {
    eng::Engine engine{eng::EngineOptions{.memoryPrefs = true}};
    eng::GameObject* player = nullptr;
    eng::FPPlayerEventHandler* events = nullptr;
    eng::FPMotor* motor = nullptr;
    eng::FPCamera* camera = nullptr;

    bool load() {
        if (!engine.scenes().loadNow("Sandbox")) return false;
        player = engine.scene().findWithTag("Player");
        if (!player) return false;
        events = player->getComponent<eng::FPPlayerEventHandler>();
        motor = player->getComponent<eng::FPMotor>();
        camera = player->getComponentInChildren<eng::FPCamera>();
        if (!events || !motor || !camera) return false;
        // Open floor beyond the gap: room for a 6 m circle.
        player->transform().setPosition({0, 0.05f, 60});
        engine.runFrames(10, 0.02);
        // Held through the input service, as a player would, so the input component runs too.
        auto& input = engine.service<eng::Input>().scripted();
        input.setAxis("Vertical", 1);
        input.press("Run");
        engine.runFrames(30, 0.02);
        return events->Run.active();
    }
    // 12 m/s on a 6 m circle turns 2.3 degrees a step.
    void steer() {
        const eng::Vec2 r = events->Rotation.get();
        events->Rotation.set({r.x, r.y + 2.3f});
    }
};

void BM_PlayerFrameWithOnePhysicsStep(benchmark::State& state) {
    Sandbox s;
    if (!s.load()) {
        state.SkipWithError("the Sandbox scene or its player did not load");
        return;
    }
    for (auto _ : state) {
        s.steer();
        s.engine.frame(eng::Time::kFixedDeltaTime);
    }
    state.counters["speed_m_s"] = std::hypot(s.motor->velocity().x, s.motor->velocity().z);
    state.counters["grounded"] = s.motor->grounded() ? 1 : 0;
}
BENCHMARK(BM_PlayerFrameWithOnePhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_MotorStep(benchmark::State& state) {
    Sandbox s;
    if (!s.load()) {
        state.SkipWithError("the Sandbox scene or its player did not load");
        return;
    }
    for (auto _ : state) {
        s.steer();
        s.camera->applyTransforms();
        s.motor->step(eng::Time::kFixedDeltaTime);
    }
    state.counters["speed_m_s"] = std::hypot(s.motor->velocity().x, s.motor->velocity().z);
}
BENCHMARK(BM_MotorStep)->Unit(benchmark::kMicrosecond);

}  // namespace
