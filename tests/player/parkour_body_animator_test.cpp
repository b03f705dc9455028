/*
 * Checks how a body model follows the parkour player it hangs under, by writing the parkour state
 * by hand and reading back the Animator's parameters and the body's place and turn. The parameter
 * test calls UpdateAnimator itself, while the pose tests run frames so that the whole player
 * updates. A grab turns the body to the wall and shifts it, a hang alone freezes its turn, and the
 * first-person view sets it back from the root. Pose tests let the player settle on the floor
 * first, because a landing would end a grab.
 */
#include "player/parkour_body_animator.hpp"

#include <cmath>

#include "player_fixture.hpp"

namespace {

using eng::Vec3;

// How each move leaves the parkour controller's state.
struct Move {
    const char* name;
    // The flags are independent: a ledge hang sets grabbing and hanging together, and either can
    // also stand alone.
    bool grabbing, hanging, wallRunning, dashing, sliding, wallHanging;
    // These go to DistancePlayerToTop and m_WallAngle. In the rows a wall on the right has a
    // positive angle, 84, and one on the left a negative one, -77.
    float height, wallAngle;
};

TEST(ParkourBodyAnimator, EveryParameterFollowsTheParkourStateMoveByMove) {
    const Move moves[] = {
        {"standing", false, false, false, false, false, false, 0.f, 0.f},
        {"vault", true, false, false, false, false, false, 0.9f, 0.f},
        {"ledge hang", true, true, false, false, false, false, 1.6f, 0.f},
        {"hanging without a grab", false, true, false, false, false, false, 1.2f, 0.f},
        {"wall run on the right", false, false, true, false, false, false, 0.f, 84.f},
        {"wall run on the left", false, false, true, false, false, false, 0.f, -77.f},
        {"dash", false, false, false, true, false, false, 0.f, 0.f},
        {"ground slide", false, false, false, false, true, false, 0.f, 0.f},
        {"wall hang", false, false, false, false, false, true, 0.f, 12.f},
    };
    test::World world;
    pltest::Player p = pltest::makePlayer(world);
    world.frames(2);
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        ac_FPParkour& k = *p.parkour;
        // Every row writes all six flags and both numbers, so nothing is left over from the move
        // before and one player serves for all rows.
        k.ledgeGrab().m_IsLedgeGrabbing = m.grabbing;
        k.ledgeGrab().m_IsHanging = m.hanging;
        k.wallRun().m_IsWallRunning = m.wallRunning;
        k.dash().m_Dashing = m.dashing;
        k.groundSlide().m_GroundSliding = m.sliding;
        k.wallHang().m_IsWallHanging = m.wallHanging;
        k.DistancePlayerToTop = m.height;
        k.wallRun().m_WallAngle = m.wallAngle;
        // Called directly instead of running a frame, so no other component can change the state
        // between writing it and reading the parameters.
        p.animator->UpdateAnimator();
        const eng::Animator& a = *p.params;
        // One flag drives both the Start and the Is parameter, so the Start one stays true as long
        // as the move lasts and is not a one-frame pulse.
        EXPECT_EQ(a.getBool("StartLedgeGrab"), m.grabbing);
        EXPECT_EQ(a.getBool("IsLedgeGrabbing"), m.grabbing);
        EXPECT_EQ(a.getBool("IsLedgeHanging"), m.hanging);
        EXPECT_EQ(a.getBool("Hanging"), m.hanging);
        EXPECT_FLOAT_EQ(a.getFloat("ParkourHeight"), m.height);
        EXPECT_EQ(a.getBool("WallRunning"), m.wallRunning);
        EXPECT_EQ(a.getBool("StartDash"), m.dashing);
        EXPECT_EQ(a.getBool("IsDashing"), m.dashing);
        EXPECT_EQ(a.getBool("StartGroundSlide"), m.sliding);
        EXPECT_EQ(a.getBool("IsGroundSliding"), m.sliding);
        EXPECT_EQ(a.getBool("StartWallHang"), m.wallHanging);
        EXPECT_EQ(a.getBool("IsWallHanging"), m.wallHanging);
        EXPECT_FLOAT_EQ(a.getFloat("WallAngle"), m.wallAngle);
        // The framework's own parameters are set too.
        EXPECT_TRUE(a.has("Speed"));
        EXPECT_TRUE(a.has("IsGrounded"));
    }
}

