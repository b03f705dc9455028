/*
 * Drives a player's damage handler by events and direct calls, then checks health, the Dead state,
 * the sounds and the body colliders. A fall impact above the threshold becomes damage, damage that
 * uses up the health starts a death that waits for its delay, and Reset brings the player back.
 * Sounds are counted from the silent device's record of plays, which has to be cleared before a
 * new count.
 */
#include "platform/framework/damage_handler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio.hpp"
#include "player_fixture.hpp"

using namespace eng;
using namespace fwtest;

namespace {

class DamageTest : public ::testing::Test {
  protected:
    test::World world;
    PlayerRig p;
    // Borrowed from the player object, which holds the component.
    PlayerDamageHandler* damage = nullptr;

    void SetUp() override {
        box(world, "Floor", {0, -0.5f, 0}, {400, 1, 400});
        p = makePlayer(world, {0, 0.05f, 0});
        damage = &p.root->addComponent<PlayerDamageHandler>();
        damage->FallImpactSounds = {"land_hard"};
        damage->DeathSound = "death";
        // The player starts slightly above the floor. These steps let it settle, and clearing
        // afterwards keeps sounds from the setup out of later counts.
        world.steps(3);
        silent().clearPlays();
    }
    SilentAudioDevice& silent() { return *world.engine().service<Audio>().silentDevice(); }
    // Counts the plays of one clip since the last clearPlays.
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& pl : silent().plays())
            if (pl.clip == clip) ++n;
        return n;
    }
};

