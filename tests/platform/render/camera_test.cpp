/*
 * Checks how the camera converts between the screen, the world and the matrix used for drawing.
 * Screen positions are measured on a 1280 by 720 area with y growing downward, and their z is the
 * distance in front of the camera. The fixture makes cameras in a test world; the tests compare
 * rays and points with values worked out by hand, and a parameterised test sends points to the
 * world and back. The last test covers the choice of the main camera.
 */
#include <gtest/gtest.h>

#include "platform/render/components.hpp"
#include "platform/scene/game_object.hpp"
#include "support/world.hpp"

namespace {

using namespace eng;

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
  protected:
    Camera& make(Vec3 pos, Vec3 euler, bool ortho = false) {
        GameObject& o = world.object("Cam", pos);
        o.transform().setEulerAngles(euler);
        Camera& c = o.addComponent<Camera>();
        c.orthographic = ortho;
        return c;
    }
    test::World world;
};

TEST_F(CameraTest, TheMiddleOfTheScreenLooksForwardAndUpIsUp) {
    Camera& c = make({0, 0, 0}, {0, 0, 0});
    ViewRay ray = c.screenPointToRay({640, 360, 0});
    expectNear(ray.direction, axis::forward);
    // The ray starts on the near plane, not at the camera itself.
    expectNear(ray.origin, {0, 0, c.nearClipPlane});
    // Screen y grows downward, as the pointer's does: the top edge looks up.
    EXPECT_GT(c.screenPointToRay({640, 0, 0}).direction.y, 0.4f);
    // With half the vertical view at 30 degrees, the right edge has a tangent of 0.577 x 16/9 =
    // 1.03, which makes the direction's x about 0.72.
    EXPECT_GT(c.screenPointToRay({1280, 360, 0}).direction.x, 0.5f);
    Vec3 right = c.worldToScreenPoint({1, 0, 10}), above = c.worldToScreenPoint({0, 1, 10});
    EXPECT_GT(right.x, 640.f);
    EXPECT_LT(above.y, 360.f);
    EXPECT_NEAR(right.z, 10.f, 1e-4f);
    // The vertical field of view spans the screen's height.
    Vec3 edge = c.worldToScreenPoint({0, std::tan(30.f * kDeg2Rad) * 10.f, 10});
    // A point tan(30 degrees) x 10 = 5.77 m up at a distance of 10 m lies exactly on the top edge,
    // y = 0.
    EXPECT_NEAR(edge.y, 0.f, 0.05f);
}

TEST_F(CameraTest, TurningTheObjectTurnsTheView) {
    Camera& c = make({1, 2, 3}, {0, 90, 0});  // yaw right: looks along +x
    expectNear(c.screenPointToRay({640, 360, 0}).direction, axis::right);
    Camera& down = make({0, 10, 0}, {90, 0, 0});  // pitch down
    expectNear(down.screenPointToRay({640, 360, 0}).direction, axis::down);
}

struct ScreenCase {
    Vec3 screen;
};
class CameraRoundTrip : public CameraTest,
                        public ::testing::WithParamInterface<std::tuple<bool, ScreenCase>> {};

TEST_P(CameraRoundTrip, ScreenToWorldAndBackAgreesWithTheDrawingMatrix) {
    auto [ortho, sc] = GetParam();
    Camera& c = make({3, 1.5f, -2}, {12, -30, 0}, ortho);
    // The pixel size differs from the 1280 by 720 of the screen points on purpose: those must not
    // depend on it. Both are 16:9, so the picture keeps its shape.
    c.setPixelSize({960, 540});
    Vec3 world = c.screenToWorldPoint(sc.screen);
    Vec3 back = c.worldToScreenPoint(world);
    expectNear(back, sc.screen, 0.02f);
    // The matrix the renderer draws with puts the point at the same place on screen.
    Vec4 clip = c.viewProjection() * Vec4(world, 1.f);
    Vec3 ndc = Vec3(clip) / clip.w;
    // Normalised coordinates run from -1 to 1 with y upward, so y is flipped on the way to the
    // screen: 1 becomes 0 and -1 becomes 720.
    EXPECT_NEAR((ndc.x + 1.f) * 0.5f * 1280.f, sc.screen.x, 0.05f);
    EXPECT_NEAR((1.f - ndc.y) * 0.5f * 720.f, sc.screen.y, 0.05f);
    // Depth falls within -1 to 1 just for points between the clip planes, so others are left out
    // of this check.
    if (sc.screen.z > c.nearClipPlane && sc.screen.z < c.farClipPlane) {
        EXPECT_GT(ndc.z, -1.f);
        EXPECT_LT(ndc.z, 1.f);
    }
    // The ray through the point passes through the world point.
    ViewRay ray = c.screenPointToRay(sc.screen);
    Vec3 toPoint = world - ray.origin;
    // The cross product of two unit vectors has the sine of their angle as its length, which is 0
    // when they are parallel.
    EXPECT_LT(glm::length(glm::cross(glm::normalize(toPoint), ray.direction)), 1e-3f);
}

// Two projections times four points make eight cases, with two opposite corners of the screen and
// a depth as small as 0.5 among them.
INSTANTIATE_TEST_SUITE_P(
    Points, CameraRoundTrip,
    ::testing::Combine(::testing::Bool(),
                       ::testing::Values(ScreenCase{{640, 360, 5}}, ScreenCase{{0, 0, 2}},
                                         ScreenCase{{1280, 720, 50}}, ScreenCase{{100, 600, 0.5f}})));

TEST_F(CameraTest, OrthographicRaysAreParallelAndCoverTheSize) {
    Camera& c = make({0, 0, -10}, {0, 0, 0}, true);
    c.orthographicSize = 5;
    c.setPixelSize({1280, 720});
    expectNear(c.screenPointToRay({0, 0, 0}).direction, axis::forward);
    // The size is half the visible height: 5 up and 5 x 16/9 = 8.89 sideways. Depth 10 from a
    // camera at z = -10 lands on z = 0.
    expectNear(c.screenToWorldPoint({0, 0, 10}), {-5.f * 16.f / 9.f, 5.f, 0.f});
    expectNear(c.screenToWorldPoint({1280, 720, 10}), {5.f * 16.f / 9.f, -5.f, 0.f});
}

TEST_F(CameraTest, MainIsTheTaggedCameraElseTheLowestDepth) {
    EXPECT_EQ(Camera::main(world.scene()), nullptr);
    Camera& a = make({}, {});
    a.depth = 5;
    Camera& b = make({}, {});
    b.depth = -1;
    // Each change from here on removes or outdoes the current winner: the tag beats depth -1 even
    // at depth 10, and a disabled camera or an inactive object drops out.
    EXPECT_EQ(Camera::main(world.scene()), &b);
    Camera& tagged = make({}, {});
    tagged.depth = 10;
    tagged.gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(world.scene()), &tagged);
    tagged.setEnabled(false);
    EXPECT_EQ(Camera::main(world.scene()), &b);
    b.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(world.scene()), &a);
}

}  // namespace
