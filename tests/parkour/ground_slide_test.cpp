// Ground slide: build-up, the base and touch rules, the locked direction and view window,
// the landing cool-down, and slides that end by themselves.

#include <gtest/gtest.h>

#include "parkour_fixture.hpp"

using namespace eng;
using namespace pktest;

namespace {

class Slide : public ::testing::Test {
  protected:
    void start(Variant v = Variant::Base, const std::function<void(ac_FPParkour&)>& configure = {}) {
        floor(world);
        r = makeRig(world, {0, 0.02f, 0}, v, configure);
        world.steps(100);
        world.engine().runSeconds(1.2);  // the landing cool-down of the start-up hop
        ASSERT_TRUE(r.motor->grounded());
    }
    test::World world;
    Rig r;
};

TEST_F(Slide, BuildUpCountsFastStepsAndResets) {
    start();
    auto& p = *r.parkour;
    setMotion(r, true, {0, 0, 21});
    p.groundSlide().update();
    p.groundSlide().update();
    EXPECT_NEAR(p.groundSlide().m_GroundSlideBuildup, 2 * world.engine().time().deltaTime(), 1e-6f);
    setMotion(r, false, {0, 0, 21});  // in the air too
    p.groundSlide().update();
    EXPECT_GT(p.groundSlide().m_GroundSlideBuildup, 0.f);
    setMotion(r, true, {0, 0, 20});  // not above the minimum
    p.groundSlide().update();
    EXPECT_EQ(p.groundSlide().m_GroundSlideBuildup, 0.f);
    // During a slide it stays at 0.
    setMotion(r, true, {0, 0, 21});
    r.events->GroundSlide.start();
    p.groundSlide().update();
    EXPECT_EQ(p.groundSlide().m_GroundSlideBuildup, 0.f);
}

TEST_F(Slide, BaseRuleNeedsBuildUpFullForwardGroundAndCoolDown) {
    start();
    auto& p = *r.parkour;
    auto& in = script(world);
    struct Case {
        const char* name;
        float buildUp;
        float vertical;
        bool grounded, canSlide, cooling;
        bool expected;
    };
    const Case cases[] = {
        {"all hold", 2.f, 1.f, true, true, false, true},
        {"build-up short", 1.99f, 1.f, true, true, false, false},
        {"partial forward", 2.f, 0.9f, true, true, false, false},
        {"in the air", 2.f, 1.f, false, true, false, false},
        {"landing cool-down", 2.f, 1.f, true, false, false, false},
        {"slide cooldown", 2.f, 1.f, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        in.setAxis("Vertical", c.vertical);
        world.frames(1);
        p.groundSlide().m_GroundSlideBuildup = c.buildUp;
        p.groundSlide().canSlide = c.canSlide;
        p.groundSlide().m_CanGroundslideAgain = c.cooling ? world.engine().time().time() + 1 : 0;
        setMotion(r, c.grounded);
        EXPECT_EQ(p.CanStart_GroundSlide(), c.expected);
    }
}

TEST_F(Slide, TouchRuleNeedsOnlyRunningOnTheGround) {
    start(Variant::Mobile);
    auto& p = *r.parkour;
    setMotion(r, true);
    EXPECT_FALSE(p.CanStart_GroundSlide());
    r.events->Run.start();
    EXPECT_TRUE(p.CanStart_GroundSlide());  // whatever the speed
    p.groundSlide().m_CanGroundslideAgain = world.engine().time().time() + 1;
    EXPECT_FALSE(p.CanStart_GroundSlide());
    p.groundSlide().m_CanGroundslideAgain = 0;
    setMotion(r, false);
    EXPECT_FALSE(p.CanStart_GroundSlide());
}

TEST_F(Slide, SlowSlideEndsAtItsFirstStepAndStillCoolsDown) {
    start();
    auto& p = *r.parkour;
    setMotion(r, true, {0, 0, 1});
    r.events->GroundSlide.start();
    const double t = world.engine().time().time();
    p.groundSlide().update();
    EXPECT_FALSE(r.events->GroundSlide.active());
    EXPECT_FALSE(p.groundSlide().m_GroundSliding);
    EXPECT_DOUBLE_EQ(p.groundSlide().m_CanGroundslideAgain, t + p.GroundSlideCooldown);
}

TEST_F(Slide, BodyKeepsTheSlideDirectionAndTheViewIsLimited) {
    struct Case {
        const char* name;
        float initialYaw, slideYaw;  // the camera's initial yaw (last reset) and the view's at the start
        float turnTo, expectedYaw;
    };
    const Case cases[] = {
        {"past the limit", 30, 30, 30 + 170, 150},
        {"the other way", 30, 30, 30 - 170, -90},
        // Far from the initial yaw the window crosses 180 degrees: the view turns on, no snap.
        {"across 180 within the limit", 0, 170, 185, -175},
        {"across 180 past the limit", 0, 170, 300, -70},
    };
    start();
    auto& p = *r.parkour;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        r.camera->YawLimit = {-360, 360};  // as the "Default" preset leaves it
        r.camera->setRotation({0, c.initialYaw}, true, true);
        r.camera->setRotation({0, c.slideYaw}, false, false);
        world.frames(1);
        setMotion(r, true, {0, 0, 10});
        r.events->GroundSlide.start();
        const Vec3 slideDir = p.groundSlide().m_GroundSlideLookDirection;
        EXPECT_NEAR(deltaAngle(p.parts().m_CachedRotation.y, c.slideYaw), 0.f, 1e-3f);
        // The view turns; the body does not.
        r.camera->setRotation({0, c.slideYaw + 10}, false, false);
        setMotion(r, true, {0, 0, 10});
        p.groundSlide().update();
        EXPECT_TRUE(nearlyEqual(r.root->transform().forward(), slideDir, 1e-6f));
        // Yaw limited to 120 degrees either side of where the slide began.
        r.camera->setRotation({0, c.turnTo}, false, false);
        EXPECT_NEAR(deltaAngle(r.camera->angles().y, c.expectedYaw), 0.f, 0.01f);
        r.events->GroundSlide.stop();
    }
}

TEST_F(Slide, LandingCoolDownRestartsWithEachLanding) {
    start();
    auto& p = *r.parkour;
    // Settled on the ground: the cool-down has run out.
    EXPECT_TRUE(p.groundSlide().canSlide);
    auto jumpAndLand = [&] {
        ASSERT_TRUE(r.events->Jump.tryStart());
        for (int i = 0; i < 120 && r.motor->grounded(); ++i)
            world.frames(1);
        EXPECT_FALSE(p.groundSlide().canSlide);
        for (int i = 0; i < 200 && !r.motor->grounded(); ++i)
            world.frames(1);
        ASSERT_TRUE(r.motor->grounded());
        r.events->Jump.stop();
    };
    jumpAndLand();
    world.engine().runSeconds(0.5);
    EXPECT_FALSE(p.groundSlide().canSlide);
    jumpAndLand();  // within the second: the wait starts again from this landing
    world.engine().runSeconds(0.8);
    EXPECT_FALSE(p.groundSlide().canSlide);
    world.engine().runSeconds(0.3);
    EXPECT_TRUE(p.groundSlide().canSlide);
}

// The base player from its prefab on a long flat floor: a slide started from a full run with
// forward and crouch held slows down and ends by itself.
TEST(SlideEnd, ALongFlatRunSlideEndsWithinTwoSeconds) {
    test::World world;
    floor(world);
    GameObject* player = world.scene().instantiatePrefab("ParkourPlayerBase", Vec3(0, 0.02f, -150));
    ASSERT_NE(player, nullptr);
    ActivityLog log(world.engine());
    auto& in = script(world);
    world.seconds(1.5);  // settled, past the start-up block
    in.setAxis("Vertical", 1);
    in.press("Run");
    world.seconds(2.5);  // built up, a second on the ground
    in.press("Crouch");
    double started = -1, ended = -1;
    for (int i = 0; i < 60 * 4 && ended < 0; ++i) {
        world.frames(1);
        const double now = world.engine().time().time();
        if (started < 0 && log.count("+GroundSlide") == 1) started = now;
        if (started >= 0 && log.count("-GroundSlide") == 1) ended = now;
    }
    ASSERT_GE(started, 0);
    ASSERT_GE(ended, 0) << "the slide never ended";
    EXPECT_GT(ended - started, 0.5);
    EXPECT_LT(ended - started, 2.0);
}

}  // namespace
