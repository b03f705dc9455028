/*
 * Blends one pose into another in place, bone by bone, leaving bones beyond the shorter pose
 * untouched.
 */
#include "platform/anim/pose.hpp"

#include <algorithm>

namespace eng {

void blendPose(Pose& into, const Pose& toward, float t, const BoneMask& mask) {
    t = clamp01(t);
    if (t <= 0.f) return;
    const std::size_t n = std::min(into.size(), toward.size());
    for (std::size_t b = 0; b < n; ++b) {
        // Bones past the end of a non-empty mask get 0 and stay as they are; t 0.5 with a mask of
        // 0.5 gives 0.25.
        const float w = mask.empty() ? t : t * (b < mask.size() ? clamp01(mask[b]) : 0.f);
        if (w <= 0.f) continue;
        if (w >= 1.f) {
            into[b] = toward[b];
            continue;
        }
        into[b].rotation = slerp(into[b].rotation, toward[b].rotation, w);
        into[b].offset = lerpUnclamped(into[b].offset, toward[b].offset, w);
    }
}

}  // namespace eng
