// The controller core: first activation, start rules, start and stop effects, the landing
// reset and the collision hook.

#include "parkour/fp_parkour.hpp"

#include <gtest/gtest.h>

#include "parkour_fixture.hpp"
#include "platform/audio/audio_source.hpp"

using namespace eng;
using namespace pktest;

namespace {

// Activating the controller starts and stops a wall run within the first frame. That stop sets
// m_CanWallRunAgain like any other, so a fresh player cannot wall run until the timeout has
// passed; tests of the wall-run rule must first let that time go by.
TEST(ParkourStart, FirstActivationRunsOneWholeWallRunAndBlocksTheNext) {
    test::World world;
    ActivityLog log(world.engine());
    Rig r = makeRig(world, {0, 5, 0}, Variant::Base, [](ac_FPParkour& p) { p.WallRunAgainTimeout = 1.5f; });
    world.frames(1);
    EXPECT_EQ(log.count("+WallRun"), 1);
    EXPECT_EQ(log.count("-WallRun"), 1);
    EXPECT_FALSE(r.events->WallRun.active());
    // The acceleration the "WallRun" preset gives the motor, and the preset undone after.
    EXPECT_FLOAT_EQ(r.parkour->wallRun().m_WallRunMaxSpeed, 0.3f);
    EXPECT_FLOAT_EQ(r.motor->acceleration(), 0.18f);
    // The clock stood near 0 when the start-up run stopped, so 0 + 1.5 s of timeout gives about
    // 1.5; the tolerance leaves room for the first frame.
    EXPECT_NEAR(r.parkour->wallRun().m_CanWallRunAgain, 1.5, 0.05);
    EXPECT_TRUE(r.parkour->doubleJump().m_DoubleJumpAble);

    // A runnable wall touched in the air is refused until the timeout has passed.
    r.parkour->wallRun().m_WallRunable = true;
    setMotion(r, false, {0, 0, 10});
    EXPECT_FALSE(r.parkour->CanStart_WallRun());
    // 1.6 s is just past the 1.5 s timeout. The probe flags and the motion are then set again by
    // hand, because the frames in between may have changed them, and only the timeout should
    // decide the answer.
    world.seconds(1.6);
    r.parkour->wallRun().m_WallRunable = true;
    r.parkour->ledgeGrab().m_LedgeGrabable = false;
    setMotion(r, false, {0, 0, 10});
    EXPECT_TRUE(r.parkour->CanStart_WallRun());
}

TEST(ParkourStart, CreationFindsItsPartsAndTheAudioSlot) {
    test::World world;
    // The clock is moved off zero before the player exists, so that timers seeded from the current
    // time can be told apart from timers left at 0.
    world.engine().runSeconds(0.5);
    AudioSource* audio = nullptr;
    // The counts and the audio source are put in place in the set-up callback, before the first
    // frame, where the controller picks up its parts and fills its charges from the configured
    // counts.
    Rig r = makeRig(world, {0, 5, 0}, Variant::Base, [&](ac_FPParkour& p) {
        audio = &p.gameObject().addComponent<AudioSource>();
        p.DoubleJumpCount = 3;
        p.DashCount = 2;
    });
    world.frames(1);
    EXPECT_EQ(r.parkour->audio(), audio);
    EXPECT_EQ(r.parkour->motor(), r.motor);
    EXPECT_EQ(r.parkour->camera(), r.camera);
    EXPECT_EQ(r.parkour->parkourPlayer(), r.events);
    EXPECT_EQ(r.parkour->doubleJump().m_currentDoubleJump, 3);
    EXPECT_EQ(r.parkour->dash().m_CurrentDash, 2);
    // Both cooldowns begin at the clock's 0.5 s rather than a full cooldown later, so neither
    // timer holds back a first dash or slide.
    EXPECT_NEAR(r.parkour->dash().m_CanDashAgain, 0.5, 1e-6);
    EXPECT_NEAR(r.parkour->groundSlide().m_CanGroundslideAgain, 0.5, 1e-6);
}

// The player here has only the event handler and the controller. The controller must then leave
// its rules unregistered and still tolerate the events, activity changes and collisions that reach
// it.
TEST(ParkourStart, WithoutAMotorTheMovesStayOffAndNothingBreaks) {
    test::World world;
    auto& go = world.object("Player", {0, 1, 0});
    auto& events = go.addComponent<ac_FPParkourEventHandler>();
    auto& parkour = go.addComponent<ac_FPParkour>();
    world.frames(3);
    // No start condition on WallRun shows that the controller did not hook itself up to the
    // handler.
    EXPECT_EQ(events.WallRun.startConditionCount(), 0u);
    events.FallImpact.send(1.f);
    events.LedgeGrab.start();
    events.LedgeGrab.stop();
    // A default-constructed hit carries no contact data, and the hook must return without needing
    // a motor.
    parkour.onControllerColliderHit(ControllerHit{});
    world.frames(3);
    EXPECT_FALSE(parkour.IsWallRunning());
}

// One row of a rule table. arrange changes the passing state, usually by breaking one condition;
// it may be null, which leaves that state as it is. expected is the answer the rule must then
// give.
struct RuleCase {
    const char* name;
    std::function<void(Rig&)> arrange;
    bool expected;
};

// Every rule is checked from a state where it holds, then with each condition broken alone.
void runRules(const char* rule, const std::function<void(Rig&)>& passing, const std::vector<RuleCase>& cases,
              const std::function<bool(Rig&)>& ask) {
    // Each row gets its own world and rig, so a flag or activity set by one row cannot leak into
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rule) + ": " + c.name);
        test::World world;
        Rig r = makeRig(world, {0, 50, 0});
        world.frames(1);
        world.engine().runSeconds(2.0);  // past the start-up wall-run block
        passing(r);
        // This must run after passing, since it overrides part of what passing set. An empty
        // std::function tests false, so a row with nullptr skips it.
        if (c.arrange) c.arrange(r);
        EXPECT_EQ(ask(r), c.expected);
    }
}

