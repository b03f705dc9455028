// Wall jump and wall hang arming, the hang timer and the double-jump count.

#include <gtest/gtest.h>

#include "parkour_fixture.hpp"

using namespace eng;
using namespace pktest;

namespace {

class AirMoves : public ::testing::Test {
  protected:
    void SetUp() override {
        plain = &box(world, "Plain", {50, 50, 50}, {1, 1, 1});
        glass = &box(world, "Glass", {60, 50, 50}, {1, 1, 1}, "Glass");
        untagged = plain;
        r = makeRig(world, {0, 50, 0});
        world.frames(1);
        world.engine().runSeconds(1.5);
        setMotion(r, false);
    }
    test::World world;
    BoxCollider* plain = nullptr;
    BoxCollider* glass = nullptr;
    BoxCollider* untagged = nullptr;
    Rig r;
};

TEST_F(AirMoves, ArmingTable) {
    struct Case {
        const char* name;
        bool grounded;
        float normalY;
        const char* jumpTag;
        const char* hangTag;
        bool onGlass;
        bool hungPlane;  // the hit's plane is the one last armed for a hang
        bool jumpArmed, hangArmed, doubleDisarmed;
    };
    const Case cases[] = {
        {"vertical wall in the air", false, 0.f, "", "", false, false, true, true, true},
        {"normal y 0.099", false, 0.099f, "", "", false, false, true, true, true},
        {"normal y 0.1", false, 0.1f, "", "", false, false, false, false, false},
        {"normal y -0.1", false, -0.1f, "", "", false, false, false, false, false},
        {"grounded", true, 0.f, "", "", false, false, false, false, false},
        // The same-plane test comes before the grounded one: the hang stays armed.
        {"grounded on the hung plane", true, 0.f, "", "", false, true, false, true, false},
        {"ignored wall-jump tag", false, 0.f, "Glass", "", true, false, false, true, false},
        {"ignored wall-hang tag", false, 0.f, "", "Glass", true, false, true, false, true},
        {"ignore tag on another wall", false, 0.f, "Glass", "Glass", false, false, true, true, true},
        {"ignore tag Untagged ignores nothing", false, 0.f, "Untagged", "Untagged", false, false, true, true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& p = *r.parkour;
        p.wallHang().m_WallJumpAble = c.grounded;  // a grounded contact clears what was armed
        p.wallHang().m_CanWallHang = c.grounded;
        p.doubleJump().m_DoubleJumpAble = true;
        p.IgnoreWallJumpTag = c.jumpTag;
        p.IgnoreWallHangTag = c.hangTag;
        setMotion(r, c.grounded);
        const Vec3 n =
            normalized(Vec3(1, 0, 0)) * std::sqrt(1 - c.normalY * c.normalY) + Vec3(0, c.normalY, 0);
        p.wallHang().m_WallHangHitNormal = c.hungPlane ? n : Vec3(0, 0, 1);
        const RaycastHit hit = hitOn(c.onGlass ? glass : untagged, n);
        p.wallHang().checkWallJump(hit);
        p.wallHang().checkWallHang(hit);
        EXPECT_EQ(p.wallHang().m_WallJumpAble, c.jumpArmed);
        EXPECT_EQ(p.wallHang().m_CanWallHang, c.hangArmed);
        EXPECT_EQ(!p.doubleJump().m_DoubleJumpAble, c.doubleDisarmed);
        if (c.jumpArmed) {
            EXPECT_TRUE(sameVector(p.wallHang().m_WallJumpHitNormal, n));
        }
    }
}

TEST_F(AirMoves, AHungPlaneDoesNotArmAgainUntilAnotherIsTouched) {
    auto& p = *r.parkour;
    p.wallHang().checkWallHang(hitOn(plain, {1, 0, 0}));
    ASSERT_TRUE(r.events->WallHang.tryStart());
    EXPECT_FALSE(p.wallHang().m_CanWallHang);
    EXPECT_TRUE(p.wallHang().m_WallJumpAble);  // a hang arms the wall jump
    r.events->WallHang.stop();
    p.wallHang().checkWallHang(hitOn(plain, {1, 0, 0}));
    EXPECT_FALSE(p.wallHang().m_CanWallHang);
    p.wallHang().checkWallHang(hitOn(plain, {0, 0, 1}));
    EXPECT_TRUE(p.wallHang().m_CanWallHang);
    // A wall run's start arms it too.
    p.wallHang().m_CanWallHang = false;
    r.events->WallRun.start();
    EXPECT_TRUE(p.wallHang().m_CanWallHang);
}

TEST_F(AirMoves, TwoHangsShareTheTimer) {
    auto& p = *r.parkour;
    ASSERT_EQ(p.WallHangDuration, 3.f);
    ASSERT_EQ(p.LosingGripStart, 0.75f);
    // First hang: 1 s, ended early by a stop.
    p.wallHang().m_CanWallHang = true;
    ASSERT_TRUE(r.events->WallHang.tryStart());
    world.steps(50);
    r.events->WallHang.stop();
    EXPECT_NEAR(p.wallHang().m_WallHangTimer, 1.f, 0.03f);
    // Second hang on another wall: grip goes after 1.25 s, the hang ends after 2 s.
    p.wallHang().m_CanWallHang = true;
    ASSERT_TRUE(r.events->WallHang.tryStart());
    const float normalGravity = r.motor->gravityModifier();
    int gripLost = -1, ended = -1;
    for (int i = 1; i <= 150 && ended < 0; ++i) {
        world.steps(1);
        if (gripLost < 0 && r.motor->gravityModifier() == p.LosingGripGravity) gripLost = i;
        if (!r.events->WallHang.active()) ended = i;
    }
    EXPECT_NE(normalGravity, p.LosingGripGravity);
    EXPECT_NEAR(gripLost * 0.02f, 1.25f, 0.05f);
    EXPECT_NEAR(ended * 0.02f, 2.f, 0.05f);
    EXPECT_EQ(p.wallHang().m_WallHangTimer, 0.f);
    EXPECT_FALSE(p.wallHang().m_IsWallHanging);
}

TEST_F(AirMoves, ARefusedStopRestartsTheCountWithTheGripStillWeak) {
    auto& p = *r.parkour;
    // Carried over from earlier hangs, the time runs out before the hang's minimum duration.
    r.events->WallHang.MinDuration = 0.2f;
    p.wallHang().m_WallHangTimer = 2.95f;
    p.wallHang().m_CanWallHang = true;
    ASSERT_TRUE(r.events->WallHang.tryStart());
    world.steps(4);
    EXPECT_TRUE(r.events->WallHang.active());
    EXPECT_LT(p.wallHang().m_WallHangTimer, 0.05f);
    EXPECT_EQ(r.motor->gravityModifier(), p.LosingGripGravity);
}

TEST_F(AirMoves, DoubleJumpCountPerAirtime) {
    auto& p = *r.parkour;
    ASSERT_EQ(p.DoubleJumpCount, 1);
    p.doubleJump().m_DoubleJumpAble = true;
    p.doubleJump().m_currentDoubleJump = 1;
    setMotion(r, false);
    ASSERT_TRUE(r.events->DoubleJump.tryStart());
    EXPECT_TRUE(r.events->DoubleJump.tryStop());
    setMotion(r, false);
    EXPECT_FALSE(r.events->DoubleJump.tryStart());  // none left
    // A wall contact disarms it even without a wall jump; the wall jump's end re-arms it.
    p.doubleJump().m_currentDoubleJump = 1;
    p.wallHang().checkWallJump(hitOn(plain, {1, 0, 0}));
    EXPECT_FALSE(p.CanStart_DoubleJump());
    r.events->WallJump.start();
    r.events->WallJump.stop();
    setMotion(r, false);
    EXPECT_EQ(p.doubleJump().m_currentDoubleJump, 1);
    EXPECT_TRUE(r.events->DoubleJump.tryStart());
    r.events->DoubleJump.stop();
    // Landing gives the count back.
    r.events->FallImpact.send(0.1f);
    setMotion(r, false);
    EXPECT_TRUE(r.events->DoubleJump.tryStart());
}

}  // namespace

namespace {

// Beside a single wall, pushing into it and mashing jump: one wall jump off it per airtime.
TEST(WallJumpPlanes, OneWallIsNotALadder) {
    test::World world;
    floor(world);
    auto& wall = box(world, "Wall", {1.0f, 10, 0}, {1, 20, 20});  // face at x = 0.5
    auto& other = box(world, "Other", {-20, 10, 0}, {1, 20, 20});
    Rig r = makeRig(world, {0.05f, 0.02f, 0});
    world.steps(100);
    ActivityLog log(world.engine());
    auto& in = script(world);
    r.events->InputMoveVector.set({1, 0});
    ASSERT_TRUE(r.events->Jump.tryStart());
    world.steps(3);
    r.events->Jump.stop();
    float top = 0;
    for (int i = 0; i < 150; ++i) {
        if (i % 10 == 0) in.press("Jump");
        if (i % 10 == 3) in.release("Jump");
        world.steps(1);
        top = std::max(top, r.root->transform().position().y);
    }
    EXPECT_EQ(log.count("+WallJump"), 1);
    EXPECT_LT(top, 3.5f);

    // Landed, the wall may be jumped off again, once; then another surface must come first.
    auto& p = *r.parkour;
    auto& w = p.wallHang();
    setMotion(r, false);
    w.checkWallJump(hitOn(&wall, {-1, 0, 0}, {0.5f, 1, 0}));
    ASSERT_TRUE(r.events->WallJump.tryStart());
    r.events->WallJump.stop();
    w.checkWallJump(hitOn(&wall, {-1, 0, 0}, {0.5f, 3, 0}));
    EXPECT_TRUE(w.m_WallJumpAble);
    EXPECT_FALSE(p.CanStart_WallJump());
    w.checkWallJump(hitOn(&other, {1, 0, 0}, {-19.5f, 1, 0}));
    w.checkWallJump(hitOn(&wall, {-1, 0, 0}, {0.5f, 3, 0}));
    EXPECT_TRUE(p.CanStart_WallJump());
    // A parallel wall elsewhere is another plane.
    ASSERT_TRUE(r.events->WallJump.tryStart());
    r.events->WallJump.stop();
    w.checkWallJump(hitOn(&other, {-1, 0, 0}, {-20.5f, 1, 0}));
    EXPECT_TRUE(p.CanStart_WallJump());
}

}  // namespace
