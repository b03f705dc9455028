/*
 * Builds the game's sound effects from sine tones and filtered noise, with no sound files.
 * recipes() maps a name to a length, a peak level and a function that mixes layers into a float
 * buffer. synthesizeSound() looks the name up and returns a clip that carries that function; when
 * the samples are wanted, it runs on a zeroed buffer with noise seeded from the name, and finish()
 * scales the result to the peak and converts it to 16 bits. Since the seed comes from the name, a
 * sound keeps its character from run to run, and numbered variants that share a function still
 * differ.
 */
#include "platform/audio/sound_synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kRate = float(kSynthSampleRate);

// Small, fast and the same on every machine (std::uniform_* distributions are not).
class Noise {
  public:
    // A xorshift state of zero would stay zero for good, so a zero seed is swapped for a fixed
    // one.
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    // Advances the state and maps it from 32 bits to the range -1 to 1: a state of 3221225472
    // gives 1.5 - 1 = 0.5. The shifts and their order define the sequence, so changing them
    // changes the noise in the sounds.
    float white() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return float(m_state) / 2147483648.f - 1.f;
    }
    // Spends one step of the same sequence as white(), so adding a call shifts the noise that
    // follows it. A white value of 0.5 in the range 0.9 to 1.1 gives 0.9 + 0.2 * 0.75 = 1.05.
    float range(float lo, float hi) { return lo + (hi - lo) * (white() * 0.5f + 0.5f); }

  private:
    std::uint32_t m_state;
};

// 32-bit FNV-1a. It is written out here because the result of std::hash may differ between
// standard libraries, and the hash is the seed of the sound.
std::uint32_t hashName(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ std::uint8_t(c)) * 16777619u;
    return h;
}

// Chamberlin state-variable filter: low and band outputs with a cutoff that may move per sample.
struct Filter {
    // The filter's memory from one sample to the next; a burst starts with a fresh Filter, so
    // nothing rings over from the burst before.
    float low = 0, band = 0;
    float q = 0.7f;  // damping: lower rings more
    void step(float in, float cutoff) {
        // The cutoff is capped at a fifth of the sample rate, where f is 2 * sin(0.2 * pi), about
        // 1.18. This form of filter becomes unstable when f grows too large.
        const float f = 2.f * std::sin(kPi * std::min(cutoff, kRate * 0.2f) / kRate);
        // The order matters: low uses the band value of the previous sample, high uses the new
        // low, and band then takes in the new high.
        low += f * band;
        const float high = in - low - q * band;
        band += f * high;
    }
};

using Buffer = std::vector<float>;

// Rounds down to whole frames. The clip's stated length and the buffer from make() both come from
// here, which keeps the two in agreement.
std::size_t framesFor(float seconds) {
    return std::size_t(seconds * kRate);
}
Buffer make(float seconds) {
    return Buffer(framesFor(seconds), 0.f);
}
float timeAt(std::size_t i) {
    return float(i) / kRate;
}

