// The cost of the frame itself: idle components, a scene file load, a committed preference write.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

#include "platform/prefs/preference_store.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/registry.hpp"
#include "platform/scene/scene_file.hpp"

namespace {

// A component that takes part in every step and does nothing.
class Idle : public eng::Component {
  public:
    float value = 0;
    void fields(eng::Fields& f) override { f("value", value); }
};
// Scene data in this file names it.
[[maybe_unused]] const bool kIdleRegistered = eng::ComponentRegistry::instance().add<Idle>("Idle");

void FrameWithIdleComponents(benchmark::State& state) {
    eng::Engine engine({.memoryPrefs = true});
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i)
        engine.scene().createObject("o" + std::to_string(i)).addComponent<Idle>();
    engine.frame(0.02);
    for (auto _ : state)
        engine.frame(0.02);  // one fixed step, update and late update each frame
    state.counters["ns_per_component"] = benchmark::Counter(
        double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameWithIdleComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::string writeBigScene(const std::filesystem::path& dir, int objects) {
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream out(dir / "scenes" / "Big.json");
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-100, 100);
    out << "{\"objects\": [\n";
    for (int i = 0; i < objects; ++i) {
        out << (i ? ",\n" : "") << "{\"name\": \"Block" << i << "\", \"position\": [" << d(rng) << ", "
            << d(rng) << ", " << d(rng) << "], \"rotation\": [0, " << d(rng) << ", 0], \"scale\": [2, 1, 2], "
            << "\"components\": [{\"type\": \"Idle\", \"value\": " << i << "}]}";
    }
    out << "\n]}\n";
    return (dir / "scenes" / "Big.json").string();
}

// A folder of this run's own, so two benchmark runs at once never delete each other's files.
std::filesystem::path runFolder(const char* name) {
    return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
}

void LoadSceneOf5000Objects(benchmark::State& state) {
    auto dir = runFolder("parkour-bench-scene");
    writeBigScene(dir, 5000);
    eng::Engine engine({.assetsDir = dir.string(), .memoryPrefs = true});
    for (auto _ : state) {
        if (!engine.scenes().loadNow("Big")) state.SkipWithError("load failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(LoadSceneOf5000Objects)->Unit(benchmark::kMillisecond);

void CommittedPreferenceWrite(benchmark::State& state) {
    auto dir = runFolder("parkour-bench-prefs");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    eng::PreferenceStore store((dir / "prefs.sqlite").string());
    int i = 0;
    for (auto _ : state)
        store.setFloat("level1time_s", float(i++));
    std::filesystem::remove_all(dir);
}
BENCHMARK(CommittedPreferenceWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
