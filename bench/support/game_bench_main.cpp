// The main of the benchmarks that run the game's scenes: every component type is registered
// first, as the game does before its first scene.

#include <benchmark/benchmark.h>

#include "app/registration.hpp"
#include "platform/scene/registry.hpp"

int main(int argc, char** argv) {
    app::registerGameComponents(eng::ComponentRegistry::instance());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
