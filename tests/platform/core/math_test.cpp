/*
 * Pins down the conventions of the math functions: which way positive rotations turn, the order of
 * euler angles, the range they read back in, and how interpolation, rounding and equality behave
 * at their limits. Vectors are compared by component within a tolerance. Rotations read back from
 * angles are compared as rotations, since different angles can describe the same one. Hex colours
 * come last.
 */
#include <gtest/gtest.h>

#include "platform/core/math.hpp"

using namespace eng;

namespace {

// Uses EXPECT rather than ASSERT, so one failure reports every axis that is off.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Rotation, FollowsTheWorldConventions) {
    struct Case {
        const char* what;
        Quat rotation;
        Vec3 input, expected;
    };
    // In the combined case, pitch 30 tips forward (0, 0, 1) to (0, -0.5, 0.866), and yaw 90 then
    // swings the z part onto +x, giving (0.866, -0.5, 0). With yaw first, forward would already
    // lie on the pitch axis and end at (1, 0, 0). In the last case u is perpendicular to d, so up
    // can match it exactly.
    const Case cases[] = {
        {"positive yaw turns forward toward right", angleAxis(90, axis::up), axis::forward, axis::right},
        {"positive roll turns +x toward +y", angleAxis(90, axis::forward), axis::right, axis::up},
        {"positive pitch turns forward toward down", angleAxis(90, axis::right), axis::forward, axis::down},
        {"euler yaw 90", euler(0, 90, 0), axis::forward, axis::right},
        {"euler pitch 30 then yaw 90 applies yaw last", euler(30, 90, 0), axis::forward,
         Vec3(std::cos(30 * kDeg2Rad), -std::sin(30 * kDeg2Rad), 0)},
        {"look rotation points forward along d", lookRotation({1, 0, 1}), axis::forward,
         normalized(Vec3(1, 0, 1))},
        {"look rotation keeps up as close to u as possible", lookRotation({0, 0, 1}, {1, 1, 0}), axis::up,
         normalized(Vec3(1, 1, 0))},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(c.rotation * c.input, c.expected);
    }
}

TEST(Rotation, EulerAnglesReadBackInZeroTo360) {
    // Pitch stays clear of 90 degrees, where yaw and roll turn about the same axis and cannot be
    // told apart when read back.
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 270, 5}, {-10, -90, 0}, {80, 179, 359}};
    for (Vec3 in : cases) {
        SCOPED_TRACE(testing::Message() << in.x << " " << in.y << " " << in.z);
        Vec3 out = eulerAngles(euler(in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(out[i], 0.f);
            EXPECT_LT(out[i], 360.f);
        }
        EXPECT_TRUE(sameRotation(euler(out), euler(in)));
        // Adding 360 first brings negative input into range: -90 becomes 270, while 350 becomes
        // 710 and wraps to 350 again.
        Vec3 wrapped{std::fmod(in.x + 360.f, 360.f), std::fmod(in.y + 360.f, 360.f),
                     std::fmod(in.z + 360.f, 360.f)};
        expectNear(out, wrapped, 1e-2f);
    }
}

TEST(Interpolation, ClampsAndSlerpsPositionsAlongTheArc) {
    EXPECT_FLOAT_EQ(lerp(0.f, 10.f, 1.5f), 10.f);
    EXPECT_FLOAT_EQ(lerp(0.f, 10.f, -1.f), 0.f);
    EXPECT_FLOAT_EQ(lerpUnclamped(0.f, 10.f, 1.5f), 15.f);
    expectNear(lerp(Vec3(0), Vec3(2, 4, 6), 0.5f), {1, 2, 3});
    // Position slerp: direction turns along the shortest arc, length goes linearly.
    Vec3 half = slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f);
    // Lengths 2 and 4 meet at 3. A plain lerp would give (1, 0, 2), whose length is only about
    // 2.24.
    EXPECT_NEAR(magnitude(half), 3.f, 1e-4f);
    expectNear(normalized(half), normalized(Vec3(1, 0, 1)));
    expectNear(slerp(Vec3(1, 0, 0), Vec3(0, 1, 0), 2.f), {0, 1, 0});  // factor clamped
    Quat a = angleAxis(0, axis::up), b = angleAxis(90, axis::up);
    EXPECT_NEAR(angle(slerp(a, b, 0.5f), a), 45.f, 1e-3f);
    EXPECT_TRUE(sameRotation(slerp(a, b, 3.f), b));
}

TEST(VectorEquality, UsesSquaredDistanceThresholds) {
    // Floats near 3 are about 2.4e-7 apart, so the small offsets survive the addition.
    EXPECT_TRUE(sameVector(Vec3(1, 2, 3), Vec3(1, 2, 3 + 5e-6f)));   // 2.5e-11 < 1e-10
    EXPECT_FALSE(sameVector(Vec3(1, 2, 3), Vec3(1, 2, 3 + 2e-5f)));  // 4e-10
    EXPECT_TRUE(nearlyEqual(Vec2(1, 1), Vec2(1.002f, 1)));           // 4e-6 < 1e-5
    EXPECT_FALSE(nearlyEqual(Vec2(1, 1), Vec2(1.004f, 1)));          // 1.6e-5
}

TEST(Rounding, HalfToEven) {
    struct Case {
        float in, out;
    };
    // Rounding halves up would give 3 for 2.5 and 13 for 12.5; 2.4 and 2.6 show that other
    // fractions go to the nearest number.
    const Case cases[] = {{0.5f, 0},   {1.5f, 2}, {2.5f, 2}, {3.5f, 4},
                          {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {12.5f, 12}};
    for (auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(Angles, DeltaAndRepeat) {
    // Takes the short way through 0, so 350 to 10 is +20 and not -340.
    EXPECT_FLOAT_EQ(deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(repeat(-30, 360), 330);
    // The third argument decides the sign: forward to right about up is positive, just like yaw.
    EXPECT_NEAR(signedAngle(axis::forward, axis::right, axis::up), 90, 1e-3f);
    EXPECT_NEAR(angle(axis::forward, axis::back), 180, 1e-3f);
}

TEST(Colors, HexTextReadsAsAColourAndAnythingElseIsRefused) {
    Color c;
    ASSERT_TRUE(colorFromHex("#ff8000", c));
    EXPECT_EQ(c, Color(1.f, 128.f / 255.f, 0.f, 1.f));
    ASSERT_TRUE(colorFromHex("#00Ff0080", c));
    EXPECT_EQ(c, Color(0.f, 1.f, 0.f, 128.f / 255.f));
    // Covers a missing hash, five and seven digits, letters outside the hex range and a space
    // among the digits.
    for (const char* bad : {"", "ff8000", "#ff800", "#ff8000f", "#gg8000", "#ff 000", "red"})
        EXPECT_FALSE(colorFromHex(bad, c)) << bad;
}