TEST(ParkourBodyAnimator, DuringALedgeGrabTheBodyFacesTheWallWhereverTheViewTurns) {
    test::World world;
    pltest::Player p = pltest::makePlayer(world);
    p.animator->LedgeGrabOffsetPosition = {0.f, 0.1f, 0.25f};
    world.frames(30);  // landed and settled: the landing would end a grab
    const Vec3 rest = p.body->transform().position();
    // The wall's face looks toward -x: the body must face +x, the view looks elsewhere.
    p.parkour->ledgeGrab().m_IsLedgeGrabbing = true;
    p.parkour->ledgeGrab().m_IsHanging = true;
    p.parkour->ledgeGrab().m_ClimbObjectNormal = {-1.f, 0.f, 0.f};
    for (float yaw : {-120.f, 10.f, 170.f}) {
        p.look(yaw);
        world.frames(1);
        const Vec3 f = p.body->transform().forward();
        EXPECT_NEAR(f.x, 1.f, 1e-4f) << "view yaw " << yaw;
        EXPECT_NEAR(f.y, 0.f, 1e-4f);
        // The offset is added along the world's axes, whatever the yaw of view or body. If each
        // frame added to the last, the body would be 0.3 up by the third yaw instead of 0.1.
        EXPECT_NEAR(eng::distance(p.body->transform().position(), rest + p.animator->LedgeGrabOffsetPosition),
                    0.f, 1e-4f)
            << "shifted once a frame, not piling up";
    }
    // After the grab it stands where it did and turns with the view again.
    p.parkour->ledgeGrab().m_IsLedgeGrabbing = false;
    p.parkour->ledgeGrab().m_IsHanging = false;
    world.frames(1);
    EXPECT_NEAR(eng::distance(p.body->transform().position(), rest), 0.f, 1e-4f);
}

TEST(ParkourBodyAnimator, HangingOrGrabbingHoldsTheBodysTurnAndSpineTwist) {
    struct Case {
        const char* name;
        bool grabbing, hanging;
    };
    for (const Case c : {Case{"hanging alone", false, true}, Case{"grabbing alone", true, false},
                         Case{"hanging from a grab", true, true}}) {
        SCOPED_TRACE(c.name);
        test::World world;
        pltest::Player p = pltest::makePlayer(world);
        // A narrow angle makes the later turn count: the view goes from 20 to 130 degrees, 110 in
        // all, far more than the 30 allowed before the feet follow.
        p.animator->FeetAdjustAngle = 30.f;
        world.frames(30);
        p.look(20.f);
        world.frames(2);
        const float yaw = p.animator->bodyYaw();
        const eng::Vec2 spine = p.animator->spine();
        p.parkour->ledgeGrab().m_IsLedgeGrabbing = c.grabbing;
        p.parkour->ledgeGrab().m_IsHanging = c.hanging;
        p.parkour->ledgeGrab().m_ClimbObjectNormal = {0.f, 0.f, -1.f};
        p.look(130.f, 30.f);  // far past the feet angle: the feet would step round
        world.frames(30);
        // bodyYaw() and spine() are the animator's own values. They must hold in all three cases,
        // even when a grab points the model itself at the wall.
        EXPECT_FLOAT_EQ(p.animator->bodyYaw(), yaw);
        EXPECT_EQ(p.animator->spine(), spine);
        // During a grab the model faces the wall, here +z, so its forward matches the held yaw
        // only when it hangs without one.
        if (!c.grabbing) {
            // Hanging alone does not move or turn the body: it keeps the turn it had.
            const Vec3 f = p.body->transform().forward();
            // Yaw is measured from +z towards +x, hence atan2(x, z): forward (1, 0, 0) is 90
            // degrees.
            EXPECT_NEAR(std::atan2(f.x, f.z) * eng::kRad2Deg, yaw, 1e-3f);
        }
        p.parkour->ledgeGrab().m_IsLedgeGrabbing = false;
        p.parkour->ledgeGrab().m_IsHanging = false;
        world.frames(30);
        EXPECT_NE(p.animator->bodyYaw(), yaw) << "turning again once let go";
    }
}

TEST(ParkourBodyAnimator, TheFeetAngleWidensForALedgeGrabAndComesBackToWhatItWas) {
    test::World world;
    pltest::Player p = pltest::makePlayer(world);
    world.frames(2);
    EXPECT_FLOAT_EQ(p.animator->m_originalFeetAdjustAngle, 80.f) << "saved at the start";
    p.animator->FeetAdjustAngle = 65.f;  // something changed it since
    // Starting a grab saves the angle in use at that moment, 65, before widening it to 95. With
    // only the 80 saved at the start, letting go would lose the change made since.
    p.events->LedgeGrab.start();
    EXPECT_FLOAT_EQ(p.animator->FeetAdjustAngle, 95.f);
    EXPECT_FLOAT_EQ(p.animator->m_originalFeetAdjustAngle, 65.f);
    p.events->LedgeGrab.stop();
    EXPECT_FLOAT_EQ(p.animator->FeetAdjustAngle, 65.f);
}

TEST(ParkourBodyAnimator, InFirstPersonTheBodyStandsALittleBehindTheEyes) {
    test::World world;
    pltest::Player p = pltest::makePlayer(world);
    p.animator->FirstPersonOffset = {0.f, 0.f, -0.22f};
    world.frames(30);
    p.look(90.f);  // facing +x: behind is -x
    world.frames(30);
    const Vec3 root = p.root->transform().position();
    // Unlike the ledge offset, this one turns with the body: at yaw 90 its local z lies along
    // world x, so -0.22 behind becomes -0.22 in x.
    EXPECT_NEAR(p.body->transform().position().x - root.x, -0.22f, 1e-3f);
    // One frame in third person is enough to drop the offset and put the body back on the root.
    p.camera->setFirstPerson(false);
    world.frames(1);
    EXPECT_NEAR(eng::distance(p.body->transform().position(), p.root->transform().position()), 0.f, 1e-3f);
}

}  // namespace