// The speed limit is inclusive: 8 passes and 7.99 does not. The backward limit is inclusive too:
// -1 passes and -1.01 does not.
TEST(ParkourRules, WallRun) {
    // A forward speed of 9 is clear of the 8 the rule asks for, so the rows that leave the motion
    // alone fail for their own reason and not for lack of speed.
    auto passing = [](Rig& r) {
        r.parkour->wallRun().m_WallRunable = true;
        r.parkour->ledgeGrab().m_LedgeGrabable = false;
        setMotion(r, false, {0, 0, 9});
    };
    runRules("WallRun", passing,
             {
                 {"all hold", nullptr, true},
                 {"duration 0", [](Rig& r) { r.parkour->WallRunDuration = 0; }, false},
                 {"too soon", [](Rig& r) { r.parkour->wallRun().m_CanWallRunAgain = 1e9; }, false},
                 {"grounded",
                  [](Rig& r) {
                      setMotion(r, true, {0, 0, 9});
                  },
                  false},
                 {"ledge in reach", [](Rig& r) { r.parkour->ledgeGrab().m_LedgeGrabable = true; }, false},
                 {"already running", [](Rig& r) { r.parkour->wallRun().m_IsWallRunning = true; }, false},
                 {"wall not runnable", [](Rig& r) { r.parkour->wallRun().m_WallRunable = false; }, false},
                 {"just below the speed",
                  [](Rig& r) {
                      setMotion(r, false, {0, 0, 7.99f});
                  },
                  false},
                 {"exactly the speed",
                  [](Rig& r) {
                      setMotion(r, false, {0, 0, 8.f});
                  },
                  true},
                 {"crouching", [](Rig& r) { r.events->Crouch.start(); }, false},
                 {"backwards faster than 1",
                  [](Rig& r) {
                      // The sideways 8 keeps the total speed at about 8.06, above the limit, so
                      // the refusal can come only from the backward part.
                      setMotion(r, false, {8, 0, -1.01f});
                  },
                  false},
                 {"backwards at 1",
                  [](Rig& r) {
                      setMotion(r, false, {8, 0, -1.f});
                  },
                  true},
             },
             [](Rig& r) { return r.parkour->CanStart_WallRun(); });
}