TEST_F(DamageTest, FallDamageAtJustAboveAndWellAboveTheThreshold) {
    struct Case {
        const char* name;
        float impact;
        float health;  // after the landing
        bool dead;
        int sounds;
    };
    // An impact of exactly 0.15 does nothing, while 0.151 costs its full amount and not just the
    // excess, leaving 0.849. Health of exactly 0 is already death, and it is not held at zero: 1 -
    // 1.4 leaves -0.4.
    const Case cases[] = {
        {"at the threshold", 0.15f, 1.f, false, 0}, {"just above", 0.151f, 1.f - 0.151f, false, 1},
        {"well above", 0.6f, 0.4f, false, 1},       {"one full health", 1.f, 0.f, true, 1},
        {"past full health", 1.4f, -0.4f, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        damage->Reset();
        silent().clearPlays();
        p.events->FallImpact.send(c.impact);
        // Gives a pending death a frame to take effect.
        world.frames(1);
        EXPECT_NEAR(damage->CurrentHealth, c.health, 1e-5f);
        EXPECT_EQ(p.events->Dead.active(), c.dead);
        EXPECT_EQ(plays("land_hard"), c.sounds);
        EXPECT_EQ(plays("death"), c.dead ? 1 : 0);
    }
}

TEST_F(DamageTest, LandingPitchIsInItsRange) {
    damage->FallImpactPitch = {1.f, 1.5f};
    for (int i = 0; i < 10; ++i) {
        // Impacts of 0.2 would use up the health about halfway through, and a dead player's
        // landings are silent, so ten plays need a reset each time.
        damage->Reset();
        p.events->FallImpact.send(0.2f);
    }
    // No frame has run, so the sound is played while the event is being sent.
    ASSERT_EQ(silent().plays().size(), 10u);
    for (auto& pl : silent().plays()) {
        EXPECT_GE(pl.pitch, 1.f);
        EXPECT_LE(pl.pitch, 1.5f);
    }
}

TEST_F(DamageTest, SwitchesThatTurnFallDamageOffOrMakeItFatal) {
    damage->AllowFallDamage = false;
    p.events->FallImpact.send(0.9f);
    EXPECT_FLOAT_EQ(damage->CurrentHealth, 1.f);

    damage->AllowFallDamage = true;
    damage->DeathOnFallImpactThreshold = true;
    // Just over the threshold, this would otherwise leave a health of 0.84, so the death comes
    // from the switch.
    p.events->FallImpact.send(0.16f);
    world.frames(1);
    EXPECT_TRUE(p.events->Dead.active());

    // Once dead, landings do nothing more.
    silent().clearPlays();
    p.events->FallImpact.send(0.9f);
    EXPECT_EQ(plays("land_hard"), 0);
}

TEST_F(DamageTest, DeathWaitsForItsDelay) {
    // Equal bounds fix the delay at 0.5 s, between the checks at 0.3 s and 0.6 s.
    damage->MinDeathDelay = damage->MaxDeathDelay = 0.5f;
    damage->Damage(2.f);
    EXPECT_TRUE(damage->pendingDeath());
    world.seconds(0.3);
    EXPECT_FALSE(p.events->Dead.active());
    world.seconds(0.3);
    EXPECT_TRUE(p.events->Dead.active());
    // Further damage is ignored once health is gone.
    damage->Damage(1.f);
    // The first hit left 1 - 2 = -1; counting the second would give -2.
    EXPECT_FLOAT_EQ(damage->CurrentHealth, -1.f);
}

TEST_F(DamageTest, DeathDelayIsPickedInItsRange) {
    damage->MinDeathDelay = 0.2f;
    damage->MaxDeathDelay = 0.6f;
    std::vector<int> framesToDeath;
    for (int i = 0; i < 6; ++i) {
        damage->Reset();
        damage->Damage(2.f);
        int frames = 0;
        // The cap ends the loop if death never comes, and the upper bound below then fails instead
        // of the test hanging.
        while (!p.events->Dead.active() && frames < 120) {
            world.frames(1);
            ++frames;
        }
        framesToDeath.push_back(frames);
        EXPECT_GE(frames, 12);  // 0.2 s at 60 frames a second
        EXPECT_LE(frames, 37);  // 0.6 s, and the frame it falls in
    }
    const auto [lo, hi] = std::minmax_element(framesToDeath.begin(), framesToDeath.end());
    // The range spans 24 frames, so six random picks are very unlikely to land within two frames
    // of each other.
    EXPECT_GT(*hi - *lo, 2);  // not one fixed delay
}

TEST_F(DamageTest, DeathStopsMovementAndBodyCollidersAndResetRestores) {
    auto& body = world.object("Body", {0, 1, 0}, &p.root->transform()).addComponent<CapsuleCollider>();
    // The handler switches off the colliders listed here on death, and Reset enables them again.
    damage->BodyColliders = {Ref<Collider>(&body)};
    int died = 0;
    world.engine().service<FPGlobalEvents>().PlayerDied.add({}, [&](const Handle<GameObject>&) { ++died; });
    p.events->Run.start();
    damage->Damage(1.f);
    world.frames(1);
    EXPECT_TRUE(p.events->Dead.active());
    EXPECT_FALSE(p.events->Run.active());
    EXPECT_FALSE(body.enabled());
    EXPECT_EQ(died, 1);

    // Takes effect at once; no frame is needed before the checks.
    damage->Reset();
    EXPECT_FALSE(p.events->Dead.active());
    EXPECT_FLOAT_EQ(damage->CurrentHealth, damage->MaxHealth);
    EXPECT_TRUE(body.enabled());
}

TEST_F(DamageTest, ASecondDeathChangesNothing) {
    int died = 0;
    world.engine().service<FPGlobalEvents>().PlayerDied.add({}, [&](const Handle<GameObject>&) { ++died; });
    // Skips the delay, so Dead is already active without a frame being run.
    damage->Die();
    damage->Die();  // a kill zone on a player already dead
    EXPECT_TRUE(p.events->Dead.active());
    EXPECT_EQ(plays("death"), 1);
    EXPECT_EQ(died, 1);
}

TEST_F(DamageTest, HealthNeverRisesAboveItsMaximum) {
    damage->Damage(0.5f);
    // Negative damage heals: 0.5 + 2 would be 2.5, which is held at the maximum.
    damage->Damage(-2.f);
    EXPECT_FLOAT_EQ(damage->CurrentHealth, damage->MaxHealth);
}

TEST_F(DamageTest, ADisabledHandlerTakesNoDamage) {
    damage->setEnabled(false);
    // The two calls test separate paths: a direct call has to be refused by the handler, while the
    // event should no longer reach it.
    damage->Damage(0.5f);
    p.events->FallImpact.send(0.9f);  // unbound while disabled
    EXPECT_FLOAT_EQ(damage->CurrentHealth, 1.f);
}

TEST_F(DamageTest, ARealTwentyMetreDropHurts) {
    p.root->transform().setPosition({0, 20, 0});
    // 300 steps of 0.02 s make 6 s, ample for a fall of about 2 s under ordinary gravity. No
    // impact is sent by hand, so the landing itself has to raise it.
    world.steps(300);
    EXPECT_NEAR(damage->CurrentHealth, 1.f - 0.40f, 0.02f);
}

}  // namespace
