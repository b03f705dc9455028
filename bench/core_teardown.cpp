// Tearing a scene down (every scene change and the exit): 40,000 and 80,000 objects, each with a
// component, half of them children of the other half. Linear: twice the objects, twice the time.
#include <benchmark/benchmark.h>

#include "platform/scene/engine.hpp"

namespace {

class Idle : public eng::Component {
  public:
    void onDestroy() override { ++destroyed; }
    static inline long destroyed = 0;
};

void SceneTeardown(benchmark::State& state) {
    const int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        eng::Engine engine({.memoryPrefs = true});
        for (int i = 0; i < count / 2; ++i) {
            auto& root = engine.scene().createObject("root");
            root.addComponent<Idle>();
            engine.scene().createObject("child", &root.transform()).addComponent<Idle>();
        }
        state.ResumeTiming();
        engine.scene().clear();
    }
    state.counters["ns_per_object"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SceneTeardown)->Arg(40000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
