// Ledge grab: the probe's exits, vault or hang, the hang (climb, settle, drop) and the climb.

#include <gtest/gtest.h>

#include "parkour/parkour_arm.hpp"
#include "parkour_fixture.hpp"

using namespace eng;
using namespace pktest;

namespace {

// Checks the ledge grab from its probe up to the end of a climb, mostly on a rig built in code in
// front of a block of chosen height. The probe tests call probe() directly and look at the flag
// and hang data it leaves. The hang tests first go through jumpIntoHang, which must reach a
// finished line-up before climb, drop or settle input means anything. The last test uses the
// prefab player and scripted look input instead, to watch the view.
constexpr float kFace = 0.8f;  // z of the ledge's wall face; the player stands at z = 0

// The block and the floor are in place before the rig is made, and configure reaches the
// controller before it wakes. Tests that need a changed tuning value from the start pass it there;
// later changes go through r after the settling steps.
struct LedgeWorld {
    test::World world;
    Rig r;
    // A ledge block in front of the player, its face at z = 0.8 and its top at `top`.
    LedgeWorld(float top, const std::function<void(ac_FPParkour&)>& configure = {},
               const std::string& tag = "Untagged") {
        floor(world);
        // The centre at half the height puts the block on the floor, whose top is at 0: a top of
        // 2.5 spans 0 to 2.5. In depth, 3 m around 0.8 + 1.5 = 2.3 places the front face at 0.8.
        box(world, "Ledge", {0, top * 0.5f, kFace + 1.5f}, {4, top, 3}, tag);
        r = makeRig(world, {0, 0.02f, 0}, Variant::Base, configure);
        // The start-up wall-run probe lifts the player a little; wait until it has settled.
        world.steps(100);
    }
};

TEST(LedgeProbe, FindsTheLedgeAndItsHangData) {
    for (bool firstPerson : {true, false}) {
        SCOPED_TRACE(firstPerson);
        LedgeWorld w(2.5f);
        auto& p = *w.r.parkour;
        ASSERT_TRUE(w.r.motor->grounded());
        w.r.camera->setFirstPerson(firstPerson);
        p.ledgeGrab().probe();
        EXPECT_TRUE(p.ledgeGrab().m_LedgeGrabable);
        // The recorded point lies 0.1 above the block's top of 2.5, while the hang heights below
        // are counted from the top itself.
        EXPECT_NEAR(p.ledgeGrab().m_ClimbObjectPosition.y, 2.6f, 1e-4f);
        EXPECT_NEAR(p.ledgeGrab().m_ClimbObjectPosition.z, kFace, 1e-3f);
        EXPECT_TRUE(nearlyEqual(p.ledgeGrab().m_ClimbObjectNormal, {0, 0, -1}));
        EXPECT_TRUE(nearlyEqual(p.WallNormal(), {0, 0, -1}));
        EXPECT_TRUE(nearlyEqual(p.ledgeGrab().m_HangRotation, {0, 0, 1}));  // into the wall
        // 2.1 m below the top in first person, 1.7 m in third.
        EXPECT_NEAR(p.ledgeGrab().m_HangPosition.y, firstPerson ? 0.4f : 0.8f, 1e-4f);
        // Measured from the root, which is at the player's feet, to the raised point at 2.6.
        EXPECT_NEAR(p.DistancePlayerToTop, 2.6f - w.r.root->transform().position().y, 1e-4f);
        EXPECT_FALSE(p.ledgeGrab().shouldCrouch);
    }
}

// What an exit does to m_LedgeGrabable: keeps what it was (tried from both values), clears it.
enum class Flag { Kept, Cleared };

// One way out of the probe: arrange changes the settled world just before the probe runs, and
// hangDataChanges says whether the climb position is expected to be rewritten even though no grab
// results.
struct ExitCase {
    const char* name;
    float top;
    std::function<void(LedgeWorld&)> arrange;
    Flag flag;
    bool hangDataChanges;
};

TEST(LedgeProbe, ExitsKeepOrClearTheFlag) {
    const ExitCase cases[] = {
        {"no wall ahead clears", 1.0f, nullptr, Flag::Cleared, false},
        {"ceiling within 3 m keeps", 1.0f,
         [](LedgeWorld& w) {
             // The underside is at 3.1 - 0.2 = 2.9, just inside the 3 m and clear of the 2 m
             // capsule.
             box(w.world, "Ceiling", {0, 3.1f, 0}, {4, 0.4f, 4});
         },
         Flag::Kept, false},
        {"ceiling within 3 m over a grabbable ledge keeps", 2.5f,
         [](LedgeWorld& w) {
             // Underside at 2.7, and in z it covers -1.2 to 0.2: over the player but short of the
             // ledge at 0.8, so the ledge itself stays open.
             box(w.world, "Ceiling", {0, 2.9f, -0.5f}, {4, 0.4f, 1.4f});
         },
         Flag::Kept, false},
        {"ignored tag keeps", 2.5f, [](LedgeWorld& w) { w.world.scene().find("Ledge")->tag = "NoGrab"; },
         Flag::Kept, false},
        {"WallRun tag keeps when an ignore tag is set", 2.5f,
         [](LedgeWorld& w) { w.world.scene().find("Ledge")->tag = "WallRun"; }, Flag::Kept, false},
        {"top of another object keeps", 2.5f,
         [](LedgeWorld& w) {
             // The slab rests on the block, from 2.5 to 2.7, and its front at 0.7 sticks out 0.1
             // past the face, so the top surface belongs to a different object than the wall.
             box(w.world, "Slab", {0, 2.6f, kFace + 1.5f}, {4, 0.2f, 3.2f});
         },
         Flag::Kept, false},
        {"too high clears but refreshes", 2.5f, [](LedgeWorld& w) { w.r.parkour->MinDistanceToClimb = 2.f; },
         Flag::Cleared, true},
        {"range 0 keeps", 2.5f, [](LedgeWorld& w) { w.r.parkour->LedgeGrabRange = 0; }, Flag::Kept, false},
    };
    for (const auto& c : cases) {
        // Both starting values are needed: from true, a kept flag can be told from a cleared one;
        // from false, the run shows that the exit does not set it.
        for (bool before : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (before ? ", flag was set" : ", flag was clear"));
            // The ignore tag is set in every case, and the WallRun case depends on it although its
            // block carries another tag.
            LedgeWorld w(c.top, [](ac_FPParkour& p) { p.IgnoreLedgeGrabTag = "NoGrab"; });
            if (c.arrange) c.arrange(w);
            auto& p = *w.r.parkour;
            p.ledgeGrab().m_LedgeGrabable = before;
            // A marker well off the block, which is only 2 m wide to either side, so any rewrite
            // by the probe shows.
            p.ledgeGrab().m_ClimbObjectPosition = {9, 9, 9};
            p.ledgeGrab().probe();
            EXPECT_EQ(p.ledgeGrab().m_LedgeGrabable, c.flag == Flag::Kept && before);
            EXPECT_EQ(!sameVector(p.ledgeGrab().m_ClimbObjectPosition, {9, 9, 9}), c.hangDataChanges);
        }
    }
}

