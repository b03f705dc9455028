#include "platform/framework/camera.hpp"

#include <gtest/gtest.h>

#include "platform/framework/input.hpp"
#include "platform/input/input.hpp"
#include "player_fixture.hpp"

using namespace eng;
using namespace fwtest;

namespace {

class CameraTest : public ::testing::Test {
  protected:
    test::World world;
    PlayerRig p;
    void SetUp() override {
        box(world, "Floor", {0, -0.5f, 0}, {400, 1, 400});
        p = makePlayer(world, {0, 0.05f, 0}, /*withCamera=*/true);
        world.steps(2);
    }
};

TEST_F(CameraTest, PitchIsClampedToItsLimits) {
    struct Case {
        float pitchIn, expected;
    };
    const Case cases[] = {{30, 30}, {120, 85}, {-120, -85}, {350, -10}, {275, -85}};
    for (const auto& c : cases) {
        p.events->Rotation.set({c.pitchIn, 0});
        EXPECT_FLOAT_EQ(p.events->Rotation.get().x, c.expected) << c.pitchIn;
    }
    // The limits are writable and take effect at once.
    p.camera->PitchLimit = {-10, 10};
    world.frames(1);
    EXPECT_FLOAT_EQ(p.events->Rotation.get().x, -10);
}

TEST_F(CameraTest, YawLimitIsMeasuredFromTheInitialYaw) {
    p.camera->YawLimit = {-30, 30};
    p.camera->setRotation({0, 100}, false, /*resetInitial=*/true);
    EXPECT_FLOAT_EQ(p.camera->initialYaw(), 100);
    p.events->Rotation.set({0, 150});
    EXPECT_FLOAT_EQ(p.events->Rotation.get().y, 130);
    p.events->Rotation.set({0, 60});
    EXPECT_FLOAT_EQ(p.events->Rotation.get().y, 70);
    // A full circle of range does not limit.
    p.camera->YawLimit = {-360, 360};
    p.events->Rotation.set({0, -170});
    EXPECT_FLOAT_EQ(p.events->Rotation.get().y, -170);
}

TEST_F(CameraTest, LookInputTurnsTheViewAndThePlayerFollowsTheYaw) {
    p.root->addComponent<FPInput>();
    auto& input = world.engine().service<Input>();
    input.scripted().look({2, 1});
    world.frames(1);
    const Vec2 r = p.events->Rotation.get();
    EXPECT_NEAR(r.y, 2 * p.camera->MouseSensitivity.x, 1e-4f);
    EXPECT_NEAR(r.x, -1 * p.camera->MouseSensitivity.y, 1e-4f);  // mouse up looks up
    EXPECT_NEAR(deltaAngle(0, p.root->transform().eulerAngles().y), r.y, 1e-3f);
    // Gameplay input off: the look stops.
    p.events->InputAllowGameplay.set(false);
    input.scripted().look({2, 1});
    world.frames(1);
    EXPECT_NEAR(p.events->Rotation.get().y, r.y, 1e-4f);
}

TEST_F(CameraTest, RollSpringSwingsAndSettles) {
    p.camera->addRollForce(4);
    float peak = 0;
    for (int i = 0; i < 20; ++i) {
        world.steps(1);
        peak = std::max(peak, p.camera->roll());
    }
    EXPECT_GT(peak, 4.f);
    world.steps(150);
    EXPECT_NEAR(p.camera->roll(), 0.f, 0.05f);
    p.events->HeadImpact.send(0.2f);  // a hit shakes the camera the same way
    world.steps(2);
    EXPECT_GT(std::fabs(p.camera->roll()), 1.f);
    p.camera->setRotation({0, 0}, /*stopSprings=*/true, false);
    EXPECT_EQ(p.camera->roll(), 0.f);
}

TEST_F(CameraTest, HeadBobStepsFollowTheDistanceWalked) {
    int steps = 0;
    p.camera->BobStepCallback.add({}, [&] { ++steps; });
    world.steps(50);
    EXPECT_EQ(steps, 0);  // standing still
    p.events->InputMoveVector.set({0, 1});
    world.steps(50);  // get up to speed
    steps = 0;
    world.steps(100);  // 2 s at 6.35 m/s, a footfall every 1.8 m
    EXPECT_NEAR(steps, 7, 1);
    // In the air no footfalls, unless the ground contact rule is off.
    p.events->Jump.tryStart();
    world.steps(1);
    steps = 0;
    world.steps(15);
    EXPECT_EQ(steps, 0);
}

TEST_F(CameraTest, ThirdPersonSitsBehindTheEye) {
    world.frames(1);
    const Vec3 eye = p.camera->transform().localPosition();
    p.events->IsFirstPerson.set(false);
    world.frames(1);
    const Vec3 third = p.camera->transform().localPosition();
    EXPECT_NEAR(third.z - eye.z, p.camera->ThirdPersonOffset.z, 1e-3f);
    EXPECT_FALSE(p.events->IsFirstPerson.get());
}

}  // namespace

// Comfort: at 0 the camera does not move for the motion at all; at 1 it moves as tuned.
TEST_F(CameraTest, ComfortAmountsTakeEachMotionToNothing) {
    p.camera->RollAmount = 0.f;
    p.camera->addRollForce(4);  // a wall run's tilt
    p.camera->ShakeAmount = 0.f;
    p.events->HeadImpact.send(0.2f);
    for (int i = 0; i < 40; ++i) {
        world.steps(1);
        EXPECT_EQ(p.camera->roll(), 0.f);
    }
    // Shake back on: a head impact rolls the camera again.
    p.camera->ShakeAmount = 1.f;
    p.events->HeadImpact.send(0.2f);
    world.steps(3);
    EXPECT_GT(std::fabs(p.camera->roll()), 0.5f);
}
