/*
 * Checks the components that dress up a moving player: footsteps chosen by the texture underfoot,
 * a body that follows the view and feeds its animator, and how such components get an audio
 * source. The fixture lays a metal floor and puts a player rig on it; most tests then set event
 * values such as Rotation or InputMoveVector, advance the world and read the component. They use
 * steps where the player has to walk or fall, and frames where only the view turns.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/body_animator.hpp"
#include "platform/framework/footstep_manager.hpp"
#include "platform/render/components.hpp"
#include "player_fixture.hpp"

using namespace eng;
using namespace fwtest;

namespace {

class PlayerPartsTest : public ::testing::Test {
  protected:
    test::World world;
    PlayerRig p;
    void SetUp() override {
        // The box is 1 m thick and centred at -0.5, so its top lies at y = 0, just under the
        // player's start at 0.05.
        auto& floor = box(world, "Floor", {0, -0.5f, 0}, {400, 1, 400});
        floor.gameObject().addComponent<MeshRenderer>().texture = "metal";
        p = makePlayer(world, {0, 0.05f, 0}, true);
    }
    SilentAudioDevice& silent() { return *world.engine().service<Audio>().silentDevice(); }
};

TEST_F(PlayerPartsTest, FootstepsPlayTheSurfaceUnderfoot) {
    auto& steps = p.root->addComponent<FootstepManager>();
    // The position in this list is the surface number: "plaster" belongs to the first entry and
    // gives 0, "metal" gives 1, and a texture in neither gives -1. Number 5 is past the end, so
    // playSound reports false.
    steps.SurfaceTypes = {{"Concrete", {"concrete", "plaster"}, {"footstep_concrete_1"}},
                          {"Metal", {"metal"}, {"footstep_metal_1", "footstep_metal_2"}}};
    EXPECT_EQ(steps.surfaceForTexture("plaster"), 0);
    EXPECT_EQ(steps.surfaceForTexture("metal"), 1);
    EXPECT_EQ(steps.surfaceForTexture("glass"), -1);
    EXPECT_FALSE(steps.playSound(5));

    world.steps(3);
    EXPECT_EQ(steps.groundTexture(), "metal");
    // Drops whatever was played while the player settled, so only the sounds of the walk are
    // counted.
    silent().clearPlays();
    p.events->InputMoveVector.set({0, 1});
    world.steps(100);
    ASSERT_GE(silent().plays().size(), 3u);
    // rfind with position 0 can match only at the start of the string, which makes this a test for
    // the prefix.
    for (auto& play : silent().plays())
        EXPECT_EQ(play.clip.rfind("footstep_metal_", 0), 0u) << play.clip;
}

TEST_F(PlayerPartsTest, BodyKeepsItsFeetUntilTheViewTurnsTooFar) {
    auto& bodyObject = world.object("Body", {0, 0.05f, 0}, &p.root->transform());
    auto& body = bodyObject.addComponent<BodyAnimator>();
    body.FeetAdjustAngle = 80;
    world.frames(2);
    p.events->Rotation.set({0, 50});
    world.frames(30);
    EXPECT_NEAR(body.bodyYaw(), 0.f, 1e-3f);  // within the limit: the feet stay
    EXPECT_NEAR(body.spine().x, 50 * body.SpineTwistShare, 1e-3f);
    p.events->Rotation.set({0, 120});
    world.frames(1);
    // The view is at 120 and the feet may lag by at most 80, so a single frame must already bring
    // the body to 120 - 80 = 40 degrees.
    EXPECT_GE(body.bodyYaw(), 40.f - 1e-3f);  // never further than the limit
    world.frames(60);
    EXPECT_NEAR(body.bodyYaw(), 120.f, 1e-3f);  // stepped round to face the view
}

TEST_F(PlayerPartsTest, BodyAnimatorWritesLocomotionParameters) {
    auto& bodyObject = world.object("Body", {0, 0.05f, 0}, &p.root->transform());
    auto& body = bodyObject.addComponent<BodyAnimator>();
    world.steps(3);
    p.events->Run.start();
    p.events->InputMoveVector.set({0, 1});
    world.steps(150);
    Animator& a = *body.animator();
    // The running speed at which the motor settles: 6 x 0.35 / 0.17, about 12.35 m/s.
    EXPECT_NEAR(a.getFloat("Forward"), 12.35f, 0.3f);
    EXPECT_NEAR(a.getFloat("Strafe"), 0.f, 0.05f);
    EXPECT_TRUE(a.getBool("IsGrounded"));
    EXPECT_TRUE(a.getBool("IsRunning"));
    EXPECT_TRUE(a.getBool("IsMoving"));
    EXPECT_FALSE(a.getBool("IsCrouching"));
    ASSERT_TRUE(p.events->Jump.tryStart());
    // Half a second at 0.02 s a step: past the top of the jump but not yet landed, so the vertical
    // movement is negative.
    world.steps(25);
    EXPECT_FALSE(a.getBool("IsGrounded"));
    EXPECT_LT(a.getFloat("VerticalMove"), 0.f);  // coming down
}

// Adds its offset after the base has placed the body. If the base did not set the position afresh
// each frame, the offsets would add up, giving z = 3 after three frames where 1 is expected.
class ShiftingBody : public BodyAnimator {
  public:
    int fastFalls = 0;
    void lateUpdate() override {
        BodyAnimator::lateUpdate();
        transform().setPosition(transform().position() + Vec3(0, 0, 1));  // a per-frame offset
    }
    void OnFastFall() override { ++fastFalls; }
};

// What a game variant does while the player hangs: the body is held, not turned.
class HeldBody : public BodyAnimator {
  public:
    // With both overrides empty the body's yaw stays at 0, so Turn has to come from the change of
    // the view and not from the body's own turning.
    void UpdateBody() override {}
    void UpdateSpine() override {}
};

TEST_F(PlayerPartsTest, TurnStartsAtZeroEvenWhenTheBodyIsHeld) {
    p.events->Rotation.set({0, 90});
    auto& bodyObject = world.object("Body", {0, 0.05f, 0}, &p.root->transform());
    auto& body = bodyObject.addComponent<HeldBody>();
    // The view already stands at 90 degrees, but the first frame has no earlier view to compare
    // with, so Turn must be 0 and not a jump from zero.
    world.frames(1);
    EXPECT_NEAR(body.animator()->getFloat("Turn"), 0.f, 1e-3f);
    p.events->Rotation.set({0, 100});
    world.frames(1);
    EXPECT_NEAR(body.animator()->getFloat("Turn"), 10.f * 60.f, 1.f);  // 10 degrees in a 1/60 s frame
    EXPECT_NEAR(body.bodyYaw(), 0.f, 1e-3f);
}

TEST_F(PlayerPartsTest, BodyPlacementIsFreshEachFrameAndAHardFallIsSeenOnce) {
    auto& bodyObject = world.object("Body", {0, 0.05f, 0}, &p.root->transform());
    auto& body = bodyObject.addComponent<ShiftingBody>();
    world.frames(3);
    EXPECT_NEAR(bodyObject.transform().localPosition().z, 1.f, 1e-4f);  // shifted once, not three times
    box(world, "Tower", {50, 49.5f, 0}, {4, 1, 4});
    p.root->transform().setPosition({50, 50.05f, 0});
    world.steps(5);
    // The tower top reaches from z = -2 to 2, so at z = 6 there is only the floor, 60 m below. The
    // fall lasts many steps, yet OnFastFall must be called once and not on each of them.
    p.root->transform().setPosition({50, 60, 6});  // off the edge of the tower top, 60 m up
    world.steps(200);
    EXPECT_EQ(body.fastFalls, 1);
}

TEST_F(PlayerPartsTest, FrameworkComponentsFindTheirAudioSource) {
    auto& source = p.root->addComponent<AudioSource>();
    auto& steps = p.root->addComponent<FootstepManager>();
    // A source already on the object is used as it is; only an object without one gets a new
    // source, and that one must not play by itself.
    EXPECT_EQ(steps.audio(), &source);
    auto& other = world.object("Other").addComponent<FootstepManager>();
    ASSERT_NE(other.audio(), nullptr);  // made one of its own
    EXPECT_FALSE(other.audio()->playOnAwake);
}

}  // namespace