// Jumps at the ledge with forward input and waits for the line-up to finish.
void jumpIntoHang(LedgeWorld& w) {
    auto& r = w.r;
    r.events->InputMoveVector.set({0, 1});
    // The forward input above has to be in place before the jump. A failed ASSERT in this helper
    // leaves only the helper, not the test that called it.
    ASSERT_TRUE(r.events->Jump.tryStart());
    for (int i = 0; i < 60 && !r.events->LedgeGrab.active(); ++i)
        w.world.steps(1);
    ASSERT_TRUE(r.events->LedgeGrab.active());
    ASSERT_TRUE(r.parkour->ledgeGrab().isLiningUp);
    // Forward is let go as soon as the grab starts, so the line-up finishes and the hang begins
    // with no move input.
    r.events->InputMoveVector.set({0, 0});
    w.world.seconds(0.5);
    ASSERT_FALSE(r.parkour->ledgeGrab().isLiningUp);
    ASSERT_TRUE(r.parkour->ledgeGrab().m_IsHanging);
}

TEST(LedgeHang, ThirdPersonHangsHigherAndFurtherOut) {
    LedgeWorld w(2.5f);
    // Switched before the jump, because the hang position the probe works out depends on the view.
    w.r.camera->setFirstPerson(false);
    jumpIntoHang(w);
    const Vec3 pos = w.r.events->Position.get();
    EXPECT_NEAR(pos.z, kFace - w.r.parkour->ThirdPersonLedgeOffset, 0.02f);
    EXPECT_NEAR(pos.y, 0.8f, 0.02f);  // 1.7 m below the top
}

