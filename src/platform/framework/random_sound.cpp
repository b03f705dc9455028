/*
 * Picks and plays a random one-shot at a random pitch, and measures a signed horizontal angle; the
 * two functions share no state.
 */
#include "platform/framework/random_sound.hpp"

#include "platform/audio/audio_source.hpp"

namespace eng {

std::string playRandomSound(AudioSource& source, const std::vector<std::string>& sounds, Vec2 pitchRange,
                            float timeScale, std::mt19937& random) {
    if (sounds.empty()) return {};
    std::uniform_int_distribution<std::size_t> pick(0, sounds.size() - 1);
    const std::string& name = sounds[pick(random)];
    if (name.empty()) return {};
    const float lo = std::min(pitchRange.x, pitchRange.y), hi = std::max(pitchRange.x, pitchRange.y);
    // The distribution draws from a half-open range, so an equal pair such as (1, 1) is given a
    // sliver of width.
    std::uniform_real_distribution<float> pitch(lo, hi > lo ? hi : lo + 1e-6f);
    source.setPitch(pitch(random) * timeScale);
    source.playOneShot(name);
    return name;
}

float horizontalAngleTo(Vec3 viewerPosition, Vec3 viewerForward, Vec3 target) {
    Vec3 to = target - viewerPosition;
    // Without y only the heading counts, and a target straight overhead ends up with no length and
    // returns 0.
    to.y = 0;
    viewerForward.y = 0;
    if (sqrMagnitude(to) < 1e-12f || sqrMagnitude(viewerForward) < 1e-12f) return 0.f;
    return signedAngle(viewerForward, to, axis::up);
}

}  // namespace eng
