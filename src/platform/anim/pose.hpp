#pragma once

#include <vector>

#include "platform/core/math.hpp"

namespace eng {

// One bone's place relative to its rest: a turn after the rest rotation and a shift of the
// rest position, in the parent's space.
struct BonePose {
    Quat rotation = kIdentity;
    Vec3 offset{0.f};
};

// A pose of every bone of a skeleton, by bone index; a default BonePose is the rest.
using Pose = std::vector<BonePose>;

// Per-bone share (0..1) a layer has on the pose; an empty mask covers every bone fully.
using BoneMask = std::vector<float>;

// `into` := the blend from `into` toward `toward` by `t` (0..1), each bone scaled by `mask`.
void blendPose(Pose& into, const Pose& toward, float t, const BoneMask& mask = {});

}  // namespace eng