TEST(LedgeHang, LinesUpOutFromTheWallAndHolds) {
    LedgeWorld w(2.5f);
    jumpIntoHang(w);
    auto& p = *w.r.parkour;
    const Vec3 pos = w.r.events->Position.get();
    EXPECT_NEAR(pos.z, kFace - p.FirstPersonLedgeOffset, 0.02f);
    EXPECT_NEAR(pos.y, 0.4f, 0.02f);  // 2.1 m below the top
    EXPECT_FALSE(w.r.events->InputAllowGameplay.get());
    // Held in place: no gravity, motor stopped every step.
    w.world.seconds(1.0);
    EXPECT_TRUE(p.ledgeGrab().m_IsHanging);
    EXPECT_NEAR(w.r.events->Position.get().y, 0.4f, 0.02f);
    // The zero comes from the rig's LedgeGrab motor state, which sets PhysicsGravityModifier to
    // 0.0.
    EXPECT_EQ(w.r.motor->gravityModifier(), 0.f);
}

TEST(LedgeHang, ArmShowsDuringTheHangAndHidesOnTheDrop) {
    // Filled in by the configure callback while w is being constructed, and kept to tell the
    // template from the instance that replaces it in the field.
    GameObject* templ = nullptr;
    LedgeWorld w(2.5f, [&](ac_FPParkour& p) {
        templ = &p.scene().createObject("ArmModel");
        templ->addComponent<ParkourArm>();
        p.ParkourArmTemplate.reset(templ);
        p.ParkourArmClimbAnim = "Climb";
        p.ParkourArmPos = {0, -0.3f, -0.2f};
    });
    auto& p = *w.r.parkour;
    GameObject* arm = p.ParkourArmTemplate.get();
    ASSERT_NE(arm, nullptr);
    EXPECT_NE(arm, templ);  // the field now names the instance
    EXPECT_FALSE(arm->activeSelf());
    jumpIntoHang(w);
    EXPECT_TRUE(arm->activeSelf());
    EXPECT_EQ(arm->getComponent<ParkourArm>()->currentClip(), "Climb");
    // The offset is in the player's frame (facing +z here).
    EXPECT_TRUE(nearlyEqual(arm->transform().position(),
                            p.ledgeGrab().m_ClimbObjectPosition + Vec3(0, -0.3f, -0.2f), 1e-4f));
    EXPECT_GT(arm->getComponent<ParkourArm>()->reach(), 0.9f);
    // Back input drops the player, which is what hides the arm.
    script(w.world).setAxis("Vertical", -1);
    w.world.steps(2);
    EXPECT_FALSE(arm->activeSelf());
    // Shown again, it reaches up from below the view, not from where the last climb left it.
    p.ledgeGrab().showArm();
    w.world.frames(1);
    EXPECT_LT(arm->getComponent<ParkourArm>()->reach(), 0.1f);
}

TEST(LedgeHang, SettlesDownByPullUpSpeedPerStep) {
    LedgeWorld w(2.5f);
    jumpIntoHang(w);
    auto& p = *w.r.parkour;
    const Vec3 hang = w.r.events->Position.get();
    w.r.events->Position.set(hang + Vec3(0, 0.3f, 0));
    std::vector<float> heights;
    for (int i = 0; i < 6; ++i) {
        // Called by hand without stepping the world, so nothing else moves the player and each
        // call is one step.
        p.ledgeGrab().hang();
        heights.push_back(w.r.events->Position.get().y);
    }
    const float top = hang.y + 0.3f;
    EXPECT_NEAR(heights[0], top - 0.08f, 1e-4f);
    EXPECT_NEAR(heights[1], top - 0.16f, 1e-4f);
    EXPECT_NEAR(heights[2], top - 0.24f, 1e-4f);
    // Once at or below the hang height it stays.
    const float settled = top - 0.32f;
    // From 0.3 above the hang the 0.08 steps leave 0.22, 0.14 and 0.06, and the fourth ends 0.02
    // below. The last step is not cut short at the hang height, so the settled height is top - 4 *
    // 0.08.
    EXPECT_LE(heights[3], p.ledgeGrab().m_HangPosition.y + 1e-4f);
    EXPECT_NEAR(heights[3], settled, 1e-4f);
    EXPECT_NEAR(heights[5], settled, 1e-4f);
}

