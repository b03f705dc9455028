#include "platform/render/blob_shadow.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

std::optional<BlobShadow> blobShadowOf(Vec3 feet, Vec2 figure, const GroundBelow& ground, Vec3 sun) {
    if (!ground.found || !(figure.x > 0.f) || !(figure.y > 0.f)) return std::nullopt;
    const Vec3 n = sqrMagnitude(ground.normal) > 1e-8f ? glm::normalize(ground.normal) : axis::up;
    sun = sqrMagnitude(sun) > 1e-8f ? glm::normalize(sun) : axis::down;
    const float height = std::max(glm::dot(feet - ground.point, n), 0.f);
    const float strength = 1.f - height / kBlobFadeHeight;
    if (!(strength > 0.f)) return std::nullopt;
    // The cosine of the sun's angle from the ground's normal: a sun grazing the ground (or
    // under it) throws no shadow on it worth drawing.
    const float toward = -glm::dot(sun, n);
    if (toward < 0.05f) return std::nullopt;
    auto onGround = [&](Vec3 p) { return p + sun * (glm::dot(p - ground.point, n) / toward); };
    const Vec3 foot = onGround(feet);
    const Vec3 head = onGround(feet + axis::up * figure.y);
    Vec3 along = head - foot;
    along -= n * glm::dot(along, n);
    float length = glm::length(along);
    Vec3 dir;
    if (length > 1e-4f) {
        dir = along / length;
    } else {
        // The sun straight above: a round patch, any way round.
        dir = glm::normalize(glm::cross(std::abs(n.x) < 0.9f ? axis::right : axis::forward, n));
        length = 0.f;
    }
    length = std::min(length, kBlobLongestThrow * figure.y);
    const Vec3 across = glm::cross(n, dir);
    BlobShadow b;
    b.model[0] = Vec4(across * figure.x, 0.f);
    b.model[1] = Vec4(n, 0.f);
    b.model[2] = Vec4(dir * (length + figure.x), 0.f);
    b.model[3] = Vec4(foot + dir * (0.5f * length) + n * kBlobLift, 1.f);
    b.strength = strength;
    b.coreLength = length / (0.5f * figure.x);
    return b;
}

}  // namespace eng
