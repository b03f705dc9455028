// The player's damage and death: fall damage at the threshold, the two shakes of each hit, the
// death screen, the reset and the capsule kept clear of the body's own colliders.

#include <gtest/gtest.h>

#include <cmath>

#include "level/ui_controller.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/input.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/trace.hpp"
#include "player/fp_player_damage_handler.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Each test starts from a player that carries the capsule, the event handler, the input and the
// damage handler on one object, with a camera and an arm collider as children. Tests hit the
// handler directly or through FallImpact, then read its health, the events and the lists that
// record() fills.
class Damage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The batch lasts to the end of SetUp, so the handler wakes only once its collider list,
        // UI and DieScreen are set.
        Scene::Batch batch(world.scene());
        player = &world.object("Player");
        player->tag = "Player";
        capsule = &player->addComponent<CharacterController>();
        capsule->center = Vec3(0, 1, 0);
        events = &player->addComponent<FPPlayerEventHandler>();
        input = &player->addComponent<FPInput>();
        handler = &player->addComponent<FPPlayerDamageHandler>();
        GameObject& head = world.object("Camera", Vec3(0, 1.7f, 0), &player->transform());
        head.addComponent<FPCamera>();
        GameObject& arm = world.object("Arm", Vec3(0.3f, 1.2f, 0.3f), &player->transform());
        body = &arm.addComponent<BoxCollider>();
        handler->BodyColliders = {body};
        ui = &world.object("HUD");
        screen = &world.object("DeathScreen");
        screen->setActive(false);
        handler->UI = ui;
        handler->DieScreen = screen;
    }
    // The tests call this after their first frame, so the lists hold only what is sent from then
    // on.
    void record() {
        events->HeadImpact.add({}, [this](const float& s) { shakes.push_back(s); });
        events->HUDDamageFlash.add({}, [this](const std::optional<DamageInfo>& d) { flashes.push_back(d); });
    }

    test::World world;
    GameObject *player = nullptr, *ui = nullptr, *screen = nullptr;
    CharacterController* capsule = nullptr;
    FPPlayerEventHandler* events = nullptr;
    FPInput* input = nullptr;
    FPPlayerDamageHandler* handler = nullptr;
    BoxCollider* body = nullptr;
    std::vector<float> shakes;
    std::vector<std::optional<DamageInfo>> flashes;
};

TEST_F(Damage, FallDamageStartsJustPastTheThresholdAndShakesTwice) {
    world.frames(1);
    record();
    events->FallImpact.send(0.15f);
    EXPECT_EQ(handler->CurrentHealth, 1.f);
    EXPECT_TRUE(shakes.empty());
    // The whole impact is taken from health, not just the part above 0.15: 1 - 0.16 = 0.84.
    events->FallImpact.send(0.16f);
    EXPECT_NEAR(handler->CurrentHealth, 0.84f, 1e-5f);
    ASSERT_EQ(shakes.size(), 2u);
    // The first shake is 0.2 although the damage is only 0.16; the second is the damage times
    // 0.02, here 0.0032. Without a source the side varies, so only sizes are compared.
    EXPECT_NEAR(std::fabs(shakes[0]), 10.f * 0.02f, 1e-6f);
    EXPECT_NEAR(std::fabs(shakes[1]), 0.16f * 0.02f, 1e-6f);
    ASSERT_EQ(flashes.size(), 1u);
    ASSERT_TRUE(flashes[0]);
    EXPECT_NEAR(flashes[0]->damage, 0.16f, 1e-6f);
    events->FallImpact.send(1.0f);
    world.frames(1);
    EXPECT_TRUE(events->Dead.active());
}

TEST_F(Damage, ShakesTakeBothSides) {
    world.frames(1);
    record();
    for (int i = 0; i < 40; ++i)
        handler->Damage(DamageInfo{0.f, {}});
    int left = 0;
    for (float s : shakes)
        left += s < 0.f;
    // Zero damage makes the damage-scaled shake zero, which never counts as left, so each hit adds
    // at most one. An even split of the 40 hits would be 20, and the bounds leave wide room around
    // it.
    EXPECT_GT(left, 5);
    EXPECT_LT(left, 35);
}