// Forward or jump climbs even with crouch held. Back, or crouch without either of them, lets go,
// and no input leaves the hang alone.
TEST(LedgeHang, ClimbWinsOverCrouchAndBackDrops) {
    struct Case {
        const char* name;
        float vertical;
        bool crouch, jump;
        bool climbs, drops;
    };
    const Case cases[] = {
        {"forward", 1, false, false, true, false},
        {"forward with crouch", 1, true, false, true, false},
        {"jump with crouch", 0, true, true, true, false},
        {"back", -1, false, false, false, true},
        {"crouch alone", 0, true, false, false, true},
        {"nothing", 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LedgeWorld w(2.5f);
        jumpIntoHang(w);
        auto& p = *w.r.parkour;
        int climbs = 0;
        // Counting this event tells a climb from a drop and also shows that a climb starts only
        // once while the input stays held.
        w.r.events->ClimbingLedge.add({}, [&] { ++climbs; });
        auto& in = script(w.world);
        in.setAxis("Vertical", c.vertical);
        if (c.crouch) in.press("Crouch");
        if (c.jump) in.press("Jump");
        w.world.steps(2);
        EXPECT_EQ(climbs, c.climbs ? 1 : 0);
        EXPECT_EQ(!w.r.events->LedgeGrab.active() && !c.climbs, c.drops);
        if (c.drops) {
            EXPECT_TRUE(w.r.events->InputAllowGameplay.get());
            EXPECT_FALSE(p.ledgeGrab().m_IsLedgeGrabbing);
            // Hanging puts the player at the face less the offset, so a smaller z means it has
            // moved away from the wall.
            EXPECT_LT(w.r.events->Position.get().z, kFace - p.FirstPersonLedgeOffset);  // pushed back
        }
    }
}

TEST(LedgeHang, ClimbEndsOnTheLedgeStandingOrCrouchedAndRunsOnAfterALanding) {
    struct Case {
        const char* name;
        bool lowRoof, landsMidClimb;
    };
    for (Case c : {Case{"open sky, a landing mid-climb", false, true}, Case{"low roof", true, false}}) {
        SCOPED_TRACE(c.name);
        const bool lowRoof = c.lowRoof;
        LedgeWorld w(2.5f, [](ac_FPParkour& p) { p.ClimbPositionOffset = {0, 0, 0.6f}; });
        // 1.5 m of room above the top: too low to stand in.
        if (lowRoof) box(w.world, "Roof", {0, 2.5f + 1.5f + 0.2f, kFace + 1.5f}, {4, 0.4f, 2});
        jumpIntoHang(w);
        auto& p = *w.r.parkour;
        script(w.world).setAxis("Vertical", 1);
        w.world.steps(2);
        // The climb has left the hang but still holds the grab. Both must be so here, or the
        // landing below would have no grab to clear.
        ASSERT_FALSE(p.ledgeGrab().m_IsHanging);
        ASSERT_TRUE(p.ledgeGrab().m_IsLedgeGrabbing);
        // A landing mid-climb clears the grab, but the climb goes on to its end.
        if (c.landsMidClimb) {
            w.r.events->FallImpact.send(0.f);
            EXPECT_FALSE(p.ledgeGrab().m_IsLedgeGrabbing);
        }
        script(w.world).setAxis("Vertical", 0);
        w.world.seconds(0.7);
        EXPECT_FALSE(w.r.events->LedgeGrab.active());
        EXPECT_TRUE(w.r.events->InputAllowGameplay.get());
        EXPECT_FALSE(p.ledgeGrab().m_LedgeGrabable);
        // The climb is over; this extra time lets the motor come to rest on the top before
        // position and ground contact are read.
        w.world.seconds(0.5);
        const Vec3 pos = w.r.root->transform().position();
        EXPECT_GT(pos.y, 2.45f);  // on the top
        EXPECT_GT(pos.z, kFace);
        EXPECT_TRUE(w.r.motor->grounded());
        // Two places must agree on the crouch: the activity and the motor's own state. With the 2
        // m capsule under 1.5 m of room, standing up is not possible.
        EXPECT_EQ(w.r.events->Crouch.active(), lowRoof);
        EXPECT_EQ(w.r.motor->saveState().crouched, lowRoof);
    }
}

TEST(LedgeHang, VaultGoesStraightOntoTheLedgeKeepingTheLastWeaponIndex) {
    LedgeWorld w(2.5f, [](ac_FPParkour& p) {
        // The top is about 2.6 m above the feet at most, so a limit of 3 makes this ledge one to
        // vault instead of hang from.
        p.MinDistanceToVault = 3.f;
        p.ClimbPositionOffset = {0, 0, 0.6f};
    });
    auto& r = w.r;
    // Stored before the jump; the check at the end expects CurrentWeaponIndex to come out as this
    // value.
    r.parkour->ledgeGrab().m_LastWeaponEquipped = 2;
    r.events->InputMoveVector.set({0, 1});
    ASSERT_TRUE(r.events->Jump.tryStart());
    for (int i = 0; i < 60 && !r.events->LedgeGrab.active(); ++i)
        w.world.steps(1);
    ASSERT_TRUE(r.events->LedgeGrab.active());
    r.events->InputMoveVector.set({0, 0});
    // Checked as soon as the grab starts: a vault skips both the line-up and the hang, so
    // jumpIntoHang cannot be used here.
    EXPECT_FALSE(r.parkour->ledgeGrab().m_IsHanging);
    EXPECT_FALSE(r.parkour->ledgeGrab().isLiningUp);
    w.world.seconds(1.0);
    EXPECT_FALSE(r.events->LedgeGrab.active());
    EXPECT_EQ(r.events->CurrentWeaponIndex.get(), 2);
    EXPECT_GT(r.root->transform().position().y, 2.45f);
}

}  // namespace

