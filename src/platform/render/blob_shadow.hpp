#pragma once

// A far figure's shadow as one soft patch on the ground: where the sun throws the figure, from
// its feet to its head's shadow, as wide as the figure, fading as the figure rises off the
// ground. At the distances it is used the shadow map's figure is a few soft texels, which the
// patch matches for two triangles instead of every part drawn again from the sun.

#include <optional>

#include "platform/core/math.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"

namespace eng {

struct BlobShadow {
    // The unit plane (1x1 in x-z, facing +y) onto the patch: x across it, y the ground's normal,
    // z along the sun's throw.
    Mat4 model{1.f};
    float strength = 0.f;    // 0..1: how dark, less the higher the figure is
    float coreLength = 0.f;  // the straight middle between the round ends, in half widths
};

// Height above the ground, metres, at which a figure's patch has faded out.
inline constexpr float kBlobFadeHeight = 3.f;
// A low sun throws a long shadow; the patch stops at this many figure heights.
inline constexpr float kBlobLongestThrow = 3.f;
// How far off the ground the patch is drawn, metres, so the ground does not show through it.
inline constexpr float kBlobLift = 0.02f;

// `feet`: where the figure stands (world); `figure`: its width and height, metres;
// `sunDirection`: where the light travels. None when no ground was found, the figure is too
// high above it, or the sun does not reach that ground.
std::optional<BlobShadow> blobShadowOf(Vec3 feet, Vec2 figure, const GroundBelow& ground, Vec3 sunDirection);

}  // namespace eng
