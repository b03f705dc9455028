#include "platform/render/blob_shadow.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace eng;

const GroundBelow kFloor{.found = true, .point = {0, 0, 0}, .normal = {0, 1, 0}};
const Vec2 kFigure{0.4f, 1.8f};

Vec3 centreOf(const BlobShadow& b) {
    return Vec3(b.model[3]);
}
float lengthOf(const BlobShadow& b) {
    return glm::length(Vec3(b.model[2]));
}

void expectNear(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

TEST(BlobShadow, LiesWhereTheSunThrowsTheFigureFromItsFeetToItsHeadsShadow) {
    const Vec3 feet{2, 0, 3};
    struct Case {
        const char* what;
        Vec3 sun;
        Vec3 centre;   // on the ground, before the lift
        float length;  // of the straight middle, metres
    };
    for (const Case c : {
             Case{"sun overhead: a round patch under the feet", {0, -1, 0}, feet, 0.f},
             Case{"sun at 45 degrees, travelling +z: a figure's height long",
                  {0, -1, 1},
                  feet + Vec3(0, 0, 0.9f),
                  1.8f},
             Case{"travelling -x", {-1, -1, 0}, feet + Vec3(-0.9f, 0, 0), 1.8f},
             // tan(80 degrees) x 1.8 m is 10.2 m: a low sun's patch stops at three heights.
             Case{"a low sun",
                  {0, -std::sin(glm::radians(10.f)), std::cos(glm::radians(10.f))},
                  feet + Vec3(0, 0, 2.7f),
                  5.4f},
         }) {
        const auto b = blobShadowOf(feet, kFigure, kFloor, c.sun);
        ASSERT_TRUE(b) << c.what;
        expectNear(centreOf(*b), c.centre + Vec3(0, kBlobLift, 0), c.what);
        // Round ends of half the figure's width past both ends of the middle.
        EXPECT_NEAR(lengthOf(*b), c.length + kFigure.x, 1e-3f) << c.what;
        EXPECT_NEAR(glm::length(Vec3(b->model[0])), kFigure.x, 1e-4f) << c.what;
        EXPECT_NEAR(b->coreLength, c.length / (0.5f * kFigure.x), 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(b->strength, 1.f) << c.what;
    }
}

TEST(BlobShadow, AFigureOffTheGroundThrowsItFartherAndFadesUntilItIsGone) {
    const Vec3 sun{0, -1, 1};
    // 1.5 m up, under a 45 degree sun: the feet's shadow is 1.5 m farther, half as dark.
    const auto up = blobShadowOf({0, 1.5f, 0}, kFigure, kFloor, sun);
    ASSERT_TRUE(up);
    expectNear(centreOf(*up), Vec3(0, kBlobLift, 1.5f + 0.9f), "1.5 m up");
    EXPECT_NEAR(up->strength, 1.f - 1.5f / kBlobFadeHeight, 1e-4f);
    // Feet a little into the ground (a step) count as on it.
    const auto sunk = blobShadowOf({0, -0.05f, 0}, kFigure, kFloor, sun);
    ASSERT_TRUE(sunk);
    EXPECT_FLOAT_EQ(sunk->strength, 1.f);
    EXPECT_FALSE(blobShadowOf({0, kBlobFadeHeight, 0}, kFigure, kFloor, sun)) << "faded out";
}

TEST(BlobShadow, NoneWithoutGroundASunThatDoesNotReachItOrNoFigure) {
    GroundBelow none = kFloor;
    none.found = false;
    EXPECT_FALSE(blobShadowOf({}, kFigure, none, {0, -1, 0}));
    EXPECT_FALSE(blobShadowOf({}, kFigure, kFloor, {0, 1, 0})) << "sun below the ground";
    EXPECT_FALSE(blobShadowOf({}, kFigure, kFloor, {0, -0.01f, 1})) << "sun grazing the ground";
    EXPECT_FALSE(blobShadowOf({}, {0, 0}, kFloor, {0, -1, 0})) << "no figure";
}

TEST(BlobShadow, OnASlopeItLiesInTheSlopeFacingOutOfIt) {
    const Vec3 n = glm::normalize(Vec3(0, 1, -1));  // rising toward +z
    const GroundBelow slope{.found = true, .point = {0, 0, 0}, .normal = n};
    const auto b = blobShadowOf({0, 0, 0}, kFigure, slope, {0, -1, 0});
    ASSERT_TRUE(b);
    expectNear(Vec3(b->model[1]), n, "faces out of the slope");
    EXPECT_NEAR(glm::dot(centreOf(*b), n), kBlobLift, 1e-4f);
    EXPECT_NEAR(glm::dot(Vec3(b->model[2]), n), 0.f, 1e-4f) << "along the slope";
    EXPECT_NEAR(glm::dot(Vec3(b->model[0]), n), 0.f, 1e-4f) << "across the slope";
}

}  // namespace