// Exponential decay with a short attack, so nothing clicks at the start.
float hit(float t, float attack, float decay) {
    // A straight rise from 0 to 1, then decay by a factor of e for every `decay` seconds. With
    // attack 0.002 and decay 0.025, t = 0.001 gives 0.5 and t = 0.027 gives about 0.37.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Mixes a sine into the buffer from `start` to the buffer's end; how long it is heard depends on
// `decay`. The pitch glides in a straight line over that whole stretch, so making a recipe longer
// also slows its glides. From 90 to 60 Hz over 0.3 s, the tone is at 75 Hz after 0.15 s.
void addTone(Buffer& b, float start, float freq, float endFreq, float amp, float attack, float decay) {
    float phase = 0;
    const float length = timeAt(b.size()) - start;
    for (std::size_t i = std::size_t(start * kRate); i < b.size(); ++i) {
        const float t = timeAt(i) - start;
        const float f = freq + (endFreq - freq) * std::min(1.f, t / std::max(length, 1e-3f));
        // The phase is summed step by step, so the wave stays continuous while the frequency
        // moves; computing it from t and the current f would bend the pitch.
        phase += 2.f * kPi * f / kRate;
        b[i] += amp * hit(t, attack, decay) * std::sin(phase);
    }
}

// Band-limited noise burst; cutoff glides from c0 to c1 over the burst.
void addNoise(Buffer& b, Noise& n, float start, float length, float c0, float c1, float amp, float attack,
              float decay, bool band = false, float q = 0.7f) {
    Filter f;
    f.q = q;
    const std::size_t first = std::size_t(start * kRate);
    // A burst that would run past the buffer is cut at its end, and one that starts beyond the end
    // adds nothing.
    const std::size_t last = std::min(b.size(), first + std::size_t(length * kRate));
    for (std::size_t i = first; i < last; ++i) {
        const float t = timeAt(i) - start;
        // The cutoff moves in a straight line: from 3000 to 1200 Hz over 0.68 s, it is at 2100 Hz
        // after 0.34 s.
        const float cutoff = c0 + (c1 - c0) * (t / length);
        // Takes one noise value for each sample written, so changing a burst's length also changes
        // the noise that later layers of the same sound receive.
        f.step(n.white(), cutoff);
        b[i] += amp * hit(t, attack, decay) * (band ? f.band : f.low);
    }
}

// A whoosh: noise through a band-pass that sweeps, under a swell-and-fade envelope.
void addWhoosh(Buffer& b, Noise& n, float start, float length, float c0, float c1, float amp) {
    Filter f;
    // Less damping than the default 0.7, so the band rings more and the sweep is heard as a moving
    // pitch.
    f.q = 0.35f;
    const std::size_t first = std::size_t(start * kRate);
    const std::size_t last = std::min(b.size(), first + std::size_t(length * kRate));
    for (std::size_t i = first; i < last; ++i) {
        const float x = (timeAt(i) - start) / length;
        // Sweeps by equal ratios, which the ear hears as an even glide: from 400 to 2500 Hz, the
        // halfway point is 400 * sqrt(6.25) = 1000 Hz. Both ends must be above zero.
        f.step(n.white(), c0 * std::pow(c1 / c0, x));
        // The power moves the top of the swell forward: x to the 0.6 reaches 0.5 at x of about
        // 0.31, so the sound peaks before a third of its length and fades for longer than it
        // rises. Squaring the envelope below softens both ends.
        const float env = std::sin(kPi * std::pow(x, 0.6f));
        b[i] += amp * env * env * f.band;
    }
}

// Mixes one step for the named surface; a name that matches no branch sounds like grass. The
// numbered variants of a surface run this same code and differ through their seed, which changes
// both `v` and the noise.
void footstep(Buffer& b, Noise& n, std::string_view surface) {
    const float v = n.range(0.9f, 1.1f);  // each variant a little different
    if (surface == "concrete") {
        addNoise(b, n, 0, 0.12f, 2400 * v, 900, 0.9f, 0.002f, 0.025f);
        addTone(b, 0, 110 * v, 70, 0.35f, 0.002f, 0.03f);
    } else if (surface == "brick") {
        addNoise(b, n, 0, 0.12f, 1800 * v, 700, 0.9f, 0.002f, 0.03f);
        // A second, quieter burst 12 ms after the first gives the step a gritty double contact.
        addNoise(b, n, 0.012f, 0.08f, 3500, 2500, 0.25f, 0.001f, 0.015f, true);
        addTone(b, 0, 95 * v, 60, 0.35f, 0.002f, 0.035f);
    } else if (surface == "metal") {
        addNoise(b, n, 0, 0.08f, 3000 * v, 1500, 0.6f, 0.001f, 0.02f);
        // The ratios are not whole numbers, so the partials do not blend into one musical note but
        // ring like struck metal. With v at 1 they lie at 620, 1711 and 3348 Hz, with amplitudes
        // 0.18, 0.065 and 0.033. Their decay of 0.18 s is far longer than on the other surfaces,
        // which is why metal steps get a longer clip.
        for (float partial : {1.f, 2.76f, 5.4f})
            addTone(b, 0, 620 * v * partial, 620 * v * partial, 0.18f / partial, 0.001f, 0.18f);
    } else if (surface == "wood") {
        addTone(b, 0, 190 * v, 150, 0.6f, 0.002f, 0.05f);
        addTone(b, 0, 420 * v, 380, 0.2f, 0.002f, 0.03f);
        addNoise(b, n, 0, 0.06f, 1500 * v, 800, 0.4f, 0.001f, 0.015f);
    } else if (surface == "gravel") {
        // Fourteen tiny grains at random times and levels, over a softer bed of low noise. The
        // last can start at 0.14 s and lasts 0.02 s, so the grains fit inside the 0.22 s clip.
        for (int k = 0; k < 14; ++k) {
            const float at = n.range(0.f, 0.14f);
            addNoise(b, n, at, 0.02f, 4000, 2500, n.range(0.2f, 0.5f), 0.0005f, 0.004f, true);
        }
        addNoise(b, n, 0, 0.16f, 1200 * v, 600, 0.5f, 0.004f, 0.05f);
    } else {  // grass
        addNoise(b, n, 0, 0.18f, 5000 * v, 3000, 0.5f, 0.01f, 0.05f, true, 0.5f);
        addNoise(b, n, 0, 0.1f, 600 * v, 300, 0.4f, 0.004f, 0.03f);
    }
}

// How one sound is made. `make` adds its layers to a zeroed buffer of `seconds` length. finish()
// then scales the sum to `peak`, so the amplitudes inside a recipe set the balance between its
// layers and not the loudness of the sound.
struct Recipe {
    float seconds;
    float peak;  // loudness after normalising, 0..1
    std::function<void(Buffer&, Noise&)> make;
};

// Built on the first call and not changed afterwards, so references into it stay valid and
// synthesizeSound() can hand one to a clip. The transparent std::less<> lets a string_view be
// looked up without building a std::string.
const std::map<std::string, Recipe, std::less<>>& recipes() {
    static const std::map<std::string, Recipe, std::less<>> table = [] {
        std::map<std::string, Recipe, std::less<>> r;
        // Six surfaces with three takes each give 18 entries, from footstep_concrete_1 to
        // footstep_grass_3. The surface is captured by value because the function runs long after
        // the loop has ended.
        for (std::string surface : {"concrete", "brick", "metal", "wood", "gravel", "grass"})
            for (int i = 1; i <= 3; ++i)
                r["footstep_" + surface + "_" + std::to_string(i)] = {
                    surface == "metal" ? 0.35f : 0.22f, 0.55f,
                    [surface](Buffer& b, Noise& n) { footstep(b, n, surface); }};
        for (int i = 1; i <= 3; ++i)
            r["wallrun_step_" + std::to_string(i)] = {0.15f, 0.5f, [](Buffer& b, Noise& n) {
                                                          const float v = n.range(0.9f, 1.1f);
                                                          addNoise(b, n, 0, 0.05f, 5000 * v, 3000, 0.6f,
                                                                   0.001f, 0.01f, true);
                                                          addTone(b, 0, 150 * v, 90, 0.5f, 0.002f, 0.03f);
                                                      }};
        // Returns the function for a recipe, with `pitch` copied into it. Pitch moves the start of
        // the push-off and the whole breath sweep: at 1.15 the tone falls from 103.5 to 60 Hz and
        // the breath rises from 805 to 1610 Hz.
        auto jump = [](float pitch) {
            return [pitch](Buffer& b, Noise& n) {
                addTone(b, 0, 90 * pitch, 60, 0.5f, 0.003f, 0.04f);  // push-off
                addNoise(b, n, 0.01f, 0.22f, 700 * pitch, 1400 * pitch, 0.5f, 0.03f, 0.07f, true,
                         0.4f);  // breath
            };
        };
        r["jump_1"] = {0.3f, 0.6f, jump(1.f)};
        r["jump_2"] = {0.3f, 0.6f, jump(1.15f)};
        r["double_jump"] = {0.4f, 0.6f,
                            [](Buffer& b, Noise& n) { addWhoosh(b, n, 0, 0.38f, 400, 2500, 1.f); }};
        // A sharp contact, a low thud and, 30 ms later, the whoosh of leaving the wall. The whoosh
        // ends at 0.33 s, inside the 0.35 s clip, so its fade is heard in full.
        r["wall_jump"] = {0.35f, 0.65f, [](Buffer& b, Noise& n) {
                              addNoise(b, n, 0, 0.05f, 4000, 2500, 0.6f, 0.001f, 0.012f, true);
                              addTone(b, 0, 130, 80, 0.5f, 0.002f, 0.04f);
                              addWhoosh(b, n, 0.03f, 0.3f, 600, 2000, 0.7f);
                          }};
        r["wallrun_start"] = {0.3f, 0.55f, [](Buffer& b, Noise& n) {
                                  addNoise(b, n, 0, 0.06f, 4500, 3000, 0.5f, 0.001f, 0.015f, true);
                                  addWhoosh(b, n, 0.02f, 0.26f, 800, 1800, 0.6f);
                              }};
        // A heavier landing starts lower and lasts longer: weight 1.6 gives a tone from 75 Hz that
        // decays over 0.096 s and noise that runs for 0.32 s, which is why land_hard has a 0.5 s
        // clip.
        auto land = [](float weight) {
            return [weight](Buffer& b, Noise& n) {
                addTone(b, 0, 120 / weight, 45, 0.8f, 0.002f, 0.06f * weight);
                addNoise(b, n, 0, 0.2f * weight, 1800, 500, 0.6f, 0.002f, 0.04f * weight);
            };
        };
        r["land_1"] = {0.3f, 0.65f, land(1.f)};
        r["land_2"] = {0.3f, 0.65f, land(1.1f)};
        r["land_hard"] = {0.5f, 0.85f, land(1.6f)};
        // Two noise layers share the work: a bright one at the moment of impact, and a duller one
        // 50 ms later that rises more slowly and lingers as the aftermath.
        r["fall_impact"] = {0.6f, 0.9f, [](Buffer& b, Noise& n) {
                                addTone(b, 0, 80, 35, 0.9f, 0.002f, 0.12f);
                                addNoise(b, n, 0, 0.4f, 2500, 400, 0.7f, 0.001f, 0.08f);
                                addNoise(b, n, 0.05f, 0.3f, 900, 300, 0.3f, 0.01f, 0.1f);
                            }};
        r["slide_start"] = {0.7f, 0.6f, [](Buffer& b, Noise& n) {
                                // Shoe and cloth on the ground: rough band noise that grinds down.
                                addNoise(b, n, 0, 0.68f, 3000, 1200, 0.9f, 0.03f, 0.35f, true, 0.6f);
                                addNoise(b, n, 0, 0.68f, 500, 300, 0.4f, 0.03f, 0.3f);
                            }};
        r["slide_stop"] = {0.3f, 0.5f, [](Buffer& b, Noise& n) {
                               addNoise(b, n, 0, 0.28f, 1500, 600, 0.8f, 0.005f, 0.08f, true, 0.6f);
                               addTone(b, 0, 100, 70, 0.3f, 0.003f, 0.04f);
                           }};
        // The dashes sweep downwards, from 2500 to 500 Hz here, whereas the double jump sweeps
        // upwards; the direction is what tells the two whooshes apart.
        r["dash_1"] = {0.4f, 0.7f, [](Buffer& b, Noise& n) { addWhoosh(b, n, 0, 0.38f, 2500, 500, 1.f); }};
        r["dash_2"] = {0.4f, 0.7f, [](Buffer& b, Noise& n) { addWhoosh(b, n, 0, 0.36f, 3000, 700, 1.f); }};
        r["dash_stop"] = {0.25f, 0.45f, [](Buffer& b, Noise& n) {
                              addNoise(b, n, 0, 0.2f, 1400, 700, 0.7f, 0.004f, 0.05f, true, 0.6f);
                          }};
        r["wall_hang_start"] = {0.3f, 0.55f, [](Buffer& b, Noise& n) {
                                    addTone(b, 0, 140, 100, 0.5f, 0.002f, 0.04f);
                                    addNoise(b, n, 0.01f, 0.25f, 2000, 1200, 0.4f, 0.01f, 0.06f, true, 0.5f);
                                }};
        r["wall_hang_stop"] = {0.25f, 0.45f, [](Buffer& b, Noise& n) {
                                   addNoise(b, n, 0, 0.2f, 2500, 1000, 0.5f, 0.005f, 0.05f, true, 0.5f);
                               }};
        r["ledge_grab"] = {0.3f, 0.6f, [](Buffer& b, Noise& n) {
                               addNoise(b, n, 0, 0.05f, 3500, 2500, 0.6f, 0.001f, 0.012f, true);
                               addTone(b, 0, 170, 120, 0.5f, 0.002f, 0.05f);
                           }};
        // A slowly swelling scrape, then a thud at 0.3 s as the climb ends. That tone has just the
        // last 0.2 s of the clip for its glide from 110 to 70 Hz.
        r["ledge_climb"] = {0.5f, 0.55f, [](Buffer& b, Noise& n) {
                                addNoise(b, n, 0, 0.45f, 1500, 2500, 0.6f, 0.05f, 0.15f, true, 0.45f);
                                addTone(b, 0.3f, 110, 70, 0.4f, 0.003f, 0.04f);
                            }};
        r["ledge_drop"] = {0.3f, 0.45f, [](Buffer& b, Noise& n) {
                               addNoise(b, n, 0, 0.25f, 2000, 800, 0.5f, 0.005f, 0.06f, true, 0.5f);
                           }};
        // Second takes of the move sounds, so no list plays the same clip every time.
        r["double_jump_2"] = {0.4f, 0.6f, [](Buffer& b, Noise& n) {
                                  addWhoosh(b, n, 0, 0.36f, 500, 3000, 1.f);
                                  addTone(b, 0, 110, 70, 0.25f, 0.003f, 0.03f);
                              }};
        r["wall_jump_2"] = {0.35f, 0.65f, [](Buffer& b, Noise& n) {
                                addNoise(b, n, 0, 0.05f, 3500, 2200, 0.6f, 0.001f, 0.014f, true);
                                addTone(b, 0, 115, 70, 0.55f, 0.002f, 0.045f);
                                addWhoosh(b, n, 0.04f, 0.28f, 500, 1700, 0.7f);
                            }};
        r["wallrun_start_2"] = {0.3f, 0.55f, [](Buffer& b, Noise& n) {
                                    addNoise(b, n, 0, 0.05f, 5000, 3500, 0.5f, 0.001f, 0.012f, true);
                                    // A second contact 90 ms after the first, slightly lower and
                                    // quieter, so this take sounds like two quick steps.
                                    addNoise(b, n, 0.09f, 0.05f, 4800, 3300, 0.4f, 0.001f, 0.012f, true);
                                    addWhoosh(b, n, 0.02f, 0.25f, 900, 2000, 0.55f);
                                }};
        // The take number sets where the noise starts: 2200 Hz for the first and 4400 Hz for the
        // second, both falling to 900 Hz.
        for (int i = 1; i <= 2; ++i)
            r["wallrun_stop_" + std::to_string(i)] = {0.25f, 0.45f, [i](Buffer& b, Noise& n) {
                                                          addNoise(b, n, 0, 0.18f, 2200.f * float(i), 900,
                                                                   0.6f, 0.004f, 0.05f, true, 0.5f);
                                                      }};
        r["slide_start_2"] = {0.7f, 0.6f, [](Buffer& b, Noise& n) {
                                  addNoise(b, n, 0, 0.66f, 2600, 1000, 0.9f, 0.02f, 0.32f, true, 0.55f);
                                  addNoise(b, n, 0, 0.66f, 420, 260, 0.45f, 0.02f, 0.28f);
                              }};
        r["slide_stop_2"] = {0.3f, 0.5f, [](Buffer& b, Noise& n) {
                                 addNoise(b, n, 0, 0.26f, 1300, 500, 0.8f, 0.005f, 0.07f, true, 0.6f);
                                 addTone(b, 0.02f, 85, 60, 0.35f, 0.003f, 0.05f);
                             }};
        r["dash_stop_2"] = {0.25f, 0.45f, [](Buffer& b, Noise& n) {
                                addNoise(b, n, 0, 0.2f, 1100, 500, 0.7f, 0.004f, 0.06f, true, 0.6f);
                                addTone(b, 0, 95, 65, 0.25f, 0.003f, 0.03f);
                            }};
        r["wall_hang_start_2"] = {0.3f, 0.55f, [](Buffer& b, Noise& n) {
                                      addTone(b, 0, 120, 90, 0.55f, 0.002f, 0.05f);
                                      addNoise(b, n, 0.005f, 0.22f, 2400, 1400, 0.4f, 0.01f, 0.05f, true,
                                               0.5f);
                                  }};
        r["wall_hang_stop_2"] = {0.25f, 0.45f, [](Buffer& b, Noise& n) {
                                     addNoise(b, n, 0, 0.2f, 3000, 1200, 0.45f, 0.005f, 0.045f, true, 0.45f);
                                 }};
        r["ledge_grab_2"] = {0.3f, 0.6f, [](Buffer& b, Noise& n) {
                                 addNoise(b, n, 0, 0.05f, 3000, 2000, 0.6f, 0.001f, 0.014f, true);
                                 addTone(b, 0, 150, 105, 0.55f, 0.002f, 0.055f);
                             }};
        r["ledge_climb_2"] = {0.5f, 0.55f, [](Buffer& b, Noise& n) {
                                  addNoise(b, n, 0, 0.42f, 1300, 2200, 0.6f, 0.05f, 0.14f, true, 0.45f);
                                  addTone(b, 0.27f, 100, 65, 0.45f, 0.003f, 0.045f);
                              }};
        r["ledge_drop_2"] = {0.3f, 0.45f, [](Buffer& b, Noise& n) {
                                 addNoise(b, n, 0, 0.24f, 1700, 700, 0.5f, 0.005f, 0.055f, true, 0.5f);
                                 addTone(b, 0.01f, 90, 60, 0.3f, 0.003f, 0.04f);
                             }};
        // The soldier: heavier, with the rattle of kit on every move.
        auto rattle = [](Buffer& b, Noise& n, float at) {
            // Five 15 ms ticks at random moments within 80 ms of `at`, so the rattle is over by
            // `at` + 0.095 s. The low damping of 0.3 makes them ring a little, like small metal
            // parts.
            for (int k = 0; k < 5; ++k)
                addNoise(b, n, at + n.range(0.f, 0.08f), 0.015f, 6000, 4500, n.range(0.15f, 0.3f), 0.0005f,
                         0.004f, true, 0.3f);
        };
        // The returned function holds its own copy of `rattle`, as both outlive this block. The
        // tone starts at 70 Hz where the ordinary jump starts at 90, which gives the heavier body.
        auto soldierJump = [rattle](float pitch) {
            return [rattle, pitch](Buffer& b, Noise& n) {
                addTone(b, 0, 70 * pitch, 45, 0.7f, 0.003f, 0.05f);
                addNoise(b, n, 0.01f, 0.22f, 500 * pitch, 900 * pitch, 0.45f, 0.03f, 0.06f, true, 0.4f);
                rattle(b, n, 0.01f);
            };
        };
        r["soldier_jump_1"] = {0.32f, 0.65f, soldierJump(1.f)};
        r["soldier_jump_2"] = {0.32f, 0.65f, soldierJump(1.12f)};
        // Same build as the dashes above but with a lower sweep, a thud underneath and the rattle
        // starting 50 ms in.
        auto soldierDash = [rattle](float from, float to) {
            return [rattle, from, to](Buffer& b, Noise& n) {
                addWhoosh(b, n, 0, 0.36f, from, to, 1.f);
                addTone(b, 0, 80, 50, 0.3f, 0.003f, 0.04f);
                rattle(b, n, 0.05f);
            };
        };
        r["soldier_dash_1"] = {0.4f, 0.7f, soldierDash(1800, 350)};
        r["soldier_dash_2"] = {0.4f, 0.7f, soldierDash(2200, 450)};
        r["soldier_slide_stop"] = {0.35f, 0.55f, [rattle](Buffer& b, Noise& n) {
                                       addNoise(b, n, 0, 0.3f, 1000, 400, 0.8f, 0.005f, 0.09f, true, 0.6f);
                                       addTone(b, 0, 75, 50, 0.45f, 0.003f, 0.05f);
                                       rattle(b, n, 0.0f);
                                   }};
        r["soldier_ledge_drop"] = {0.35f, 0.55f, [rattle](Buffer& b, Noise& n) {
                                       addNoise(b, n, 0, 0.25f, 1500, 600, 0.5f, 0.005f, 0.06f, true, 0.5f);
                                       addTone(b, 0.02f, 70, 45, 0.55f, 0.003f, 0.06f);
                                       rattle(b, n, 0.02f);
                                   }};
        // 4 ms of noise make the tick, and a 2 kHz tone that decays in 12 ms gives it a pitch;
        // both have died away well before the 60 ms clip ends.
        r["ui_click"] = {0.06f, 0.5f, [](Buffer& b, Noise& n) {
                             addNoise(b, n, 0, 0.004f, 8000, 8000, 0.5f, 0.0002f, 0.001f);
                             addTone(b, 0, 2000, 1800, 0.6f, 0.0005f, 0.012f);
                         }};
        r["pickup_chime"] = {0.7f, 0.6f, [](Buffer& b, Noise&) {
                                 // C6, E6, G6 in quick succession, each with a soft octave above.
                                 const float notes[] = {1046.5f, 1318.5f, 1568.f};
                                 // The notes start at 0, 0.07 and 0.14 s and run to the end of the
                                 // clip, so they overlap into a chord. The octave above each note
                                 // fades about twice as fast, leaving the plain note at the end.
                                 for (int k = 0; k < 3; ++k) {
                                     addTone(b, 0.07f * float(k), notes[k], notes[k], 0.5f, 0.003f, 0.25f);
                                     addTone(b, 0.07f * float(k), 2 * notes[k], 2 * notes[k], 0.12f, 0.003f,
                                             0.12f);
                                 }
                             }};
        // Two notes 0.12 s apart, the second about a fifth above the first (1175 / 784 is close to
        // 1.5), with a longer decay so that the sound ends on it.
        r["checkpoint"] = {0.6f, 0.55f, [](Buffer& b, Noise&) {
                               addTone(b, 0, 784, 784, 0.5f, 0.003f, 0.15f);
                               addTone(b, 0.12f, 1175, 1175, 0.5f, 0.003f, 0.25f);
                           }};
        r["countdown_beep"] = {0.25f, 0.5f,
                               [](Buffer& b, Noise&) { addTone(b, 0, 880, 880, 0.7f, 0.003f, 0.12f); }};
        // One octave above countdown_beep, with the beep's own 880 Hz kept underneath, so it is
        // heard as the answer to the beeps.
        r["countdown_go"] = {0.6f, 0.6f, [](Buffer& b, Noise&) {
                                 addTone(b, 0, 1760, 1760, 0.6f, 0.003f, 0.3f);
                                 addTone(b, 0, 880, 880, 0.3f, 0.003f, 0.3f);
                             }};
        // A deep impact with a burst of noise, and a tone that enters softly at 0.1 s and slides
        // from 440 to 110 Hz over the remaining 1.1 s.
        r["death"] = {1.2f, 0.8f, [](Buffer& b, Noise& n) {
                          addTone(b, 0, 70, 30, 0.9f, 0.002f, 0.2f);
                          addNoise(b, n, 0, 0.5f, 2500, 300, 0.6f, 0.001f, 0.1f);
                          addTone(b, 0.1f, 440, 110, 0.35f, 0.05f, 0.4f);  // falling tone
                      }};
        return r;
    }();
    return table;
}

// Scales the mix so that its loudest sample reaches `peak`, fades the tail and converts to 16
// bits. Layers may add up to more than 1 in the buffer, since the scaling happens here.
std::vector<std::int16_t> finish(Buffer& b, float peak) {
    float top = 0;
    for (float s : b)
        top = std::max(top, std::fabs(s));
    // With a loudest sample of 1.1 and a peak of 0.55 the gain is 0.5. A buffer of pure silence
    // gets 0 instead of a division by zero.
    const float gain = top > 0 ? peak / top : 0.f;
    // A few milliseconds of fade at the end so a cut tail does not click.
    const std::size_t fade = std::min<std::size_t>(b.size(), std::size_t(0.005f * kRate));
    std::vector<std::int16_t> out(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        float s = b[i] * gain;
        // A straight fade over the last `fade` samples that stops just short of zero: with a fade
        // of 4 samples the factors are 4/5, 3/5, 2/5 and 1/5.
        if (i + fade >= b.size()) s *= float(b.size() - i) / float(fade + 1);
        // Scaling by 32767 and not 32768 keeps +1 inside the 16-bit range; a level of 0.55 becomes
        // 18022.
        out[i] = std::int16_t(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
    }
    return out;
}

}  // namespace

// The names come out in alphabetical order because the recipe table is a sorted map. The list is
// made once, and callers share it by reference.
const std::vector<std::string>& synthesizedSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& [name, recipe] : recipes())
            out.push_back(name);
        return out;
    }();
    return names;
}

// The clip knows its length at once; its samples are worked out when first asked for.
std::shared_ptr<AudioClip> synthesizeSound(std::string_view name) {
    auto it = recipes().find(name);
    // An unknown name gives null, and nothing is logged here.
    if (it == recipes().end()) return nullptr;
    const Recipe& recipe = it->second;  // the table lives as long as the program
    // The seed is hashed now, while `name` is known to be valid, because a string_view may no
    // longer point at live text when the samples are made. The recipe can be held by reference.
    return std::make_shared<AudioClip>(std::string(name), kSynthSampleRate, framesFor(recipe.seconds),
                                       [&recipe, seed = hashName(name)] {
                                           Buffer buffer = make(recipe.seconds);
                                           // A new generator for each run, so making the samples
                                           // again from the same seed repeats the same noise.
                                           Noise noise(seed);
                                           recipe.make(buffer, noise);
                                           return finish(buffer, recipe.peak);
                                       });
}

}  // namespace eng
