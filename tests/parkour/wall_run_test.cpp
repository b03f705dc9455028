// Wall run: detection, the per-step update, the camera roll, the line-up and the texture.

#include <gtest/gtest.h>

#include "parkour_fixture.hpp"
#include "platform/framework/footstep_manager.hpp"
#include "platform/render/components.hpp"

using namespace eng;
using namespace pktest;

namespace {

class WallRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wall = &box(world, "Wall", {50, 50, 50}, {1, 1, 1});
        tagged = &box(world, "TaggedWall", {60, 50, 50}, {1, 1, 1}, "WallRun");
        r = makeRig(world, {0, 50, 0});
        world.frames(1);
        world.engine().runSeconds(1.5);  // past the start-up block
        airborneAtSpeed();
    }
    void airborneAtSpeed() { setMotion(r, false, {0, 0, 10}); }
    test::World world;
    BoxCollider* wall = nullptr;
    BoxCollider* tagged = nullptr;
    Rig r;
};

TEST_F(WallRunTest, DetectionByWallSide) {
    struct Case {
        const char* name;
        Vec3 normal;
        bool inFront, onRight, starts;
        Vec3 look, dismount;
    };
    const float c15 = std::cos(15.f * kDeg2Rad), s15 = std::sin(15.f * kDeg2Rad);
    const float c89 = std::cos(89.f * kDeg2Rad), s89 = std::sin(89.f * kDeg2Rad);
    // Facing +z. A wall on the left faces +x; on the right it faces -x; ahead it faces -z.
    const Case cases[] = {
        {"ahead", {0, 0, -1}, true, false, true, {0, 0, -1}, {0, 0, -1}},
        {"left", {1, 0, 0}, false, false, true, {c89, 0, s89}, {c15, 0, s15}},
        {"right", {-1, 0, 0}, false, true, true, {-c89, 0, s89}, {-c15, 0, s15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::World w;
        auto& wallBox = box(w, "Wall", {50, 50, 50}, {1, 1, 1});
        Rig rig = makeRig(w, {0, 50, 0});
        w.frames(1);
        w.engine().runSeconds(1.5);
        setMotion(rig, false, {0, 0, 10});
        rig.parkour->wallRun().onContact(hitOn(&wallBox, c.normal, {1, 51, 2}));
        EXPECT_EQ(rig.parkour->wallRun().m_IsWallInFront, c.inFront);
        EXPECT_EQ(rig.parkour->wallRun().m_IsWallOnRight, c.onRight);
        EXPECT_EQ(rig.events->WallRun.active(), c.starts);
        EXPECT_TRUE(nearlyEqual(rig.parkour->wallRun().m_WallRunLookDirection, c.look))
            << rig.parkour->wallRun().m_WallRunLookDirection.x;
        EXPECT_TRUE(nearlyEqual(rig.parkour->wallRun().m_WallRunDismountDirection, c.dismount));
        EXPECT_TRUE(sameVector(rig.parkour->wallRun().m_WallRunHitNormal, c.normal));
        EXPECT_TRUE(sameVector(rig.parkour->wallRun().m_WallRunHitPoint, {1, 51, 2}));
    }
}

TEST_F(WallRunTest, SlopesAndOverhangsOnlyClearTheRunnableFlag) {
    auto& p = *r.parkour;
    for (Vec3 n : {normalized(Vec3(1, 0.21f, 0)), normalized(Vec3(1, -0.21f, 0)), Vec3(0, 1, 0)}) {
        p.wallRun().m_WallRunable = true;
        p.wallRun().m_WallRunHitNormal = {0, 0, -1};
        p.wallRun().m_WallRunLookDirection = {0, 0, 7};
        p.wallRun().onContact(hitOn(wall, n));
        EXPECT_FALSE(p.wallRun().m_WallRunable);
        EXPECT_TRUE(sameVector(p.wallRun().m_WallRunHitNormal, {0, 0, -1}));
        EXPECT_TRUE(sameVector(p.wallRun().m_WallRunLookDirection, {0, 0, 7}));
        EXPECT_FALSE(r.events->WallRun.active());
    }
    // A normal whose y is exactly 0.2 is still a wall.
    p.wallRun().onContact(hitOn(wall, Vec3(0.979795897f, 0.2f, 0)));
    EXPECT_TRUE(p.wallRun().m_WallRunable);
}

TEST_F(WallRunTest, RightAngleContactKeepsThePreviousDirections) {
    auto& p = *r.parkour;
    p.wallRun().m_WallRunLookDirection = {3, 0, 0};
    p.wallRun().m_WallRunDismountDirection = {0, 0, 3};
    p.wallRun().m_IsWallOnRight = true;
    // Facing +z, a normal along +z: r = 0 and f = 1 (not ahead).
    p.wallRun().onContact(hitOn(wall, {0, 0, 1}));
    EXPECT_FALSE(p.wallRun().m_IsWallInFront);
    EXPECT_TRUE(p.wallRun().m_IsWallOnRight);
    EXPECT_TRUE(sameVector(p.wallRun().m_WallRunLookDirection, {3, 0, 0}));
    EXPECT_TRUE(sameVector(p.wallRun().m_WallRunDismountDirection, {0, 0, 3}));
    EXPECT_TRUE(p.wallRun().m_WallRunable);
}

TEST_F(WallRunTest, TagRuleAppliesToSideWallsOnly) {
    struct Case {
        const char* name;
        std::string ignoreTag;
        bool taggedWall;
        Vec3 normal;
        bool runnable;
    };
    const Case cases[] = {
        {"no rule, side wall", "", false, {1, 0, 0}, true},
        {"rule, untagged side wall", "Anything", false, {1, 0, 0}, false},
        {"rule, tagged side wall", "Anything", true, {1, 0, 0}, true},
        {"rule, untagged wall ahead", "Anything", false, {0, 0, -1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.parkour->IgnoreWallRunTag = c.ignoreTag;
        r.parkour->wallRun().m_WallRunHitNormal = Vec3(0.f);
        r.parkour->wallRun().onContact(hitOn(c.taggedWall ? tagged : wall, c.normal));
        EXPECT_EQ(r.parkour->wallRun().m_WallRunable, c.runnable);
        r.events->WallRun.stop();
        r.parkour->wallRun().m_CanWallRunAgain = 0;
    }
}

TEST_F(WallRunTest, SameWallPlanePostponesAndALandingForgetsIt) {
    auto& p = *r.parkour;
    p.wallRun().onContact(hitOn(wall, {1, 0, 0}));
    ASSERT_TRUE(r.events->WallRun.active());
    r.events->WallRun.stop();
    const double first = p.wallRun().m_CanWallRunAgain;
    world.steps(10);
    airborneAtSpeed();
    p.wallRun().onContact(hitOn(wall, {1, 0, 0}));
    EXPECT_GT(p.wallRun().m_CanWallRunAgain, first);
    EXPECT_NEAR(p.wallRun().m_CanWallRunAgain, world.engine().time().time() + p.WallRunAgainTimeout, 1e-6);
    // Ground contact is no wall contact: nothing happens while grounded.
    setMotion(r, true);
    const double before = p.wallRun().m_CanWallRunAgain;
    p.wallRun().onContact(hitOn(wall, {1, 0, 0}));
    EXPECT_EQ(p.wallRun().m_CanWallRunAgain, before);
    // After a landing the same wall can be run on again.
    r.events->FallImpact.send(0.1f);
    airborneAtSpeed();
    p.wallRun().onContact(hitOn(wall, {1, 0, 0}));
    EXPECT_TRUE(r.events->WallRun.active());
}

TEST_F(WallRunTest, NoColliderEndsTheCheckWithoutChange) {
    auto& p = *r.parkour;
    p.wallRun().m_WallRunHitNormal = {1, 0, 0};
    p.wallRun().m_WallRunable = false;
    p.wallRun().onContact(hitOn(nullptr, Vec3(0.f)));
    EXPECT_TRUE(sameVector(p.wallRun().m_WallRunHitNormal, {1, 0, 0}));
    EXPECT_FALSE(p.wallRun().m_WallRunable);
}

// A player running along a wall on its right: the wall's face is at x = 0.45.
class WallRunUpdate : public ::testing::Test {
  protected:
    void start(const std::function<void(ac_FPParkour&)>& configure = {}) {
        box(world, "Wall", {1, 50, 0}, {1.1f, 20, 60});
        r = makeRig(world, {0, 50, 0}, Variant::Base, configure);
        world.frames(1);
        world.engine().runSeconds(1.5);
        r.motor->restoreState(MotorState{.position = {0, 50, 0}});
        r.root->transform().setPosition({0, 50, 0});
        setMotion(r, false, {0, 0, 10});
        // A contact low on the wall, so the tracking ray from the chest reaches it.
        r.parkour->wallRun().onContact(hitOn(wallCollider(), {-1, 0, 0}, {0.45f, 50.3f, 0}));
        ASSERT_TRUE(r.events->WallRun.active());
    }
    Collider* wallCollider() { return world.scene().find("Wall")->getComponent<BoxCollider>(); }
    test::World world;
    Rig r;
};

TEST_F(WallRunUpdate, EndsByTimeWithTheDismountPush) {
    start([](ac_FPParkour& p) { p.WallRunDuration = 0.5f; });
    auto& p = *r.parkour;
    int steps = 0;
    Vec3 push(0.f);
    while (r.events->WallRun.active() && steps < 100) {
        world.steps(1);
        ++steps;
        push = r.motor->saveState().externalForce;
    }
    // 25 steps of 0.02 s count 0.5 s; the next one ends it.
    EXPECT_NEAR(steps, 26, 1);
    EXPECT_FALSE(p.wallRun().m_IsWallRunning);
    EXPECT_EQ(p.wallRun().m_WallRunTimer, 0.f);
    // The push is given after the motor's step in this order, so it is still whole.
    EXPECT_LT(push.x, 0.f);  // away from the wall on the right
    EXPECT_NEAR(magnitude(push), p.WallRunDismountForce, 0.02f);
    EXPECT_GE(p.wallRun().m_CanWallRunAgain, world.engine().time().time() + p.WallRunAgainTimeout - 1e-6);
}

TEST_F(WallRunUpdate, InfiniteRunsEndOnlyWhenTheWallIsGone) {
    start([](ac_FPParkour& p) { p.WallRunInfinite = true; });
    auto& p = *r.parkour;
    for (int i = 0; i < 300; ++i)
        p.wallRun().hold();
    EXPECT_TRUE(r.events->WallRun.active());
    EXPECT_GT(p.wallRun().m_WallRunTimer, 5.f);
    EXPECT_FLOAT_EQ(r.motor->gravityModifier(), p.WallRunGravity);
    EXPECT_EQ(p.WallRunObject(), &world.scene().find("Wall")->transform());
    // The wall goes away: the run ends with the push.
    world.scene().find("Wall")->setActive(false);
    p.ledgeGrab().m_IsHanging = false;
    p.wallRun().hold();
    EXPECT_FALSE(r.events->WallRun.active());
    EXPECT_FALSE(p.ledgeGrab().m_IsHanging);
    EXPECT_GT(magnitude(r.motor->saveState().externalForce), 0.f);
    // The stop gave the defaults back.
    EXPECT_FLOAT_EQ(r.motor->gravityModifier(), 0.2f);
}

// The run changes the motor through its modifiers: the preset's values stay in the fields
// (the rig's "WallRun" preset: gravity 0.08, acceleration 0.3) and come back in force at the end.
TEST_F(WallRunUpdate, TheRunLeavesThePresetsValuesInTheMotorsFields) {
    start([](ac_FPParkour& p) { p.WallRunGravity = 0.03f; });
    auto& p = *r.parkour;
    r.camera->setRotation({0, 0}, true, true);
    p.wallRun().m_WallRunLookDirection = {0, 0, 0.5f};
    p.wallRun().hold();
    EXPECT_FLOAT_EQ(r.motor->gravityModifier(), 0.03f);
    EXPECT_FLOAT_EQ(r.motor->acceleration(), lerp(0.2f, 0.3f, 0.5f));
    EXPECT_FLOAT_EQ(r.motor->PhysicsGravityModifier, 0.08f);
    EXPECT_FLOAT_EQ(r.motor->MotorAcceleration, 0.3f);
    EXPECT_TRUE(r.motor->saveState().modifiers.gravity.has_value());
    r.events->WallRun.stop();
    EXPECT_FLOAT_EQ(r.motor->gravityModifier(), 0.2f);
    EXPECT_FLOAT_EQ(r.motor->acceleration(), 0.18f);
}

TEST_F(WallRunUpdate, AccelerationFollowsTheCameraInTenthsRoundedHalfToEven) {
    start();
    auto& p = *r.parkour;
    struct Case {
        float dot;
        float share;  // of the way from 0.2 to the wall-run acceleration
        float bodyYaw = 0;
        float wallAngle = 90;  // wall on the right
    };
    // The look direction's length sets the dot with a camera looking straight along +z. A
    // body turned after the camera last applied its angles (as the steering of an earlier step
    // of the same frame does) turns the camera's transform with it: that is the view used.
    for (Case c : {Case{1.f, 1.f}, Case{0.25f, 0.2f}, Case{0.35f, 0.4f}, Case{0.05f, 0.f}, Case{-0.5f, 0.f},
                   Case{0.74f, 0.7f}, Case{1.f, 0.5f, -60.f, 150.f}}) {
        SCOPED_TRACE(testing::Message() << c.dot << " body yaw " << c.bodyYaw);
        r.camera->setRotation({0, 0}, true, true);
        p.wallRun().m_WallRunLookDirection = {0, 0, c.dot};
        p.wallRun().m_WallRunHitNormal = {-1, 0, 0};
        r.root->transform().setRotation(euler(0.f, c.bodyYaw, 0.f));
        p.wallRun().hold();
        ASSERT_TRUE(r.events->WallRun.active());
        EXPECT_NEAR(r.motor->acceleration(), lerp(0.2f, p.wallRun().m_WallRunMaxSpeed, c.share), 1e-6f);
        EXPECT_NEAR(p.wallRun().m_WallAngle, c.wallAngle, 1e-3f);
    }
}

TEST_F(WallRunUpdate, SidewaysInputIsDroppedAndCrouchPauses) {
    start();
    auto& p = *r.parkour;
    r.events->InputMoveVector.set({0.6f, 0.8f});
    p.wallRun().hold();
    EXPECT_TRUE(sameVector(Vec2(0.f, 0.8f), r.events->InputMoveVector.get()));
    // Crouching holds the run: no time counted, no end.
    const float timer = p.wallRun().m_WallRunTimer;
    r.events->Crouch.start();
    for (int i = 0; i < 500; ++i)
        p.wallRun().hold();
    EXPECT_EQ(p.wallRun().m_WallRunTimer, timer);
    EXPECT_TRUE(r.events->WallRun.active());
}

TEST_F(WallRunUpdate, CameraRollThresholds) {
    start();
    auto& p = *r.parkour;
    struct Case {
        float wallAngle;
        float sign;  // of the roll force; 0: none
    };
    setMotion(r, false, {0, 0, 10});  // local forward speed 10: z = 0.16
    for (Case c :
         {Case{25.f, 0}, Case{25.5f, 1}, Case{90.f, 1}, Case{-25.f, 0}, Case{-26.f, -1}, Case{0.f, 0}}) {
        SCOPED_TRACE(c.wallAngle);
        p.wallRun().m_WallAngle = c.wallAngle;
        const float before = r.camera->rollVelocity();
        p.wallRun().tilt();
        EXPECT_NEAR(r.camera->rollVelocity() - before, c.sign * 0.16f, 1e-5f);
    }
    // Clamped to the tilt, and nothing at all with the tilt off.
    setMotion(r, false, {0, 0, 200});
    p.wallRun().m_WallAngle = 60;
    float before = r.camera->rollVelocity();
    p.wallRun().tilt();
    EXPECT_NEAR(r.camera->rollVelocity() - before, p.WallRunTilt, 1e-5f);
    p.WallRunTilt = 0;
    before = r.camera->rollVelocity();
    p.wallRun().tilt();
    EXPECT_EQ(r.camera->rollVelocity(), before);
}

TEST_F(WallRunUpdate, LineUpTurnsTheViewAlongASecondWallOnce) {
    start([](ac_FPParkour& p) { p.WallRunAutoRotateYaw = true; });
    auto& p = *r.parkour;
    // A second wall on the right, turned 30 degrees.
    const Vec3 n = angleAxis(30.f, axis::up) * Vec3(-1, 0, 0);
    p.wallRun().onContact(hitOn(wallCollider(), n, {0.45f, 51, 0}));
    EXPECT_TRUE(p.wallRun().autoYawed);
    const Vec3 look = p.wallRun().m_WallRunLookDirection;
    world.frames(15);  // 0.25 s: past the 0.2 s line-up
    const float yaw = r.events->Rotation.get().y;
    const float expectedYaw = eulerAngles(lookRotation(look, axis::up)).y;
    EXPECT_NEAR(deltaAngle(yaw, expectedYaw), 0.f, 0.5f);
    // A third plane during the same run does not line up again; it tries a start, refused.
    p.wallRun().onContact(hitOn(wallCollider(), angleAxis(-30.f, axis::up) * Vec3(-1, 0, 0), {0.45f, 51, 0}));
    EXPECT_TRUE(r.events->WallRun.active());
}

TEST_F(WallRunUpdate, WallTextureAndFootsteps) {
    FootstepManager* steps = nullptr;
    start([&](ac_FPParkour& p) {
        steps = &p.gameObject().addComponent<FootstepManager>();
        steps->AutoFootsteps = false;
        steps->SurfaceTypes = {{"Brick", {"brick"}, {"step_brick"}},
                               {"Metal", {"metal"}, {"step_metal"}},
                               {"Rough", {"metal", "brick"}, {"step_rough"}}};
    });
    auto& p = *r.parkour;
    p.wallRun().footstep();
    EXPECT_EQ(steps->lastSound(), "");  // no wall object yet
    EXPECT_EQ(r.events->WallTexture.get(), "");
    p.wallRun().hold();
    ASSERT_EQ(p.WallRunObject(), &world.scene().find("Wall")->transform());
    EXPECT_EQ(r.events->WallTexture.get(), "");  // no renderer
    auto& renderer = world.scene().find("Wall")->addComponent<MeshRenderer>();
    renderer.texture = "brick";
    EXPECT_EQ(r.events->WallTexture.get(), "brick");

    // Every surface listing the texture plays, in list order: the last one heard is "Rough".
    p.wallRun().footstep();
    EXPECT_EQ(steps->lastSound(), "step_rough");
    renderer.texture = "metal";
    p.wallRun().footstep();
    EXPECT_EQ(steps->lastSound(), "step_rough");
    renderer.texture = "concrete";  // listed nowhere
    steps->SurfaceTypes[2].Sounds = {"changed"};
    p.wallRun().footstep();
    EXPECT_EQ(steps->lastSound(), "step_rough");
    // Only in the air and only during a run.
    renderer.texture = "metal";
    setMotion(r, true);
    p.wallRun().footstep();
    EXPECT_EQ(steps->lastSound(), "step_rough");
    setMotion(r, false);
    r.events->WallRun.stop();
    p.wallRun().footstep();
    EXPECT_EQ(steps->lastSound(), "step_rough");
}

}  // namespace

// Standing against a wall and pushing into it, a jump rises fast (about 11 m/s at first) but
// goes nowhere along the ground: it stays a jump.
TEST(WallRunStart, AStandingJumpBesideAWallIsAJump) {
    test::World world;
    floor(world);
    box(world, "Wall", {1.0f, 2, 0}, {1, 4, 20});  // its face at x = 0.5, on the player's right
    Rig r = makeRig(world, {0.05f, 0.02f, 0});
    world.steps(100);  // settled, past the start-up block
    ActivityLog log(world.engine());
    r.events->InputMoveVector.set({1, 0});
    world.steps(10);
    ASSERT_TRUE(r.motor->grounded());
    ASSERT_TRUE(r.events->Jump.tryStart());
    float top = 0, fastest = 0;
    int wallContacts = 0;
    for (int i = 0; i < 40; ++i) {
        world.steps(1);
        top = std::max(top, r.root->transform().position().y);
        fastest = std::max(fastest, magnitude(r.events->Velocity.get()));
        wallContacts += r.parkour->wallRun().m_WallRunable;
    }
    EXPECT_GT(fastest, r.parkour->WallRunSpeedMinimum);  // the rise alone passes the speed rule
    EXPECT_GT(wallContacts, 0);
    EXPECT_GT(top, 0.8f);
    EXPECT_EQ(log.count("+WallRun"), 0);
}
