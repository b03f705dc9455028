// What input costs a frame: sampling every source and merging them, with the keyboard, a pad,
// two fingers and the on-screen controls all busy, as on a desktop with the touch controls up.
#include <benchmark/benchmark.h>

#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"

namespace {

void InputSampleBusyFrame(benchmark::State& state) {
    eng::Engine engine({.memoryPrefs = true});
    auto& input = engine.service<eng::Input>();
    auto& kb = input.keyboardMouse();
    auto& pads = input.gamepads();
    pads.deviceAdded(0);
    input.touchScreen().touchDown(1, {200, 500});
    input.touchScreen().touchDown(2, {1000, 400});
    float x = 0;
    int frame = 0;
    for (auto _ : state) {
        // A frame's worth of device traffic: keys changing, the mouse moving, sticks and fingers sliding.
        (frame & 1) ? kb.keyDown(eng::Key::W) : kb.keyUp(eng::Key::W);
        (frame & 2) ? kb.keyDown(eng::Key::LeftShift) : kb.keyUp(eng::Key::LeftShift);
        kb.mouseMotion({640 + x, 360}, {1, 0});
        pads.axisMotion(0, eng::GamepadAxis::LeftY, (frame & 4) ? -1.f : 0.f);
        pads.axisMotion(0, eng::GamepadAxis::RightX, 0.5f);
        input.touchScreen().touchMove(1, {200 + x, 500});
        input.touchScreen().touchMove(2, {1000, 400 + x});
        input.setVirtualAxis("Vertical", (frame & 8) ? 1.f : 0.f);
        input.setVirtualButton("Jump", frame & 16);
        x += 0.5f;
        ++frame;
        input.beginFrame();
        benchmark::DoNotOptimize(input.getButtonDown("Jump"));
    }
}
BENCHMARK(InputSampleBusyFrame)->Unit(benchmark::kMicrosecond);

// A scripted timeline written in reverse time order, the worst case for putting each action in
// its place: scheduling it is a sort and a merge, not one insertion at the front per entry.
void ScheduleReversedTimeline(benchmark::State& state) {
    const int count = int(state.range(0));
    std::vector<eng::ScriptedAction> actions(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        actions[std::size_t(i)].kind = eng::ScriptedAction::Kind::Press;
        actions[std::size_t(i)].name = "Jump";
        actions[std::size_t(i)].time = double(count - i) / 60.0;
    }
    for (auto _ : state) {
        eng::ScriptedInput scripted;
        scripted.schedule(actions);
        benchmark::DoNotOptimize(scripted.pending());
    }
}
BENCHMARK(ScheduleReversedTimeline)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void InputButtonQuery(benchmark::State& state) {
    eng::Engine engine({.memoryPrefs = true});
    auto& input = engine.service<eng::Input>();
    for (const char* n : {"Jump", "Run", "Crouch", "Zoom", "Fun", "JumpJ"})
        input.scripted().press(n);
    input.beginFrame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(input.getButtonDown("Crouch"));
        benchmark::DoNotOptimize(input.getAxisRaw("Vertical"));
    }
}
BENCHMARK(InputButtonQuery);

}  // namespace
