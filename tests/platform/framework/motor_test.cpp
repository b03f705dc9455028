#include "platform/framework/motor.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "platform/net/network_view.hpp"
#include "player_fixture.hpp"

using namespace eng;
using namespace fwtest;

namespace {

class MotorTest : public ::testing::Test {
  protected:
    test::World world;
    void floor() { box(world, "Floor", {0, -0.5f, 0}, {400, 1, 400}); }
};

struct SpeedCase {
    const char* name;
    Vec2 input;
    bool run;
    float expected;  // m/s: 6 x acceleration / damping (x backwards factor)
};

TEST_F(MotorTest, WalkAndRunSettleAtTheirTerminalSpeeds) {
    const SpeedCase cases[] = {
        {"walk", {0, 1}, false, 6.f * 0.18f / 0.17f},
        {"run", {0, 1}, true, 6.f * 0.35f / 0.17f},
        {"strafe", {1, 0}, false, 6.f * 0.18f / 0.17f},
        {"backwards", {0, -1}, false, 6.f * 0.18f * 0.65f / 0.17f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::World w;
        box(w, "Floor", {0, -0.5f, 0}, {400, 1, 400});
        PlayerRig p = makePlayer(w, {0, 0.05f, 0});
        w.steps(5);
        ASSERT_TRUE(p.motor->grounded());
        if (c.run) p.events->Run.start();
        p.events->InputMoveVector.set(c.input);
        w.steps(150);  // 3 s
        EXPECT_NEAR(horizontalSpeed(p.events->Velocity.get()), c.expected, c.expected * 0.02f);
        EXPECT_TRUE(p.motor->grounded());
    }
}

TEST_F(MotorTest, MovesAlongTheYaw) {
    floor();
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    p.root->transform().setRotation(euler(0, 90, 0));  // facing +x
    p.events->InputMoveVector.set({0, 1});
    world.steps(50);
    const Vec3 pos = p.root->transform().position();
    EXPECT_GT(pos.x, 3.f);
    EXPECT_NEAR(pos.z, 0.f, 0.01f);
}

TEST_F(MotorTest, JumpRisesAboutOnePointOneMetres) {
    floor();
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    world.steps(5);
    const float start = p.root->transform().position().y;
    ASSERT_TRUE(p.events->Jump.tryStart());
    EXPECT_FALSE(p.events->MotorJumpDone.get());
    float top = start;
    for (int i = 0; i < 100; ++i) {
        world.steps(1);
        top = std::max(top, p.root->transform().position().y);
    }
    EXPECT_NEAR(top - start, 1.06f, 0.05f);
    EXPECT_TRUE(p.motor->grounded());
}

TEST_F(MotorTest, JumpNeedsGroundAndARelease) {
    floor();
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    world.steps(5);
    ASSERT_TRUE(p.events->Jump.tryStart());
    world.steps(3);
    p.events->Jump.stop();
    EXPECT_FALSE(p.events->Jump.tryStart());  // in the air
    world.steps(80);
    ASSERT_TRUE(p.motor->grounded());
    EXPECT_TRUE(p.events->Jump.tryStart());
    world.steps(80);
    // Still held (never stopped): landing does not make the jump done.
    EXPECT_TRUE(p.events->Jump.active());
    EXPECT_FALSE(p.events->MotorJumpDone.get());
    p.events->Jump.stop();
    EXPECT_TRUE(p.events->MotorJumpDone.get());
}

TEST_F(MotorTest, SoftForceIsSpreadOverExactlyTheStepsAsked) {
    // In open air, so no floor interferes; gravity does not touch the external force.
    PlayerRig p = makePlayer(world, {0, 100, 0});
    FPMotor& m = *p.motor;
    const Vec3 force{0, 0, 1.2f};
    const int steps = 6;
    m.addSoftForce(force, float(steps));
    ASSERT_EQ(m.state().softForce.size(), std::size_t(steps));
    const float damping = 1.f + m.PhysicsForceDamping * 1.2f;
    Vec3 expected{0.f};
    for (int i = 0; i < steps + 3; ++i) {
        const bool feeding = i < steps;
        m.step(0.02f);
        expected = (expected + (feeding ? force / float(steps) : Vec3(0.f))) / damping;
        EXPECT_NEAR(m.state().externalForce.z, expected.z, 1e-6f) << "step " << i;
        EXPECT_EQ(m.state().softForce.size(), std::size_t(feeding ? steps - i - 1 : 0));
    }
    // Rounded step counts and the 1-step floor.
    m.addSoftForce(force, 2.4f);
    EXPECT_EQ(m.state().softForce.size(), 2u);
    m.stopSoftForce();
    m.addSoftForce(force, 0.f);
    EXPECT_EQ(m.state().softForce.size(), 1u);
    EXPECT_FLOAT_EQ(m.state().softForce[0].z, 1.2f);
}

TEST_F(MotorTest, StopClearsEveryMotion) {
    floor();
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    world.steps(5);
    p.events->InputMoveVector.set({0, 1});
    world.steps(20);
    p.events->Jump.tryStart();
    p.motor->addForce({0.1f, 0, 0});
    p.motor->addSoftForce({0, 0, 0.5f}, 10);
    world.steps(2);
    p.events->InputMoveVector.set({0, 0});
    p.events->Stop.send();
    const MotorState& s = p.motor->state();
    EXPECT_EQ(s.throttle, Vec3(0));
    EXPECT_EQ(s.externalForce, Vec3(0));
    EXPECT_TRUE(s.softForce.empty());
    EXPECT_EQ(s.fallSpeed, 0.f);
}

TEST_F(MotorTest, FallImpactGrowsWithTheHeight) {
    struct Drop {
        float height, expected;  // the worked figures of the motor model
    };
    const Drop drops[] = {{3, 0.155f}, {10, 0.28f}, {20, 0.40f}};
    float previous = 0;
    for (const auto& d : drops) {
        SCOPED_TRACE(d.height);
        test::World w;
        box(w, "Floor", {0, -0.5f, 0}, {40, 1, 40});
        PlayerRig p = makePlayer(w, {0, d.height, 0});
        std::vector<float> impacts;
        p.events->FallImpact.add({}, [&](const float& f) { impacts.push_back(f); });
        w.steps(300);
        ASSERT_EQ(impacts.size(), 1u);
        EXPECT_NEAR(impacts[0], d.expected, d.expected * 0.04f);
        EXPECT_GT(impacts[0], previous);
        previous = impacts[0];
    }
}

TEST_F(MotorTest, ALandingEndsAnUpwardPushGivenInTheAir) {
    // A push up in the air (a wall run's lift) dies away slowly; without the landing ending it,
    // it bounced the character off the floor and landed it again for half a second.
    floor();
    PlayerRig p = makePlayer(world, {0, 1.5f, 0});
    std::vector<float> impacts;
    p.events->FallImpact.add({}, [&](const float& f) { impacts.push_back(f); });
    world.steps(2);
    p.motor->addForce({0, 0.03f, 0});
    int airborneAfterLanding = 0;
    for (int i = 0; i < 150; ++i) {
        world.steps(1);
        if (!impacts.empty() && !p.motor->grounded()) ++airborneAfterLanding;
    }
    EXPECT_EQ(impacts.size(), 1u);
    EXPECT_EQ(airborneAfterLanding, 0);
}

TEST_F(MotorTest, CrouchRefusesToStandUnderACeiling) {
    floor();
    box(world, "Ceiling", {0, 1.5f + 0.25f, 5}, {4, 0.5f, 4});  // underside 1.5 m up, 3..7 along z
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    world.steps(5);
    ASSERT_TRUE(p.events->Crouch.tryStart());
    EXPECT_FLOAT_EQ(p.capsule->height, 1.f);
    p.events->InputMoveVector.set({0, 1});
    for (int i = 0; i < 200 && p.root->transform().position().z < 3.6f; ++i)
        world.steps(1);  // under the ceiling
    p.events->InputMoveVector.set({0, 0});
    world.steps(30);
    const float z = p.root->transform().position().z;
    ASSERT_GT(z, 3.5f);
    ASSERT_LT(z, 6.5f);
    EXPECT_FALSE(p.events->Crouch.tryStop());
    EXPECT_TRUE(p.events->Crouch.active());
    EXPECT_FLOAT_EQ(p.capsule->height, 1.f);

    p.events->InputMoveVector.set({0, 1});
    world.steps(60);
    EXPECT_GT(p.root->transform().position().z, 7.5f);
    EXPECT_TRUE(p.events->Crouch.tryStop());
    EXPECT_FLOAT_EQ(p.capsule->height, 2.f);
}

TEST_F(MotorTest, AFrozenMotorHoldsTheCharacterAndResumes) {
    PlayerRig p = makePlayer(world, {0, 30, 0});
    world.steps(10);
    const Vec3 at = p.root->transform().position();
    const float fall = p.motor->state().fallSpeed;
    p.motor->frozen = true;
    world.steps(20);
    EXPECT_EQ(p.root->transform().position(), at);
    p.motor->frozen = false;
    world.steps(1);
    EXPECT_LT(p.motor->state().fallSpeed, fall);  // the fall picks up where it left off
}

TEST_F(MotorTest, SaveAndRestoreReplaysTheSameMove) {
    floor();
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    world.steps(5);
    p.events->InputMoveVector.set({0.5f, 1});
    world.steps(10);
    const MotorState saved = p.motor->saveState();
    auto run = [&] {
        for (int i = 0; i < 40; ++i)
            p.motor->step(0.02f);
        return p.root->transform().position();
    };
    const Vec3 first = run();
    p.motor->restoreState(saved);
    const Vec3 second = run();
    EXPECT_TRUE(sameVector(first, second));
    EXPECT_GT(distance(first, saved.position), 1.f);
}

// What a move changes of the motor is state, not tuning: it replays with the rest, leaves the
// fields as the scene and the presets set them, and goes when a state switches.
TEST_F(MotorTest, MoveModifiersAreSavedStateAndDropWhenAStateSwitches) {
    PlayerRig p = makePlayer(world, {0, 5, 0});
    world.steps(1);
    p.motor->setGravityModifier(0.f);
    p.motor->setAccelerationModifier(0.5f);
    EXPECT_FLOAT_EQ(p.motor->PhysicsGravityModifier, 0.2f);
    EXPECT_FLOAT_EQ(p.motor->MotorAcceleration, 0.18f);
    EXPECT_FLOAT_EQ(p.motor->gravityModifier(), 0.f);
    EXPECT_FLOAT_EQ(p.motor->acceleration(), 0.5f);
    p.events->InputMoveVector.set({0, 1});
    p.motor->stop();
    const MotorState saved = p.motor->saveState();
    auto run = [&] {
        for (int i = 0; i < 20; ++i)
            p.motor->step(0.02f);
        return p.root->transform().position();
    };
    const Vec3 first = run();
    EXPECT_NEAR(first.y, saved.position.y, 1e-4f);  // no gravity
    EXPECT_GT(first.z, saved.position.z + 1.f);
    p.motor->clearGravityModifier();
    p.motor->clearAccelerationModifier();
    p.motor->restoreState(saved);
    EXPECT_TRUE(sameVector(run(), first));

    p.events->Run.start();
    EXPECT_FLOAT_EQ(p.motor->gravityModifier(), 0.2f);
    EXPECT_FLOAT_EQ(p.motor->acceleration(), 0.35f);
}

TEST_F(MotorTest, AHeldJumpIsPartOfTheSavedState) {
    floor();
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    p.motor->MotorJumpForceHold = 0.02f;
    world.steps(5);
    ASSERT_TRUE(p.events->Jump.tryStart());
    world.steps(2);
    const MotorState saved = p.motor->saveState();
    EXPECT_TRUE(saved.jumpHeld);
    EXPECT_GT(saved.jumpHold, 0.f);
    auto rise = [&] {
        for (int i = 0; i < 10; ++i)
            p.motor->step(0.02f);
        return p.root->transform().position().y;
    };
    const float held = rise();
    // Let go (the extra push stops), then replay the held jump from the saved state.
    MotorState letGo = saved;
    letGo.jumpHeld = false;
    p.motor->restoreState(letGo);
    const float released = rise();
    EXPECT_GT(held, released + 0.01f);
    p.motor->restoreState(saved);
    EXPECT_FLOAT_EQ(rise(), held);
}

// Walkable ground that falls away along +z from a landing 3 m up (z < 0) to the floor: a
// ramp at `degrees`, or stairs of 0.2 m risers and 0.3 m treads (about 34 degrees).
void buildDescent(test::World& w, float degrees, bool stairs) {
    box(w, "Floor", {0, -0.5f, 0}, {40, 1, 200});
    box(w, "Landing", {0, 1.5f, -10}, {6, 3, 20});
    if (stairs) {
        for (int i = 0; i < 15; ++i) {
            const float top = 3.f - 0.2f * float(i + 1);
            box(w, "Stair", {0, top * 0.5f, 0.15f + 0.3f * float(i)}, {6, top, 0.3f});
        }
        return;
    }
    const float a = degrees * kDeg2Rad, length = 3.f / std::sin(a);
    const Vec3 n(0, std::cos(a), std::sin(a));  // the slope's surface faces up and along +z
    const Vec3 middle(0, 1.5f, 1.5f / std::tan(a));
    auto& ramp = box(w, "Ramp", middle - n * 0.5f, {6, 1, length + 0.5f});
    ramp.transform().setRotation(fromToRotation(axis::up, n));
}

// Running down walkable slopes and stairs keeps the character on the ground: no floating, no
// landings on the way, and a jump pressed on the way down jumps. A real ledge is still fallen off.
TEST(MotorGround, RunningDownRampsAndStairsStaysOnTheGround) {
    struct Case {
        const char* name;
        float degrees;
        bool stairs;
    };
    for (Case c : {Case{"ramp 30", 30, false}, Case{"ramp 45", 45, false}, Case{"stairs", 0, true}}) {
        for (bool jumpOnTheWay : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (jumpOnTheWay ? ", jumping on the way" : ""));
            test::World w;
            buildDescent(w, c.degrees, c.stairs);
            PlayerRig p = makePlayer(w, {0, 3.02f, -3});
            w.steps(10);
            ASSERT_TRUE(p.motor->grounded());
            int landings = 0;
            float hardest = 0;
            p.events->FallImpact.add({}, [&](float impact) {
                ++landings;
                hardest = std::max(hardest, impact);
            });
            p.events->Run.start();
            p.events->InputMoveVector.set({0, 1});
            int airborne = 0;
            for (int i = 0; i < 150 && p.root->transform().position().z < 8.f; ++i) {
                w.steps(1);
                const Vec3 at = p.root->transform().position();
                if (at.z > 0.5f && at.y > 0.3f && !p.motor->grounded()) ++airborne;
                if (jumpOnTheWay && at.y < 1.5f) {
                    EXPECT_TRUE(p.events->Jump.tryStart()) << "at height " << at.y;
                    w.steps(5);
                    EXPECT_FALSE(p.motor->grounded());
                    break;
                }
            }
            if (jumpOnTheWay) continue;
            EXPECT_GT(p.root->transform().position().z, 8.f);
            EXPECT_EQ(airborne, 0);
            EXPECT_EQ(landings, 0);
            EXPECT_LT(hardest, 0.1f);
        }
    }
}

TEST(MotorGround, RunningOffALedgeFallsAndAJumpRises) {
    test::World w;
    box(w, "Floor", {0, -0.5f, 0}, {40, 1, 200});
    box(w, "Ledge", {0, 0.5f, -10}, {6, 1, 20});  // 1 m high, its edge at z = 0
    PlayerRig p = makePlayer(w, {0, 1.02f, -3});
    w.steps(10);
    p.events->Run.start();
    p.events->InputMoveVector.set({0, 1});
    bool fell = false;
    for (int i = 0; i < 60; ++i) {
        w.steps(1);
        const Vec3 at = p.root->transform().position();
        if (at.z > 0.45f && at.y > 0.3f && !p.motor->grounded()) fell = true;
    }
    EXPECT_TRUE(fell);
    w.steps(30);
    ASSERT_TRUE(p.motor->grounded());
    ASSERT_TRUE(p.events->Jump.tryStart());
    w.steps(10);
    EXPECT_GT(p.root->transform().position().y, 0.5f);
}

// Moves its object along x every physics step, as a moving platform's component does.
class Slider : public Component {
  public:
    void fixedUpdate() override { transform().setPosition(transform().position() + Vec3(0.05f, 0, 0)); }
};

TEST_F(MotorTest, ACharacterStandingOnAMovingPlatformIsCarried) {
    auto& lift = box(world, "Lift", {0, -0.5f, 0}, {6, 1, 6});
    lift.kinematic = true;
    lift.gameObject().addComponent<Slider>();
    PlayerRig p = makePlayer(world, {0, 0.05f, 0});
    world.steps(5);
    ASSERT_TRUE(p.motor->grounded());
    const float before = p.root->transform().position().x;
    world.steps(40);  // the lift travels 2 m
    EXPECT_NEAR(p.root->transform().position().x - before, 2.f, 0.1f);
    EXPECT_TRUE(p.motor->grounded());
}

TEST_F(MotorTest, RemoteCopiesFollowTheStreamInsteadOfSimulating) {
    PlayerRig p = makePlayer(world, {0, 10, 0});
    p.motor->setNetworkView([] { return false; });
    ASSERT_TRUE(p.motor->readStream({1.2f, 10, 0}, euler(0, 90, 0)));
    world.frames(1);
    const Vec3 pos = p.root->transform().position();
    EXPECT_NEAR(pos.x, 0.3f, 1e-4f);  // a quarter of the way, no gravity
    EXPECT_NEAR(pos.y, 10.f, 1e-4f);
    EXPECT_NEAR(angle(p.root->transform().rotation(), euler(0, 90, 0)), 90.f - 500.f / 60.f, 0.1f);

    PlayerRig local = makePlayer(world, {10, 10, 0});
    local.motor->setNetworkView([] { return true; });
    world.steps(10);
    EXPECT_LT(local.root->transform().position().y, 10.f);  // the owner simulates
}

TEST_F(MotorTest, ANetworkViewOnThePlayerPutsTheMotorInNetworkMode) {
    PlayerRig single = makePlayer(world, {0, 10, 0});
    PlayerRig networked = makePlayer(world, {10, 10, 0});
    auto& view = networked.root->addComponent<net::NetworkView>();
    world.frames(1);
    EXPECT_FALSE(single.motor->isNetwork);
    EXPECT_EQ(single.motor->motorView(), nullptr);
    EXPECT_TRUE(networked.motor->isNetwork);
    EXPECT_EQ(networked.motor->motorView(), &view);
    ASSERT_EQ(view.observed.size(), 1u);  // the view streams the motor's pose
    EXPECT_EQ(view.observed[0].get(), networked.motor);
    // Outside a room the view is this client's own: the motor simulates as usual.
    EXPECT_FALSE(networked.motor->isRemoteCopy());
    world.steps(10);
    EXPECT_LT(networked.root->transform().position().y, 10.f);
}

TEST_F(MotorTest, TheStreamCarriesPositionThenRotation) {
    PlayerRig owner = makePlayer(world, {3, 4, 5});
    owner.root->transform().setRotation(euler(0, 45, 0));
    PlayerRig copy = makePlayer(world, {0, 10, 0});
    copy.motor->setNetworkView([] { return false; });

    net::ViewStream out;
    owner.motor->onSerializeView(out);
    EXPECT_EQ(out.data().size(), 11u) << "the first pose is a full one";
    net::ViewStream in(out.data());
    copy.motor->onSerializeView(in);
    EXPECT_LT(distance(copy.motor->TargetPosition, Vec3(3, 4, 5)), 0.006f);
    EXPECT_LT(angle(copy.motor->TargerRotation, euler(0, 45, 0)), 0.1f);

    // A cut-off pose is dropped: the copy keeps following the last good one.
    owner.root->transform().setPosition({3, 4, 6});
    net::ViewStream next;
    owner.motor->onSerializeView(next);
    net::Bytes cut(next.data().begin(), next.data().begin() + 4);
    net::ViewStream broken(cut);
    copy.motor->onSerializeView(broken);
    EXPECT_FALSE(broken.ok());
    EXPECT_LT(distance(copy.motor->TargetPosition, Vec3(3, 4, 5)), 0.006f);
}

TEST_F(MotorTest, ARemoteCopyWaitsWhereItIsForItsFirstPose) {
    PlayerRig p = makePlayer(world, {5, 10, 5});
    p.root->transform().setRotation(euler(0, 30, 0));
    p.motor->setNetworkView([] { return false; });
    world.frames(10);
    EXPECT_LT(distance(p.root->transform().position(), Vec3(5, 10, 5)), 1e-4f);
    EXPECT_LT(angle(p.root->transform().rotation(), euler(0, 30, 0)), 0.01f);
}

// Late or lost poses: the copy never leaves the path the owner could have taken.
// The owner ran off a roof's edge, or climbed a ledge, while its poses came late: the line
// from the copy cuts through the roof, yet the copy follows round the edge without a jump.
TEST_F(MotorTest, ARemoteCopyGoesRoundAnEdgeOrALedgeInsteadOfJumping) {
    const struct {
        const char* what;
        Vec3 copy, owner;
    } cases[] = {
        {"off the edge, 3 m down", {2, 0, 0}, {6, -3, 0}},
        {"up onto the roof", {5.6f, -3, 30}, {3.5f, 0, 30}},
    };
    for (const auto& c : cases) {
        box(world, "Roof", {0, -0.5f, c.copy.z}, {10, 1, 10});  // top at 0, edge at x = 5
        PlayerRig p = makePlayer(world, c.copy);
        p.motor->setNetworkView([] { return false; });
        ASSERT_TRUE(p.motor->readStream(c.owner, kIdentity));
        float largest = 0.f;
        for (int f = 0; f < 90; ++f) {
            const Vec3 before = p.root->transform().position();
            world.frames(1);
            largest = std::max(largest, distance(before, p.root->transform().position()));
        }
        EXPECT_LE(largest, 24.f / 60.f + 1e-4f) << c.what;
        EXPECT_LT(distance(p.root->transform().position(), c.owner), 0.01f) << c.what;
        EXPECT_EQ(p.motor->lastFollow(), FPMotor::Follow::Followed) << c.what;
    }
}

TEST_F(MotorTest, ARemoteCopyNeverCrossesAWallOrFollowsAnImpossiblePose) {
    box(world, "Wall", {2, 1, 0}, {0.4f, 4, 6});
    PlayerRig p = makePlayer(world, {0, 0, 0});
    p.motor->setNetworkView([] { return false; });
    // The owner went round the wall while its poses were lost: the copy is put there at once.
    ASSERT_TRUE(p.motor->readStream({4, 0, 0}, kIdentity));
    world.frames(1);
    EXPECT_LT(distance(p.root->transform().position(), Vec3(4, 0, 0)), 1e-4f);
    // Clear line: a quarter of the way each frame, no snap.
    ASSERT_TRUE(p.motor->readStream({4, 0, 1.2f}, kIdentity));
    world.frames(1);
    EXPECT_NEAR(p.root->transform().position().z, 0.3f, 1e-4f);
    // A stall's worth of gap on a clear line: caught up at no more than MaxFollowSpeed.
    ASSERT_TRUE(p.motor->readStream({4, 0, 7}, kIdentity));
    world.frames(1);
    EXPECT_NEAR(p.root->transform().position().z, 0.3f + 24.f / 60.f, 1e-3f);
    // Far away (a respawn): at once too.
    ASSERT_TRUE(p.motor->readStream({40, 0, 40}, kIdentity));
    world.frames(1);
    EXPECT_LT(distance(p.root->transform().position(), Vec3(40, 0, 40)), 1e-4f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Vec3 position;
        Quat rotation;
    } bad[] = {{{nan, 0, 0}, kIdentity},
               {{0, 0, 0}, Quat(0, 0, 0, 0)},
               {{1e9f, 0, 0}, kIdentity},
               {{0, 0, 0}, Quat(nan, 0, 0, 1)}};
    for (const auto& b : bad)
        EXPECT_FALSE(p.motor->readStream(b.position, b.rotation));
    world.frames(5);
    EXPECT_LT(distance(p.root->transform().position(), Vec3(40, 0, 40)), 1e-4f) << "kept the last good pose";
}

}  // namespace