// A double jump needs a charge, an armed flag, air under the player and no other jump, hang, grab
// or wall run in progress. An armed wall jump also rules it out, so the two cannot both answer the
// same press.
TEST(ParkourRules, DoubleJump) {
    // The wall jump is disarmed explicitly because an armed one would make every row false. One
    // charge is the least that passes.
    auto passing = [](Rig& r) {
        r.parkour->wallHang().m_WallJumpAble = false;
        r.parkour->doubleJump().m_DoubleJumpAble = true;
        r.parkour->doubleJump().m_currentDoubleJump = 1;
        setMotion(r, false);
    };
    runRules(
        "DoubleJump", passing,
        {
            {"all hold", nullptr, true},
            {"wall armed", [](Rig& r) { r.parkour->wallHang().m_WallJumpAble = true; }, false},
            {"double jump under way", [](Rig& r) { r.parkour->doubleJump().m_MotorDoubleJumpDone = false; },
             false},
            {"not armed", [](Rig& r) { r.parkour->doubleJump().m_DoubleJumpAble = false; }, false},
            {"none left", [](Rig& r) { r.parkour->doubleJump().m_currentDoubleJump = 0; }, false},
            {"grounded", [](Rig& r) { setMotion(r, true); }, false},
            {"motor jump running", [](Rig& r) { r.events->MotorJumpDone.set(false); }, false},
            {"wall jump under way", [](Rig& r) { r.parkour->wallHang().m_MotorWallJumpDone = false; }, false},
            {"wall hanging", [](Rig& r) { r.parkour->wallHang().m_IsWallHanging = true; }, false},
            {"ledge grabbing", [](Rig& r) { r.parkour->ledgeGrab().m_IsLedgeGrabbing = true; }, false},
            {"wall running", [](Rig& r) { r.parkour->wallRun().m_IsWallRunning = true; }, false},
        },
        [](Rig& r) { return r.parkour->CanStart_DoubleJump(); });
}

// The five rules share one passing state: in the air beside a wall, with the wall jump and the
// wall hang both armed. Rules that ignore some of these fields are simply unaffected by them.
TEST(ParkourRules, WallJumpWallHangJumpRunCrouch) {
    auto passing = [](Rig& r) {
        r.parkour->wallHang().m_WallJumpAble = true;
        // Any non-zero normal will do. A zero normal means there is no wall to push away from, and
        // the wall-jump rule refuses it.
        r.parkour->wallHang().m_WallJumpHitNormal = {1, 0, 0};
        r.parkour->wallHang().m_CanWallHang = true;
        setMotion(r, false);
    };
    runRules(
        "WallJump", passing,
        {
            {"all hold", nullptr, true},
            {"motor jump running", [](Rig& r) { r.events->MotorJumpDone.set(false); }, false},
            {"not armed", [](Rig& r) { r.parkour->wallHang().m_WallJumpAble = false; }, false},
            {"zero normal", [](Rig& r) { r.parkour->wallHang().m_WallJumpHitNormal = Vec3(0.f); }, false},
            {"ledge in reach", [](Rig& r) { r.parkour->ledgeGrab().m_LedgeGrabable = true; }, false},
            {"grounded", [](Rig& r) { setMotion(r, true); }, false},
        },
        [](Rig& r) { return r.parkour->CanStart_WallJump(); });
    runRules("WallHang", passing,
             {
                 {"all hold", nullptr, true},
                 {"grounded", [](Rig& r) { setMotion(r, true); }, false},
                 {"not armed", [](Rig& r) { r.parkour->wallHang().m_CanWallHang = false; }, false},
                 {"hanging", [](Rig& r) { r.parkour->wallHang().m_IsWallHanging = true; }, false},
             },
             [](Rig& r) { return r.parkour->CanStart_WallHang(); });
    // The passing state is airborne and Jump still answers true, so this rule does not test for
    // ground contact. It only keeps a normal jump from starting over a double jump or a wall jump
    // that is under way.
    runRules(
        "Jump", passing,
        {
            {"nothing under way", nullptr, true},
            {"double jump under way", [](Rig& r) { r.parkour->doubleJump().m_MotorDoubleJumpDone = false; },
             false},
            {"wall jump under way", [](Rig& r) { r.parkour->wallHang().m_MotorWallJumpDone = false; }, false},
        },
        [](Rig& r) { return r.parkour->CanStart_Jump(); });
    runRules("Run", passing,
             {
                 {"forward input",
                  [](Rig& r) {
                      // Running needs a forward part in the input, and half deflection is enough.
                      // The sideways input (1, 0) in the next row has none and is refused.
                      r.events->InputMoveVector.set({0, 0.5f});
                  },
                  true},
                 {"no forward input",
                  [](Rig& r) {
                      r.events->InputMoveVector.set({1, 0});
                  },
                  false},
                 {"crouching",
                  [](Rig& r) {
                      r.events->InputMoveVector.set({0, 1});
                      r.events->Crouch.start();
                  },
                  false},
             },
             [](Rig& r) { return r.parkour->CanStart_Run(); });
    runRules("Crouch", passing,
             {
                 {"no wall run", nullptr, true},
                 {"wall running", [](Rig& r) { r.events->WallRun.start(); }, false},
             },
             [](Rig& r) { return r.parkour->CanStart_Crouch(); });
}

