// The input steps of both variants and buttonTest.

#include <gtest/gtest.h>

#include "parkour/button_test.hpp"
#include "parkour_fixture.hpp"

using namespace eng;
using namespace pktest;

namespace {

struct InputWorld {
    test::World world;
    Rig r;
    explicit InputWorld(Variant v, bool onFloor = false) {
        if (onFloor) floor(world);
        r = makeRig(world, {0, onFloor ? 0.02f : 50.f, 0}, v);
        world.frames(1);
        world.engine().runSeconds(onFloor ? 2.0 : 1.2);
    }
    ScriptedInput& in() { return script(world); }
};

TEST(BaseInput, RunTapOfAtMostTheSensitivityDashes) {
    struct Case {
        int heldFrames;  // frames of 1/60 s with "Run" held
        bool dashes;
    };
    // 0.25 s is 15 frames; the sum must not pass it.
    for (Case c : {Case{1, true}, Case{14, true}, Case{15, true}, Case{16, false}, Case{40, false}}) {
        SCOPED_TRACE(c.heldFrames);
        InputWorld w(Variant::Base);
        w.in().setAxis("Vertical", 1);
        w.r.events->InputMoveVector.set({0, 1});
        w.in().press("Run");
        w.world.frames(c.heldFrames);
        w.in().release("Run");
        w.world.frames(1);
        EXPECT_EQ(w.r.events->Dash.active() || !w.r.parkour->dash().m_MotorDashDone, c.dashes);
        EXPECT_EQ(w.r.parkour->dash().m_DashInputTimer, 0.f);
        // The frame after the tap tries to stop the dash.
        w.world.frames(1);
        EXPECT_FALSE(w.r.events->Dash.active());
    }
}

TEST(BaseInput, JumpPressTriesTheLedgeBeforeTheWall) {
    InputWorld w(Variant::Base);
    auto& p = *w.r.parkour;
    ActivityLog log(w.world.engine());
    // Both armed: the ledge wins and the wall jump is refused by its rule.
    p.ledgeGrab().m_LedgeGrabable = true;
    p.wallHang().m_WallJumpAble = true;
    p.wallHang().m_WallJumpHitNormal = {1, 0, 0};
    p.LedgeGrabRange = 0;  // keep the probe from changing the flag
    w.in().press("Jump");
    w.world.frames(1);
    EXPECT_EQ(log.count("+LedgeGrab"), 1);
    EXPECT_EQ(log.count("+WallJump"), 0);
    EXPECT_EQ(log.count("+DoubleJump"), 0);
}

TEST(BaseInput, WallJumpOnPressEndsOnRelease) {
    InputWorld w(Variant::Base);
    auto& p = *w.r.parkour;
    p.wallHang().m_WallJumpAble = true;
    p.wallHang().m_WallJumpHitNormal = {1, 0, 0};
    w.in().press("Jump");
    w.world.frames(1);
    EXPECT_TRUE(w.r.events->WallJump.active());
    w.world.frames(3);
    EXPECT_TRUE(w.r.events->WallJump.active());
    w.in().release("Jump");
    w.world.frames(1);
    EXPECT_FALSE(w.r.events->WallJump.active());
    // Holding the button does not try again: no double jump in the base controller either.
    p.doubleJump().m_DoubleJumpAble = true;
    w.in().press("Jump");
    w.world.frames(3);
    EXPECT_FALSE(w.r.events->DoubleJump.active());
}

TEST(BaseInput, CrouchReleaseStopsASlideAtOnceAndZoomTogglesTheHang) {
    InputWorld w(Variant::Base);
    auto& p = *w.r.parkour;
    w.r.events->GroundSlide.MinDuration = 5;
    w.r.events->GroundSlide.start();
    w.in().press("Crouch");
    w.world.frames(1);
    EXPECT_TRUE(w.r.events->GroundSlide.active());
    w.in().release("Crouch");
    w.world.frames(1);
    EXPECT_FALSE(w.r.events->GroundSlide.active());

    p.wallHang().m_CanWallHang = true;
    w.in().press("Zoom");
    w.world.frames(1);
    EXPECT_TRUE(w.r.events->WallHang.active());
    w.in().release("Zoom");
    w.world.frames(1);
    w.in().press("Zoom");
    w.world.frames(1);
    EXPECT_FALSE(w.r.events->WallHang.active());
}

TEST(TouchInput, HeldJumpDoubleJumpsOnceTheMotorJumpIsDone) {
    InputWorld w(Variant::Mobile);
    auto& p = *w.r.parkour;
    ASSERT_TRUE(p.doubleJump().m_DoubleJumpAble);
    ActivityLog log(w.world.engine());
    w.in().press("Jump");
    w.world.frames(1);
    EXPECT_EQ(log.count("+DoubleJump"), 1);
    w.world.frames(5);
    EXPECT_TRUE(w.r.events->DoubleJump.active());
    w.in().release("Jump");
    w.world.frames(2);
    EXPECT_FALSE(w.r.events->DoubleJump.active());
    // Count used up for this airtime.
    w.in().press("Jump");
    w.world.frames(3);
    EXPECT_EQ(log.count("+DoubleJump"), 1);
    // A wall armed in the air with the button held: the wall jump fires at once.
    p.wallHang().m_WallJumpAble = true;
    p.wallHang().m_WallJumpHitNormal = {1, 0, 0};
    w.world.frames(1);
    EXPECT_EQ(log.count("+WallJump"), 1);
}

TEST(TouchInput, CrouchSlidesAndDashesInOneFrame) {
    InputWorld w(Variant::Mobile, true);
    ASSERT_TRUE(w.r.motor->grounded());
    ActivityLog log(w.world.engine());
    w.in().setAxis("Vertical", 1);
    w.r.events->InputMoveVector.set({0, 1});
    w.r.events->Run.start();
    w.in().press("Crouch");
    w.world.frames(1);
    EXPECT_EQ(log.count("+GroundSlide"), 1);
    EXPECT_EQ(log.count("+Dash"), 1);
    EXPECT_FALSE(w.r.events->Run.active());  // the slide stopped it
    // The release still reads as "any" in its own frame; the frame after ends both.
    w.in().release("Crouch");
    w.world.frames(2);
    EXPECT_FALSE(w.r.events->GroundSlide.active());
    EXPECT_FALSE(w.r.events->Dash.active());
}

TEST(TouchInput, FunStartsADashThatLastsItsMinimumDuration) {
    InputWorld w(Variant::Mobile);
    ActivityLog log(w.world.engine());
    // The crouch step of the same frame tries to stop the dash, so a dash lasts its
    // activity's minimum duration (scene data; the prefab gives it 0.25 s).
    w.r.events->Dash.MinDuration = 0.25f;
    w.in().setAxis("Horizontal", 1);
    w.r.events->InputMoveVector.set({1, 0});
    w.in().press("Fun");
    w.world.frames(1);
    EXPECT_TRUE(w.r.events->Dash.active());
    w.in().release("Fun");
    w.world.frames(5);
    EXPECT_TRUE(w.r.events->Dash.active());
    w.world.frames(15);
    EXPECT_FALSE(w.r.events->Dash.active());
    EXPECT_EQ(log.count("+Dash"), 1);
}

TEST(ButtonTest, JumpFollowsItsOwnButton) {
    test::World world;
    floor(world);
    Rig r = makeRig(world, {0, 0.02f, 0});
    auto& input = r.root->addComponent<buttonTest>();
    (void)input;
    world.steps(100);
    ASSERT_TRUE(r.motor->grounded());
    auto& in = script(world);
    in.press("Jump");
    world.frames(2);
    EXPECT_FALSE(r.events->Jump.active());
    in.release("Jump");
    in.press("JumpJ");
    world.frames(1);
    EXPECT_TRUE(r.events->Jump.active());
    in.release("JumpJ");
    world.frames(1);
    EXPECT_FALSE(r.events->Jump.active());
}

}  // namespace