TEST_F(Damage, ADisabledHandlerStillShakesOnceButTakesNoDamage) {
    world.frames(1);
    record();
    handler->setEnabled(false);
    // Both ways of calling Damage are tried on the disabled handler; together they send one shake,
    // where an enabled handler sends two for a single hit.
    handler->Damage(DamageInfo{0.5f, {}});
    handler->Damage(0.5f);
    EXPECT_EQ(shakes.size(), 1u);
    EXPECT_EQ(handler->CurrentHealth, 1.f);
}

TEST_F(Damage, AHitWithASourceShakesTowardItByHowFarOffTheViewItIs) {
    world.frames(1);
    // At the starting health of 1 the first hit of 10 would kill; from 100 the three hits leave
    // 70.
    handler->MaxHealth = handler->CurrentHealth = 100.f;
    record();
    struct Case {
        Vec3 source;
        // The factor grows by 0.033 a degree and stops at 1: 15 degrees give 0.495, while 45 would
        // give 1.485 and so count as 1.
        float factor;
    } cases[] = {{{10, 1.7f, 10}, 1.f},                                              // 45 deg right
                 {{-10, 1.7f, 10}, 1.f},                                             // 45 deg left
                 {{std::tan(glm::radians(15.f)) * 10.f, 1.7f, 10}, 15.f * 0.033f}};  // 15 deg right
    for (const Case& c : cases) {
        shakes.clear();
        GameObject& source = world.object("Source", c.source);
        handler->Damage(DamageInfo{10.f, &source});
        ASSERT_EQ(shakes.size(), 2u);
        EXPECT_NEAR(handler->m_DamageAngleFactor, c.factor, 1e-3f);
        const float side = handler->m_DamageAngle < 0.f ? 1.f : -1.f;
        EXPECT_NEAR(shakes[1], side * 10.f * 0.02f * c.factor, 1e-4f);
        // The side above comes from the handler's own angle, so it is also checked against the
        // source's real place: right gives a negative shake. For 15 degrees right that is -10 *
        // 0.02 * 0.495 = -0.099.
        EXPECT_EQ(shakes[1]<0.f, c.source.x> 0.f);
    }
}

TEST_F(Damage, DeathShowsTheScreenInPlaceOfTheHudAndStopsInput) {
    world.frames(1);
    std::vector<std::string> died;
    // Deaths are counted by their trace lines. The listener holds a reference to the local list,
    // so it has to be removed before the test returns.
    int id = world.engine().trace().addListener([&](const std::string& line) {
        if (line.find("player_died") != std::string::npos) died.push_back(line);
    });
    handler->Die();
    EXPECT_TRUE(events->Dead.active());
    EXPECT_FALSE(events->InputAllowGameplay.get());
    EXPECT_FALSE(ui->activeSelf());
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_FALSE(body->enabled());
    // Hidden by hand, so that the second Die has a screen to bring back.
    screen->setActive(false);
    handler->Die();  // a kill zone again: the screen again, one death
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(died.size(), 1u);
    world.engine().trace().removeListener(id);
}

TEST_F(Damage, DeathEasesASlowedGameBackToFullSpeedButNotAPausedOne) {
    world.frames(1);
    handler->Die();
    world.engine().time().setTimeScale(0.3f);
    world.frames(30);
    EXPECT_GT(world.engine().time().timeScale(), 0.5f);
    // A paused game reads a time scale of 0, and the easing after death must not lift it, or dying
    // would end the pause.
    world.engine().time().setPaused(true);
    world.frames(30);
    EXPECT_EQ(world.engine().time().timeScale(), 0.f);
}

TEST_F(Damage, ResetBringsInputBackAndKeepsTheCapsuleClearOfTheBody) {
    world.frames(1);
    auto& physics = world.engine().service<PhysicsWorld>();
    EXPECT_TRUE(physics.collisionIgnored(*capsule, *body));
    record();
    handler->Die();
    handler->Reset();
    EXPECT_FALSE(events->Dead.active());
    EXPECT_TRUE(events->InputAllowGameplay.get());
    ASSERT_FALSE(flashes.empty());
    // The last flash sent is an empty optional, one that carries no damage.
    EXPECT_FALSE(flashes.back());
    EXPECT_TRUE(body->enabled());
    EXPECT_TRUE(screen->activeSelf());  // the death screen is left to the restart
    // Collision is turned back on by hand, so the ignored pair found below must come from the
    // start of Crouch.
    physics.ignoreCollision(*capsule, *body, false);
    events->Crouch.start();
    EXPECT_TRUE(physics.collisionIgnored(*capsule, *body));
}

}  // namespace
