// The exact sweep of an upright capsule (or sphere) against a box: faces, edges, corners, caps,
// a start already touching, and a brute-force march over many random sweeps.

#include "platform/physics/capsule_box_sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace eng;

namespace {

TEST(CapsuleBoxSweep, FacesEdgesCornersAndCaps) {
    struct Case {
        const char* name;
        Vec3 start, motion;
        float halfSegment, radius;
        bool hits;
        float fraction;
        Vec3 normal, point;
    };
    const Vec3 unit(1.f);
    const Case cases[] = {
        {"face", {-3, 0, 0}, {5, 0, 0}, 0, 0.5f, true, 0.3f, {-1, 0, 0}, {-1, 0, 0}},
        // Passing the vertical edge at (-1, 1) 1.3 out: met where (x + 1)^2 + 0.3^2 = 0.5^2.
        {"edge", {-3, 0, 1.3f}, {5, 0, 0}, 0, 0.5f, true, 0.32f, {-0.8f, 0, 0.6f}, {-1, 0, 1}},
        {"corner",
         {-3, 1.3f, 1.3f},
         {5, 0, 0},
         0,
         0.5f,
         true,
         (3 - 1 - std::sqrt(0.25f - 0.18f)) / 5,
         normalized(Vec3(-std::sqrt(0.25f - 0.18f), 0.3f, 0.3f)),
         {-1, 1, 1}},
        {"past the corner", {-3, 1.4f, 1.4f}, {5, 0, 0}, 0, 0.5f, false, 0, {}, {}},
        // A capsule falling onto the top: its bottom (centre - 0.5 - 0.4) meets y = 1.
        {"capsule onto the top", {0, 3, 0}, {0, -3, 0}, 0.5f, 0.4f, true, 1.1f / 3, {0, 1, 0}, {0, 1, 0}},
        // Its side against a face, the segment overlapping the box's height.
        {"capsule side", {-3, 1.2f, 0}, {4, 0, 0}, 0.5f, 0.4f, true, 1.6f / 4, {-1, 0, 0}, {-1, 1, 0}},
        {"moving away", {-1.2f, 0, 0}, {-2, 0, 0}, 0, 0.1f, false, 0, {}, {}},
        {"touching at the start", {-1.3f, 0, 0}, {-2, 0, 0}, 0, 0.5f, true, 0, {-1, 0, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = sweepCapsuleBox(c.start, c.motion, c.halfSegment, c.radius, unit);
        ASSERT_EQ(bool(hit), c.hits);
        if (!hit) continue;
        EXPECT_NEAR(hit->fraction, c.fraction, 1e-4f);
        EXPECT_NEAR(distance(hit->normal, c.normal), 0.f, 1e-3f);
        EXPECT_NEAR(distance(hit->point, c.point), 0.f, 1e-3f);
    }
}

// Distance from the capsule's centre-line to the box, as the sweep must see it.
float gap(Vec3 centre, float halfSegment, Vec3 half) {
    const Vec3 e(half.x, half.y + halfSegment, half.z);
    const Vec3 q(std::clamp(centre.x, -e.x, e.x), std::clamp(centre.y, -e.y, e.y),
                 std::clamp(centre.z, -e.z, e.z));
    return distance(centre, q);
}

TEST(CapsuleBoxSweep, MatchesABruteForceMarch) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-4.f, 4.f), size(0.1f, 2.f), unit(0.f, 1.f);
    int hits = 0;
    for (int i = 0; i < 2000; ++i) {
        const Vec3 half(size(rng), size(rng), size(rng));
        const float radius = 0.05f + unit(rng), halfSegment = unit(rng) < 0.5f ? 0.f : unit(rng);
        const Vec3 start(pos(rng), pos(rng), pos(rng));
        if (gap(start, halfSegment, half) <= radius) continue;
        const Vec3 motion = Vec3(pos(rng), pos(rng), pos(rng)) * 1.5f;
        constexpr int kSteps = 4000;
        int first = -1;
        for (int s = 0; s <= kSteps && first < 0; ++s)
            if (gap(start + motion * (float(s) / kSteps), halfSegment, half) <= radius) first = s;
        const auto hit = sweepCapsuleBox(start, motion, halfSegment, radius, half);
        SCOPED_TRACE(i);
        ASSERT_EQ(bool(hit), first >= 0);
        if (!hit) continue;
        ++hits;
        EXPECT_NEAR(hit->fraction, float(first) / kSteps, 1.5f / kSteps);
        const Vec3 centre = start + motion * hit->fraction;
        EXPECT_NEAR(gap(centre, halfSegment, half), radius, 1e-3f);
        EXPECT_NEAR(magnitude(hit->normal), 1.f, 1e-4f);
        EXPECT_LT(dot(hit->normal, motion), 0.f);
    }
    EXPECT_GT(hits, 100);
}

}  // namespace