namespace {

// Between two walls, a quick tap (released before the wall jump's minimum duration) still ends
// the wall jump once the duration has passed, so the press at the next wall jumps again.
TEST(BaseInput, AQuickTapBetweenTwoWallsJumpsOffBoth) {
    InputWorld w(Variant::Base);
    box(w.world, "Left", {-3, 50, 0}, {1, 20, 20});
    box(w.world, "Right", {3, 50, 0}, {1, 20, 20});
    Collider* left = w.world.scene().find("Left")->getComponent<BoxCollider>();
    Collider* right = w.world.scene().find("Right")->getComponent<BoxCollider>();
    auto& p = *w.r.parkour;
    w.r.events->WallJump.MinDuration = 0.1f;
    ActivityLog log(w.world.engine());
    p.wallHang().checkWallJump(hitOn(left, {1, 0, 0}, {-2.5f, 50, 0}));
    w.in().press("Jump");
    w.world.frames(1);
    ASSERT_EQ(log.count("+WallJump"), 1);
    w.world.frames(2);
    w.in().release("Jump");  // 0.05 s: refused by the minimum duration
    w.world.frames(1);
    EXPECT_TRUE(w.r.events->WallJump.active());
    w.world.seconds(0.2);
    EXPECT_FALSE(w.r.events->WallJump.active());
    p.wallHang().checkWallJump(hitOn(right, {-1, 0, 0}, {2.5f, 50, 0}));
    w.in().press("Jump");
    w.world.frames(1);
    EXPECT_EQ(log.count("+WallJump"), 2);
}

}  // namespace
