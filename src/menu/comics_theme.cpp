/*
 * Builds the comics' music sample by sample on the first call and hands out the same clip
 * afterwards. For each of four chords, note() adds the pad, bass and arpeggio voices into one
 * float buffer exactly one loop long. The finished mix is then scaled by its loudest sample and
 * turned into 16-bit mono. Voices are functions of the time since their note began, so each
 * carries its own envelope.
 */
#include "menu/comics_theme.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr float kPi = 3.14159265358979f;
constexpr float kBeat = 0.5f;  // 120 beats a minute
constexpr int kBeatsPerChord = 4;
// Four chords of four beats at 0.5 s make 8 s, which is 176400 samples at kRate.
constexpr float kLoop = kBeat * kBeatsPerChord * 4;

// Equal temperament around note 69 at 440 Hz; twelve steps down halve it, so 57 is 220 Hz and 45
// is 110 Hz.
float pitchOf(int midi) {
    return 440.f * std::pow(2.f, float(midi - 69) / 12.f);
}

// Adds one note into the loop; what rings past the end wraps to the start.
template <class Voice>
void note(std::vector<float>& out, float start, float length, Voice voice) {
    // The buffer must not be empty, as its size is the divisor for wrapping. The last pad starts
    // at 6 s and lasts 2.5 s, so its final half second is added to the loop's first.
    const std::size_t n = out.size();
    const std::size_t first = std::size_t(start * kRate);
    const std::size_t count = std::size_t(length * kRate);
    for (std::size_t i = 0; i < count; ++i)
        out[(first + i) % n] += voice(float(i) / kRate);
}

}  // namespace

std::shared_ptr<const eng::AudioClip> comicsTheme() {
    // A static local is initialised once, even if several threads make the first call together.
    static const std::shared_ptr<const eng::AudioClip> theme = [] {
        // Am, F, C, G: three pad notes each, and the bass root.
        const std::array<std::array<int, 3>, 4> chords{
            {{57, 60, 64}, {53, 57, 60}, {55, 60, 64}, {55, 59, 62}}};
        const std::array<int, 4> roots{45, 41, 48, 43};
        const std::array<int, 8> arpeggio{0, 1, 2, 3, 2, 1, 0, 1};  // chord tone; 3 is the root an octave up
        std::vector<float> mix(std::size_t(kLoop * kRate), 0.f);
        const float chordLength = kBeat * kBeatsPerChord;
        for (std::size_t c = 0; c < chords.size(); ++c) {
            const float at = float(c) * chordLength;
            for (int m : chords[c]) {
                const float f = pitchOf(m);
                // Swells in, holds, and fades over the next chord's start.
                note(mix, at, chordLength + 0.5f, [=](float t) {
                    // Rises over 0.35 s, then falls to zero in the 0.5 s after the chord: at t =
                    // 2.25 s it is at one half. Both ends at zero avoid clicks.
                    const float env =
                        std::min(1.f, t / 0.35f) * (t > chordLength ? 1.f - (t - chordLength) / 0.5f : 1.f);
                    return 0.07f * env * (std::sin(2 * kPi * f * t) + 0.25f * std::sin(4 * kPi * f * t));
                });
            }
            // The root is plucked on the first and third beat; after 0.9 s its decay is down to
            // about 5 percent, so cutting it there is hardly heard.
            for (int beat : {0, 2}) {
                const float f = pitchOf(roots[c]);
                note(mix, at + float(beat) * kBeat, 0.9f, [=](float t) {
                    const float env = std::min(1.f, t / 0.005f) * std::exp(-t / 0.3f);
                    return 0.22f * env * (std::sin(2 * kPi * f * t) + 0.3f * std::sin(6 * kPi * f * t));
                });
            }
            for (std::size_t k = 0; k < arpeggio.size(); ++k) {
                const int tone = arpeggio[k];
                // Plays an octave above the pad: for the first chord tone 0 is 57 + 12 = 69, and
                // tone 3 is 57 + 12 + 12 = 81.
                const int m = (tone == 3 ? chords[c][0] + 12 : chords[c][std::size_t(tone)]) + 12;
                const float f = pitchOf(m);
                // Eight notes a quarter second apart fill the 2 s chord, each ringing on under the
                // next one.
                note(mix, at + float(k) * kBeat * 0.5f, 0.5f, [=](float t) {
                    const float env = std::min(1.f, t / 0.004f) * std::exp(-t / 0.14f);
                    // Odd harmonics falling off: a soft, triangle-like pluck.
                    return 0.09f * env *
                           (std::sin(2 * kPi * f * t) - std::sin(6 * kPi * f * t) / 9.f +
                            std::sin(10 * kPi * f * t) / 25.f);
                });
            }
        }
        float peak = 0.f;
        for (float s : mix)
            peak = std::max(peak, std::abs(s));
        // Brings the loudest sample to half of full scale: a peak of 0.8 gives a scale of 0.625. A
        // silent mix gets 0 and avoids dividing by zero.
        const float scale = peak > 0.f ? 0.5f / peak : 0.f;  // under the game's sounds
        std::vector<std::int16_t> samples(mix.size());
        for (std::size_t i = 0; i < mix.size(); ++i)
            samples[i] = std::int16_t(std::lround(std::clamp(mix[i] * scale, -1.f, 1.f) * 32767.f));
        return std::make_shared<const eng::AudioClip>("comics_theme", kRate, 1, std::move(samples));
    }();
    return theme;
}