// CanStart_LedgeGrab is more than a query: asked in the air while a grab is still marked, it
// answers false and also tries to stop the LedgeGrab activity. Code that calls it must expect that
// side effect.
TEST(ParkourRules, LedgeGrabWhileAGrabWindsDownStopsItInstead) {
    test::World world;
    Rig r = makeRig(world, {0, 50, 0});
    world.frames(1);
    int stops = 0;
    // This condition counts the stop attempts that reach it and returns true, so that the attempt
    // can go through.
    r.events->LedgeGrab.addStopCondition({}, [&] {
        ++stops;
        return true;
    });
    // Grounded: false at once, without the stop attempt.
    r.parkour->ledgeGrab().m_IsLedgeGrabbing = true;
    r.parkour->ledgeGrab().m_LedgeGrabable = true;
    setMotion(r, true);
    EXPECT_FALSE(r.parkour->CanStart_LedgeGrab());
    // In the air with a grab still marked: refuses and tries to stop the activity (which is
    // not active, so no stop condition is asked).
    setMotion(r, false);
    // With the activity really started, the stop attempt made inside the rule reaches the counting
    // condition: the count goes to 1 and the activity ends.
    r.events->LedgeGrab.start();
    r.parkour->ledgeGrab().m_IsLedgeGrabbing = true;
    EXPECT_FALSE(r.parkour->CanStart_LedgeGrab());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(r.events->LedgeGrab.active());
    // Otherwise the answer is the probe's flag.
    r.parkour->ledgeGrab().m_IsLedgeGrabbing = false;
    r.parkour->ledgeGrab().m_LedgeGrabable = true;
    EXPECT_TRUE(r.parkour->CanStart_LedgeGrab());
    r.parkour->ledgeGrab().m_LedgeGrabable = false;
    EXPECT_FALSE(r.parkour->CanStart_LedgeGrab());
}

// --- effects ------------------------------------------------------------------------------------

class ParkourEffects : public ::testing::Test {
  protected:
    // Leaves each test with a player in the air moving forward at 10, after 2 s of running so that
    // the wall-run block from activation is over.
    void SetUp() override {
        r = makeRig(world, {0, 50, 0});
        world.frames(1);
        world.engine().runSeconds(2.0);
        setMotion(r, false, {0, 0, 10});
    }
    // Declared before r, so the world is built first and destroyed last; r holds pointers to
    // objects that live in it.
    test::World world;
    Rig r;
};

// Follows one wall jump from a wall run to its end. Starting it stops the run and blocks the other
// jumps; stopping it clears that block, refills the double jumps and disarms the wall.
TEST_F(ParkourEffects, WallJumpDuringAWallRunEndsItAndRestoresDoubleJumpsWhenDone) {
    auto& p = *r.parkour;
    p.DoubleJumpCount = 2;
    r.events->WallRun.start();
    EXPECT_TRUE(p.wallRun().m_IsWallRunning && p.wallHang().m_WallJumpAble && p.wallHang().m_CanWallHang);
    // The run start has armed the wall jump but the rule also wants a non-zero normal, so one is
    // given by hand. Without it the tryStart below would be refused.
    p.wallHang().m_WallJumpHitNormal = {-1, 0, 0};
    // Emptied so that the refill is visible: 0 now, DoubleJumpCount = 2 after the stop.
    p.doubleJump().m_currentDoubleJump = 0;
    ASSERT_TRUE(r.events->WallJump.tryStart());
    EXPECT_FALSE(r.events->WallRun.active());
    EXPECT_FALSE(p.wallRun().m_IsWallRunning);
    EXPECT_FALSE(p.wallHang().m_MotorWallJumpDone);
    EXPECT_FALSE(r.events->MotorJumpDone.get());
    // Both rules refuse while m_MotorWallJumpDone is false, although the wall run that would also
    // have blocked the double jump is already over.
    EXPECT_FALSE(p.CanStart_DoubleJump());
    EXPECT_FALSE(p.CanStart_Jump());
    // Away from the wall and up by WallJumpUpForce; the view adds k x forward force.
    const Vec3 t = r.events->MotorThrottle.get();
    // The normal (-1, 0, 0) turns the push towards negative x, and the forward speed adds nothing
    // on that axis because the camera looks along z.
    EXPECT_NEAR(t.x, -0.1f, 0.01f);
    EXPECT_GT(t.y, 0.3f - 0.001f);
    // The fall speed is set afresh to about -0.0039, so speed gathered in an earlier fall does not
    // eat into the jump.
    EXPECT_NEAR(r.events->FallSpeed.get(), -9.81f * 0.2f * 0.002f, 1e-5f);

    ASSERT_TRUE(r.events->WallJump.tryStop());
    EXPECT_TRUE(p.wallHang().m_MotorWallJumpDone);
    EXPECT_TRUE(r.events->MotorJumpDone.get());
    EXPECT_TRUE(p.doubleJump().m_DoubleJumpAble);
    EXPECT_EQ(p.doubleJump().m_currentDoubleJump, 2);
    EXPECT_FALSE(p.wallHang().m_WallJumpAble);
}

