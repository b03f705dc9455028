#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

class AudioSource;

// Plays one sound picked at random from `sounds` on `source`, once, on top of what it plays,
// at a random pitch in `pitchRange` multiplied by `timeScale`. Empty lists play nothing.
// Returns the sound's name ("" when none played).
std::string playRandomSound(AudioSource& source, const std::vector<std::string>& sounds, Vec2 pitchRange,
                            float timeScale, std::mt19937& random);

// Signed horizontal angle, degrees, from a viewer's forward direction to a target point:
// positive when the target is to the right.
float horizontalAngleTo(Vec3 viewerPosition, Vec3 viewerForward, Vec3 target);

}  // namespace eng
