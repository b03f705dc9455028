#pragma once

#include <optional>

#include "platform/core/math.hpp"

namespace eng {

// First contact of an upright capsule moving against a box, in the box's own frame: the box is
// axis-aligned about the origin (half extents `half`), the capsule's axis is the box's y axis.
// The capsule is the segment of half length `halfSegment` about its centre, grown by `radius`
// (a sphere when halfSegment is 0). Exact, unlike an iterative convex cast: the capsule's centre
// is traced as a ray against the box grown by the segment along y and rounded by the radius.
struct CapsuleBoxHit {
    float fraction = 0.f;  // of `motion`; 0 when touching or overlapping at the start
    Vec3 normal{0.f};      // out of the box, toward the capsule
    Vec3 point{0.f};       // on the box's surface
};
std::optional<CapsuleBoxHit> sweepCapsuleBox(Vec3 start, Vec3 motion, float halfSegment, float radius,
                                             Vec3 half);

}  // namespace eng