namespace {

// The base player from its prefab hanging from a ledge: the view turns with look input, as far
// as the hang's window of 50 degrees either way, while the rest of the input stays off.
TEST(LedgeHangLook, TheViewTurnsWithinTheHangsWindow) {
    test::World world;
    floor(world);
    // This block's top is at 1.75 + 1.75 = 3.5, a metre higher than in the rig tests.
    box(world, "Ledge", {0, 1.75f, kFace + 1.5f}, {4, 3.5f, 3});
    GameObject* player = world.scene().instantiatePrefab("ParkourPlayerBase", Vec3(0, 0.02f, -0.2f));
    ASSERT_NE(player, nullptr);
    auto* parkour = player->getComponent<ac_FPParkour>();
    auto* events = player->getComponent<ac_FPParkourEventHandler>();
    ASSERT_TRUE(parkour && events);
    auto& in = script(world);
    world.seconds(1.5);
    in.setAxis("Vertical", 1);
    in.press("Jump");
    world.frames(2);
    in.release("Jump");
    in.setAxis("Vertical", 0);
    // Waits for the end of the line-up as well as for the hang, up to 120 frames; the asserts
    // below catch a wait that ran out.
    for (int i = 0; i < 120 && !(parkour->IsHanging() && !parkour->ledgeGrab().isLiningUp); ++i)
        world.frames(1);
    ASSERT_TRUE(parkour->IsHanging());
    ASSERT_FALSE(parkour->ledgeGrab().isLiningUp);
    EXPECT_FALSE(events->InputAllowGameplay.get());
    const float hangYaw = parkour->parts().m_CachedRotation.y;
    // deltaAngle gives a signed difference that does not jump where the yaw wraps round, so the
    // size can be held against the window and the sign tells the side.
    auto yawOff = [&] { return deltaAngle(hangYaw, events->Rotation.get().y); };

    in.look({10, 0});
    world.frames(1);
    // Keeps the sign of the first small turn, so the check for the other side need not assume
    // which way positive look input turns the view.
    const float turned = yawOff();
    EXPECT_GT(std::fabs(turned), 1.f);
    for (int i = 0; i < 60; ++i) {
        in.look({10, 0});
        world.frames(1);
    }
    EXPECT_TRUE(parkour->IsHanging());
    EXPECT_NEAR(std::fabs(yawOff()), 50.f, 1.f);
    // Twice as many frames as before, since the view now has to cross the whole window, about 100
    // degrees from one edge to the other.
    for (int i = 0; i < 120; ++i) {
        in.look({-10, 0});
        world.frames(1);
    }
    EXPECT_NEAR(std::fabs(yawOff()), 50.f, 1.f);
    // The product is negative only when the two offsets have opposite signs.
    EXPECT_LT(yawOff() * turned, 0.f);  // the other way
    EXPECT_TRUE(parkour->IsHanging());
    // The climb takes the view's control back until it ends.
    in.setAxis("Vertical", 1);
    world.frames(2);
    EXPECT_FALSE(events->InputAllowLook.get());
}

}  // namespace
