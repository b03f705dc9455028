// One physics step of the parkour player in the gym: every fixedUpdate of the scene (the
// parkour controller's probes and updates, the motor's move with its contacts and collision
// checks, the camera) and the physics world's step. Two moments: running down the long
// straight, and mid wall run on the side wall (the most queries a step makes).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "parkour/fp_parkour.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene_manager.hpp"

namespace {

struct Gym {
    eng::Engine engine{{.memoryPrefs = true}};
    ac_FPParkour* parkour = nullptr;
    eng::MotorState saved;
    eng::Vec3 position{0.f};
    eng::Quat rotation{1, 0, 0, 0};
    float wallRunTimer = 0;

    // Plays `timeline` for `seconds`, then keeps the player's state to start every step from.
    Gym(const char* timeline, double seconds) {
        if (!engine.scenes().loadNow("Gym")) std::abort();
        engine.service<eng::Input>().scripted().schedule(eng::parseInputTimeline(timeline, "bench").actions);
        parkour = engine.scene().findComponent<ac_FPParkour>();
        if (!parkour) std::abort();
        engine.runSeconds(seconds);
        saved = parkour->motor()->saveState();
        position = parkour->transform().position();
        rotation = parkour->transform().rotation();
        wallRunTimer = parkour->wallRun().m_WallRunTimer;
    }
    void rewind() {
        parkour->transform().setPositionAndRotation(position, rotation);
        parkour->motor()->restoreState(saved);
        parkour->wallRun().m_WallRunTimer = wallRunTimer;
    }
    // One physics step on its own: fixedUpdate of the scene, then the physics world's step.
    void step() {
        eng::Time& time = engine.time();
        time.beginFixedStep();
        engine.scene().runFixedUpdate();
        engine.service<eng::PhysicsWorld>().fixedStep();
        time.endFixedStep();
    }
    // A whole frame that owes exactly one physics step: the clock moves on, so sounds that
    // the steps start (footfalls) also end, as in play.
    void frame() { engine.frame(eng::Time::kFixedDeltaTime); }
};

// Each iteration starts from the same moment; the rewind and a frame to keep the clock and
// the sounds going are not timed.
void run(benchmark::State& state, Gym& gym, bool mustWallRun) {
    for (auto _ : state) {
        state.PauseTiming();
        gym.rewind();
        gym.frame();
        gym.rewind();
        state.ResumeTiming();
        gym.step();
    }
    if (mustWallRun && !gym.parkour->IsWallRunning()) state.SkipWithError("the player is not wall running");
}

void ParkourStepRunning(benchmark::State& state) {
    Gym gym(R"([ {"t": 1.4, "axis": {"Vertical": 1}}, {"t": 1.4, "press": "Run"} ])", 3.0);
    run(state, gym, false);
}
BENCHMARK(ParkourStepRunning)->Unit(benchmark::kMicrosecond);

void ParkourStepWallRun(benchmark::State& state) {
    Gym gym(R"([ {"t": 1.3, "look": [9, 0]},
        {"t": 1.4, "axis": {"Vertical": 1}}, {"t": 1.4, "press": "Run"},
        {"t": 1.95, "axis": {"Horizontal": 0.5}},
        {"t": 2.0, "press": "Jump"}, {"t": 2.05, "release": "Jump"},
        {"t": 2.6, "axis": {"Horizontal": 0}} ])",
            3.0);
    if (!gym.parkour->IsWallRunning()) {
        state.SkipWithError("the scripted run did not reach the wall");
        return;
    }
    run(state, gym, true);
}
BENCHMARK(ParkourStepWallRun)->Unit(benchmark::kMicrosecond);

// The controller's own share of the step: its seven updates, without the motor's move.
void ParkourUpdatesOnly(benchmark::State& state) {
    Gym gym(R"([ {"t": 1.4, "axis": {"Vertical": 1}}, {"t": 1.4, "press": "Run"} ])", 3.0);
    eng::Time& time = gym.engine.time();
    for (auto _ : state) {
        time.beginFixedStep();
        gym.parkour->fixedUpdate();
        time.endFixedStep();
    }
}
BENCHMARK(ParkourUpdatesOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