TEST_F(ParkourEffects, WallJumpPushesAlongTheCameraAsItStandsNow) {
    auto& p = *r.parkour;
    // The camera applied yaw 0, then the body turned to +x without it applying again (the
    // wall-run steering does this between camera updates): the camera now looks along +x.
    r.camera->setRotation({0, 0}, true, true);
    r.root->transform().setRotation(euler(0.f, 90.f, 0.f));
    setMotion(r, false, {10, 0, 0});  // forward speed 10: k = 1
    p.wallHang().m_WallJumpHitNormal = {0, 0, 1};
    r.events->WallJump.start();
    const Vec3 t = r.events->MotorThrottle.get();
    // The forward push must land on x, where the turned body points the camera. With the stale yaw
    // 0 it would go to z instead, on top of the push from the wall, and both checks would fail.
    EXPECT_NEAR(t.x, p.WallJumpForwardForce, 1e-5f);
    EXPECT_NEAR(t.z, p.WallJumpForce, 1e-5f);
}

// The rules read these flags rather than the activities, so each flag has to follow its activity's
// start and stop. The "Done" flags run the other way: false while the move is under way.
TEST_F(ParkourEffects, FlagsMirrorTheirActivities) {
    auto& p = *r.parkour;
    auto& e = *r.events;
    // activity is a reference to the handler's own activity and flag is a callable, so the state
    // is read anew at each check instead of once when the table is built.
    struct Mirror {
        const char* name;
        Activity& activity;
        std::function<bool()> flag;
    };
    const Mirror mirrors[] = {
        {"WallRun", e.WallRun, [&] { return p.wallRun().m_IsWallRunning; }},
        {"WallHang", e.WallHang, [&] { return p.wallHang().m_IsWallHanging; }},
        {"Dash", e.Dash, [&] { return p.dash().m_Dashing && !p.dash().m_MotorDashDone; }},
        {"GroundSlide", e.GroundSlide, [&] { return p.groundSlide().m_GroundSliding; }},
        {"DoubleJump", e.DoubleJump, [&] { return !p.doubleJump().m_MotorDoubleJumpDone; }},
        {"WallJump", e.WallJump, [&] { return !p.wallHang().m_MotorWallJumpDone; }},
    };
    // Each activity is stopped before the next one starts, which keeps moves that end or block one
    // another from disturbing the result.
    for (const auto& m : mirrors) {
        SCOPED_TRACE(m.name);
        EXPECT_FALSE(m.flag());
        m.activity.start();
        EXPECT_TRUE(m.flag());
        m.activity.stop();
        EXPECT_FALSE(m.flag());
    }
}

