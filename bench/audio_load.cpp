// What sound costs: making every built-in sound at load, and starting a one-shot on a source
// (the footstep and activity sounds do it several times a second).
#include <benchmark/benchmark.h>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/sound_synth.hpp"
#include "platform/scene/engine.hpp"

namespace {

void AudioSynthesizeAllSounds(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        seconds = 0;
        for (const auto& name : eng::synthesizedSoundNames()) {
            auto clip = eng::synthesizeSound(name);
            seconds += clip->length();
            benchmark::DoNotOptimize(clip);
        }
    }
    state.counters["sounds"] = double(eng::synthesizedSoundNames().size());
    state.counters["audio_seconds"] = seconds;
}
BENCHMARK(AudioSynthesizeAllSounds)->Unit(benchmark::kMillisecond);

void AudioPlayOneShotSilent(benchmark::State& state) {
    eng::Engine engine({.memoryPrefs = true});
    auto& source = engine.scene().createObject("Player").addComponent<eng::AudioSource>();
    auto clip = engine.service<eng::Audio>().clip("footstep_concrete_1");
    int n = 0;
    for (auto _ : state) {
        source.playOneShot(clip);
        // A source rarely has more than a few sounds going; keep the recorder from growing.
        if (++n % 16 == 0) {
            engine.service<eng::Audio>().silentDevice()->clearPlays();
            source.stop();
        }
    }
}
BENCHMARK(AudioPlayOneShotSilent);

}  // namespace
