/*
 * Runs the humanoid body's animation states from hand-set parameters and checks the states, the
 * blends and where the bones end up. Model puts an Animator and a HumanoidBody on one object and
 * steps the clock through advance, so poses depend on the time a test asks for and not on engine
 * frames. A test sets parameters, runs some seconds, then reads a layer's state or the bone
 * transforms. The base layer carries the moves, while the arms layer can touch a wall at the same
 * time.
 */
#include "player/body_controller.hpp"

#include <cstdio>
#include <functional>

#include "player_fixture.hpp"

namespace {

using eng::Animator;

// A body model alone, its parameters set by hand and its clock run by the test.
struct Model {
    test::World world;
    eng::GameObject& obj = world.object("Body");
    Animator& a = obj.addComponent<Animator>();
    HumanoidBody& body = obj.addComponent<HumanoidBody>();

    Model() {
        // Without this the animator could also advance with the world, and the times in the tests
        // would no longer be exact.
        a.autoUpdate = false;
        a.setBool("IsGrounded", true);
    }
    void run(float seconds, float dt = 1.f / 60.f) {
        // The margin absorbs rounding in the summed steps, which could otherwise add one step too
        // many. A run of 1/60 s takes exactly one default step, and 0.5 s takes about 30.
        for (float t = 0; t < seconds - 1e-6f; t += dt)
            a.advance(dt);
    }
    std::string_view state(int layer = kBaseLayer) const { return a.controller()->currentState(layer); }
};

struct MoveCase {
    const char* state;
    // Parameter changes that take the model from Idle into the state, and those that make it leave
    // again.
    std::function<void(Animator&)> enter, leave;
    const char* after;       // where leaving ends up
    float leaveTime = 0.1f;  // seconds to get there (one-shot moves play out)
};

TEST(BodyController, EveryMoveIsEnteredWithABlendAndLeftForWhatFollows) {
    const MoveCase moves[] = {
        {"Move", [](Animator& a) { a.setFloat("Speed", 5.f); }, [](Animator& a) { a.setFloat("Speed", 0.f); },
         "Idle"},
        {"Crouch", [](Animator& a) { a.setBool("IsCrouching", true); },
         [](Animator& a) { a.setBool("IsCrouching", false); }, "Idle"},
        {"Air",
         [](Animator& a) {
             a.setBool("IsGrounded", false);
             a.setFloat("VerticalMove", 0.5f);
         },
         [](Animator& a) { a.setBool("IsGrounded", true); }, "Land"},
        {"WallRun", [](Animator& a) { a.setBool("WallRunning", true); },
         [](Animator& a) {
             // Clearing the flag while still grounded would not lead to the air, so the ground is
             // taken away as well.
             a.setBool("WallRunning", false);
             a.setBool("IsGrounded", false);
         },
         "Air"},
        {"LedgeHang",
         [](Animator& a) {
             // All four flags together give a hang; the first two alone give the Vault case below.
             for (const char* p : {"StartLedgeGrab", "IsLedgeGrabbing", "IsLedgeHanging", "Hanging"})
                 a.setBool(p, true);
         },
         [](Animator& a) {
             // The two grab flags stay set. From Idle they lead to Vault, but from a hang they
             // lead to Climb, so the result depends on the state being left.
             a.setBool("IsLedgeHanging", false);
             a.setBool("Hanging", false);
         },
         "Climb"},
        {"Vault",
         [](Animator& a) {
             a.setBool("StartLedgeGrab", true);
             a.setBool("IsLedgeGrabbing", true);
         },
         [](Animator& a) {
             a.setBool("StartLedgeGrab", false);
             a.setBool("IsLedgeGrabbing", false);
         },
         "Idle"},
        {"WallHang", [](Animator& a) { a.setBool("IsWallHanging", true); },
         [](Animator& a) {
             a.setBool("IsWallHanging", false);
             a.setBool("IsGrounded", false);
         },
         "Air"},
        {"Slide", [](Animator& a) { a.setBool("IsGroundSliding", true); },
         [](Animator& a) {
             a.setBool("IsGroundSliding", false);
             // The speed set here decides what follows: a slide ending with speed goes on to Move
             // instead of Idle.
             a.setFloat("Speed", 3.f);
         },
         "Move"},
        {"Dash", [](Animator& a) { a.setBool("IsDashing", true); },
         [](Animator& a) {
             a.setBool("IsDashing", false);
             a.setFloat("Speed", 7.f);
         },
         "Move"},
        {"WallJump", [](Animator& a) { a.setTrigger("WallJumpKick"); },
         [](Animator& a) { a.setBool("IsGrounded", false); }, "Air", 0.6f},
        {"DoubleJump", [](Animator& a) { a.setTrigger("DoubleJumpTuck"); },
         [](Animator& a) { a.setBool("IsGrounded", false); }, "Air", 0.6f},
        {"Death", [](Animator& a) { a.setBool("IsDead", true); },
         [](Animator& a) { a.setBool("IsDead", false); }, "Idle"},
    };
    for (const MoveCase& m : moves) {
        SCOPED_TRACE(m.state);
        // A fresh model for each case, so no parameter or trigger is carried over from the one
        // before.
        Model model;
        model.run(0.5f);
        ASSERT_EQ(model.state(), "Idle");
        m.enter(model.a);
        // Exactly one step, so the new state must already be current while the blend from Idle is
        // still under way.
        model.run(1.f / 60.f);
        EXPECT_EQ(model.state(), m.state);
        const eng::AnimationController& c = *model.a.controller();
        EXPECT_TRUE(c.blending(kBaseLayer)) << "eased into, not snapped";
        EXPECT_EQ(c.previousState(kBaseLayer), "Idle");
        // Longer than any entry blend in the table, so the pose has fully arrived before the move
        // is left.
        model.run(0.3f);
        EXPECT_FALSE(c.blending(kBaseLayer));
        m.leave(model.a);
        model.run(m.leaveTime);
        EXPECT_EQ(model.state(), m.after);
    }
}

TEST(BodyController, ALandingDipsThenSettlesAndTheClimbEndsAHangOnTheLedge) {
    Model model;
    model.a.setBool("IsGrounded", false);
    model.a.setFloat("VerticalMove", -0.7f);
    model.run(0.3f);
    model.a.setBool("IsGrounded", true);
    model.a.setFloat("VerticalMove", 0.f);
    model.run(0.1f);
    EXPECT_EQ(model.state(), "Land");
    // Taken by value at the low point of the landing, because the bone rises again during the next
    // run.
    const float hipsLow = model.body.bone(HumanBone::Hips)->transform().localPosition().y;
    EXPECT_LT(hipsLow, model.body.measures().hipHeight() - 0.1f) << "the knees take the landing";
    model.run(0.5f);
    EXPECT_EQ(model.state(), "Idle");
    EXPECT_GT(model.body.bone(HumanBone::Hips)->transform().localPosition().y, hipsLow + 0.08f);
}

TEST(BodyController, TheArmsLayerTouchesTheWallWhileTheLegsRun) {
    Model model;
    model.a.setBool("IsGrounded", false);
    model.a.setBool("WallRunning", true);
    model.a.setFloat("WallAngle", 80.f);  // the wall on the right
    model.a.setFloat("Speed", 10.f);
    model.run(0.5f);
    EXPECT_EQ(model.state(kBaseLayer), "WallRun");
    EXPECT_EQ(model.state(kArmsLayer), "WallTouch");
    // The right hand is out at the wall's side, well clear of the body; the left is not.
    const eng::Transform& body = model.obj.transform();
    // Measured in the body's own space, where x runs sideways and is positive on the right.
    const float right =
        body.inverseTransformPoint(model.body.bone(HumanBone::HandR)->transform().position()).x;
    const float left =
        body.inverseTransformPoint(model.body.bone(HumanBone::HandL)->transform().position()).x;
    EXPECT_GT(right, 0.45f);
    // The same limit mirrored: a left hand stretched out to its own side would lie below -0.45.
    EXPECT_GT(left, -0.45f);
    model.a.setBool("WallRunning", false);
    model.run(0.4f);
    EXPECT_EQ(model.state(kArmsLayer), "Free");
}

TEST(BodyController, InFirstPersonTheNeckAndHeadFoldAway) {
    Model model;
    eng::Transform& neck = model.body.bone(HumanBone::Neck)->transform();
    model.a.setBool("IsFirstPerson", true);
    model.run(1.f / 60.f);
    EXPECT_LT(neck.localScale().x, 0.01f);
    // The lossy scale includes the parents' scales, so shrinking the neck alone is enough to
    // shrink the head.
    EXPECT_LT(eng::magnitude(model.body.bone(HumanBone::Head)->transform().lossyScale()), 0.01f);
    model.a.setBool("IsFirstPerson", false);
    model.run(1.f / 60.f);
    EXPECT_FLOAT_EQ(neck.localScale().x, 1.f);
}

// Walking and running, the planted foot keeps still on the ground: the body travels at the
// speed while the legs, reaching for the foot's spot, carry the stride.
TEST(BodyController, PlantedFeetDoNotSlideAtAnyWalkingOrRunningSpeed) {
    for (float speed : {1.5f, 3.f, 6.4f, 9.f, 12.4f}) {
        SCOPED_TRACE(speed);
        Model model;
        model.a.setFloat("Speed", speed);
        model.a.setFloat("Forward", speed);
        // Steps half as long as the default catch the short contacts of fast running more finely.
        const float dt = 1.f / 120.f;
        model.run(0.5f, dt);  // into the cycle, past the blend
        const float ankle = model.body.measures().ankle;
        eng::Vec3 last[2];
        // Starts false so that the first sample is not compared with a previous position that does
        // not exist yet.
        bool planted[2] = {false, false};
        float worst = 0, slips = 0;
        int plantedSteps = 0, steps = 0;
        for (int i = 0; i < 240; ++i, ++steps) {
            // The animation does not carry the object forward, so the test moves it, 0.025 m a
            // step at 3 m/s. The pose is advanced after the move, so that the legs reach from the
            // new place.
            model.obj.transform().setPosition(model.obj.transform().position() + eng::Vec3(0, 0, speed * dt));
            model.a.advance(dt);
            for (int side = 0; side < 2; ++side) {
                const eng::Vec3 at =
                    model.body.bone(side ? HumanBone::FootR : HumanBone::FootL)->transform().position();
                // The foot bone sits at ankle height when the sole is on the ground; within 4 mm
                // above that counts as planted.
                const bool down = at.y < ankle + 0.004f;
                // Both this sample and the previous one must be planted, which leaves out the step
                // in which a foot touches down.
                if (down && planted[side]) {
                    // Height is left out and the distance is divided by the step time, giving a
                    // speord over the ground in m/s.
                    const float slip =
                        eng::magnitude(eng::Vec3(at.x - last[side].x, 0, at.z - last[side].z)) / dt;
                    worst = std::max(worst, slip);
                    slips += slip;
                    ++plantedSteps;
                }
                planted[side] = down;
                last[side] = at;
            }
        }
        // Both feet add to the count, so 240 steps allow up to 480 and more than 48 are required.
        // Stopping here also keeps the average below from dividing by zero.
        ASSERT_GT(plantedSteps, steps / 5) << "a foot is on the ground a good part of the time";
        EXPECT_LT(worst, 0.1f * speed) << "the fastest a planted foot moves over the ground";
        // At 3 m/s the average slip must stay under 0.06 m/s, while a single step may reach 0.3.
        EXPECT_LT(slips / float(plantedSteps), 0.02f * speed);
        std::printf("speed %.1f m/s: planted %d of %d foot-steps, worst slip %.3f m/s (%.1f %%)\n", speed,
                    plantedSteps, 2 * steps, worst, 100.f * worst / speed);
    }
    // The pace and the stride both rise with the speed.
    EXPECT_LT(strideAt(3.f, 0.9f, false).rate, strideAt(9.f, 0.9f, false).rate);
    EXPECT_LT(strideAt(3.f, 0.9f, false).halfStride, strideAt(9.f, 0.9f, false).halfStride);
}

}  // namespace