// The input is used at its own length, so a half-pushed stick gives half a dash: (0.3, 0.4) has
// length 0.5 and the summed push is 0.5 x MotorDashForce.
TEST_F(ParkourEffects, DashPushIsTheUnnormalisedInputOverFiveSteps) {
    auto& p = *r.parkour;
    p.dash().m_CurrentDash = 1;
    r.events->InputMoveVector.set({0.3f, 0.4f});  // length 0.5
    r.events->Dash.start();
    EXPECT_EQ(p.dash().m_CurrentDash, 0);
    const MotorState s = r.motor->saveState();
    // The push is queued as soft force, one entry per step, so its full size shows only in the sum
    // of the five entries.
    ASSERT_EQ(s.softForce.size(), 5u);
    Vec3 sum(0.f);
    for (Vec3 f : s.softForce)
        sum += f;
    EXPECT_NEAR(magnitude(sum), 0.5f * p.MotorDashForce, 1e-4f);
    // 0.3 / 0.4 = 0.75: the direction of the input survives the split into steps.
    EXPECT_NEAR(sum.x / sum.z, 0.75f, 1e-4f);
    r.events->Dash.stop();
    // Stopping sets the next allowed dash one DashCooldown after the current clock; the charge
    // spent at the start is recovered separately.
    EXPECT_NEAR(p.dash().m_CanDashAgain, world.engine().time().time() + p.DashCooldown, 1e-6);
}

// The vertical throttle is replaced, not added to: it goes from -0.2 to DoubleJumpForce, so a
// falling player gets the same lift as a rising one. The forward push goes in as external force
// and leaves the throttle's x and z alone.
TEST_F(ParkourEffects, DoubleJumpKeepsHorizontalThrottleAndDropsSoftForces) {
    auto& p = *r.parkour;
    // A push spread over ten steps, still pending when the jump starts, gives the jump something
    // to drop.
    r.motor->addSoftForce({0, 0, 1}, 10);
    r.events->MotorThrottle.set({0.05f, -0.2f, 0.07f});
    r.events->InputMoveVector.set({0, 1});
    p.doubleJump().m_currentDoubleJump = 1;
    r.events->DoubleJump.start();
    EXPECT_EQ(p.doubleJump().m_currentDoubleJump, 0);
    EXPECT_TRUE(r.motor->saveState().softForce.empty());
    const Vec3 t = r.events->MotorThrottle.get();
    EXPECT_FLOAT_EQ(t.x, 0.05f);
    EXPECT_FLOAT_EQ(t.y, p.DoubleJumpForce);
    EXPECT_FLOAT_EQ(t.z, 0.07f);
    EXPECT_NEAR(r.motor->saveState().externalForce.z, p.DoubleJumpForwardForce, 1e-5f);
    r.events->DoubleJump.stop();
    EXPECT_TRUE(p.doubleJump().m_DoubleJumpAble);
    EXPECT_EQ(p.doubleJump().m_currentDoubleJump, 0);  // the count is not given back
}

// A FallImpact clears the hang and grab flags and the stored wall normal, re-arms the double jump
// and refills its charges. The next wall run is allowed at once, unless the landing itself ended
// one.
TEST_F(ParkourEffects, LandingResetWithAndWithoutAWallRun) {
    auto& p = *r.parkour;
    // No frame runs in this test, so the clock stands still and the timers can be compared with
    // this value exactly.
    const double now = world.engine().time().time();
    p.wallRun().m_WallRunHitNormal = {1, 0, 0};
    p.ledgeGrab().m_IsHanging = p.wallHang().m_IsWallHanging = p.ledgeGrab().m_IsLedgeGrabbing = true;
    p.doubleJump().m_currentDoubleJump = 0;
    p.doubleJump().m_DoubleJumpAble = false;
    r.events->InputAllowGameplay.set(false);
    r.events->FallImpact.send(0.2f);
    EXPECT_DOUBLE_EQ(p.wallRun().m_CanWallRunAgain, now);
    EXPECT_TRUE(p.doubleJump().m_DoubleJumpAble);
    EXPECT_EQ(p.doubleJump().m_currentDoubleJump, p.DoubleJumpCount);
    EXPECT_FALSE(p.ledgeGrab().m_IsHanging || p.wallHang().m_IsWallHanging ||
                 p.ledgeGrab().m_IsLedgeGrabbing);
    EXPECT_TRUE(sameVector(p.wallRun().m_WallRunHitNormal, Vec3(0.f)));

    // Landing mid-run: the run's own stop pushes the next run back by the timeout.
    r.events->WallRun.start();
    r.events->FallImpact.send(0.2f);
    EXPECT_FALSE(r.events->WallRun.active());
    // The timeout set by the run's stop has to be the value left standing. A landing reset that
    // wrote the plain current time after it would allow a new run immediately.
    EXPECT_DOUBLE_EQ(p.wallRun().m_CanWallRunAgain, now + p.WallRunAgainTimeout);
}

