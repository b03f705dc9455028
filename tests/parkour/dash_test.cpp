// Dash: charges and their recovery, the cooldown, the start rule, a lowered count.

#include <gtest/gtest.h>

#include "parkour_fixture.hpp"

using namespace eng;
using namespace pktest;

namespace {

TEST(Dash, ChargesRecoverAndTheCooldownGatesSeparately) {
    test::World world;
    Rig r = makeRig(world, {0, 50, 0}, Variant::Base, [](ac_FPParkour& p) { p.DashCooldown = 1.5f; });
    world.frames(1);
    auto& p = *r.parkour;
    auto& in = script(world);
    in.setAxis("Vertical", 1);
    world.frames(1);
    ASSERT_EQ(p.dash().m_CurrentDash, 1);
    r.events->InputMoveVector.set({0, 1});
    ASSERT_TRUE(r.events->Dash.tryStart());
    EXPECT_EQ(p.dash().m_CurrentDash, 0);
    EXPECT_FALSE(p.CanStart_Dash());  // under way
    r.events->Dash.stop();
    const double stopped = world.engine().time().time();
    // The charge comes back at the first step with 1 s of recovery counted.
    int steps = 0;
    while (p.dash().m_CurrentDash == 0 && steps < 200) {
        world.steps(1);
        ++steps;
    }
    EXPECT_NEAR(steps, 51, 1);
    EXPECT_EQ(p.dash().m_DashTimer, 0.f);
    // The charge is back, the 1.5 s cooldown is not over yet.
    EXPECT_LT(world.engine().time().time(), stopped + 1.5);
    EXPECT_FALSE(p.CanStart_Dash());
    world.engine().runSeconds(0.6);
    EXPECT_TRUE(p.CanStart_Dash());
    // No movement input, no dash.
    in.setAxis("Vertical", 0);
    world.frames(1);
    EXPECT_FALSE(p.CanStart_Dash());
}

TEST(Dash, RefusedWhileHangingWallRunningOrGrabbing) {
    test::World world;
    Rig r = makeRig(world, {0, 50, 0});
    world.frames(1);
    world.engine().runSeconds(1.2);
    script(world).setAxis("Horizontal", -1);
    world.frames(1);
    auto& p = *r.parkour;
    EXPECT_TRUE(p.CanStart_Dash());
    for (bool* flag : {&p.ledgeGrab().m_IsHanging, &p.wallRun().m_IsWallRunning,
                       &p.ledgeGrab().m_IsLedgeGrabbing, &p.dash().m_Dashing}) {
        *flag = true;
        EXPECT_FALSE(p.CanStart_Dash());
        *flag = false;
    }
}

TEST(Dash, LoweredCountClampsOnTheNextStep) {
    test::World world;
    Rig r = makeRig(world, {0, 50, 0}, Variant::Base, [](ac_FPParkour& p) { p.DashCount = 3; });
    world.frames(1);
    auto& p = *r.parkour;
    ASSERT_EQ(p.dash().m_CurrentDash, 3);
    p.dash().m_DashTimer = 0.4f;
    p.dash().recover();
    EXPECT_FLOAT_EQ(p.dash().m_DashTimer, 0.4f);  // full: nothing counts
    p.DashCount = 1;
    p.dash().recover();
    EXPECT_EQ(p.dash().m_CurrentDash, 1);
    EXPECT_EQ(p.dash().m_DashTimer, 0.f);
}

}  // namespace