// The player hangs for a distance above 1 and below 10; at 1 or less it vaults. The value 10 does
// not hang either, while 9.9 still does. Gameplay input is switched off in both outcomes.
TEST_F(ParkourEffects, LedgeGrabVaultsAtOrBelowTheVaultHeightAndHangsAbove) {
    struct Case {
        float distance;
        bool hangs;
    };
    for (Case c :
         {Case{1.0f, false}, Case{1.001f, true}, Case{0.5f, false}, Case{9.9f, true}, Case{10.f, false}}) {
        SCOPED_TRACE(c.distance);
        // Each distance gets its own world and rig in place of the fixture's, since a started grab
        // leaves flags and blocked input behind.
        test::World w;
        Rig rig = makeRig(w, {0, 50, 0});
        w.frames(1);
        // Written after the first frame and directly before the start, so that no frame can
        // replace the distance the start effect reads.
        rig.parkour->DistancePlayerToTop = c.distance;
        rig.events->LedgeGrab.start();
        EXPECT_TRUE(rig.parkour->ledgeGrab().m_IsLedgeGrabbing);
        EXPECT_FALSE(rig.events->InputAllowGameplay.get());
        EXPECT_EQ(rig.parkour->ledgeGrab().isLiningUp, c.hangs);
        EXPECT_EQ(rig.parkour->ledgeGrab().m_IsHanging, c.hangs);
    }
}

// The hook stores whatever its probe returns, even an empty hit with a zero normal. What happens
// then depends on the stored normal and on whether an ignore tag is set, and both cases are pinned
// here.
TEST_F(ParkourEffects, CollisionHookPassesAnEmptyProbeHitOn) {
    auto& p = *r.parkour;
    // Nothing within reach of the probe: the hit is empty. The stored run normal is zero, so
    // the empty hit counts as "the same wall" and postpones the next run; the wall jump is
    // armed with a zero normal (which its rule refuses) and the double jump is disarmed.
    p.wallRun().m_WallRunHitNormal = Vec3(0.f);
    p.doubleJump().m_DoubleJumpAble = true;
    // A non-zero start value shows that the empty hit really overwrites the hang normal with zero.
    p.wallHang().m_WallHangHitNormal = {1, 0, 0};
    ControllerHit contact;
    // The contact lies 5 units ahead in open air, where the world holds no wall for the probe to
    // find.
    contact.point = r.root->transform().position() + Vec3(0, 1, 5);
    const double now = world.engine().time().time();
    p.onControllerColliderHit(contact);
    EXPECT_DOUBLE_EQ(p.wallRun().m_CanWallRunAgain, now + p.WallRunAgainTimeout);
    EXPECT_TRUE(p.wallHang().m_WallJumpAble);
    EXPECT_FALSE(p.doubleJump().m_DoubleJumpAble);
    EXPECT_FALSE(p.CanStart_WallJump());
    EXPECT_TRUE(p.wallHang().m_CanWallHang);
    EXPECT_TRUE(sameVector(p.wallHang().m_WallHangHitNormal, Vec3(0.f)));

    // With an ignore tag set, the empty hit arms and disarms nothing.
    p.IgnoreWallJumpTag = "Glass";
    // The flags are put back to the opposite of what the first call left, so an unchanged value
    // proves that the second call did not touch them.
    p.wallHang().m_WallJumpAble = false;
    p.wallHang().m_CanWallHang = false;
    p.wallHang().m_WallHangHitNormal = {1, 0, 0};
    p.doubleJump().m_DoubleJumpAble = true;
    p.onControllerColliderHit(contact);
    EXPECT_FALSE(p.wallHang().m_WallJumpAble);
    EXPECT_TRUE(p.doubleJump().m_DoubleJumpAble);
    EXPECT_FALSE(p.wallHang().m_CanWallHang);
}

// With the time scale at 0, a force worked out by dividing by scaled time could become infinite or
// NaN and spread into the position. The upward throttle must instead be exactly WallJumpUpForce.
TEST_F(ParkourEffects, PausedWallJumpStaysFinite) {
    auto& p = *r.parkour;
    p.wallHang().m_WallJumpAble = true;
    p.wallHang().m_WallJumpHitNormal = {1, 0, 0};
    world.engine().time().setTimeScale(0.f);
    r.events->WallJump.start();
    EXPECT_TRUE(std::isfinite(r.events->MotorThrottle.get().y));
    EXPECT_FLOAT_EQ(r.events->MotorThrottle.get().y, p.WallJumpUpForce);
}

}  // namespace
