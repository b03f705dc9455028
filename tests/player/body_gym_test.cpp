// The player body's prefab on the game's parkour player, in its own gym: the body runs with
// the player, the view key switches to third person, its sounds are heard from where it is.

#include "platform/input/input.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/scene_manager.hpp"
#include "player/body_controller.hpp"
#include "player_fixture.hpp"

namespace {

TEST(BodyGym, TheBodyRunsWithThePlayerAndTheViewKeyShowsItWhole) {
    test::World world;
    ASSERT_TRUE(world.engine().scenes().loadNow("BodyGym"));
    eng::GameObject* runner = world.scene().find("Runner");
    ASSERT_NE(runner, nullptr);
    auto* body = runner->getComponent<HumanoidBody>();
    ASSERT_TRUE(body && body->built());
    eng::Transform* girl = runner->transform().parent()->find("Girl");
    ASSERT_NE(girl, nullptr);
    EXPECT_FALSE(girl->gameObject().activeSelf()) << "one model shown";
    auto& input = world.engine().service<eng::Input>().scripted();
    input.setAxis("Vertical", 1.f);
    input.press("Run");
    world.seconds(1.5);
    eng::Animator& a = *body->animator();
    EXPECT_EQ(a.controller()->currentState(kBaseLayer), "Move");
    EXPECT_GT(a.getFloat("Speed"), 5.f);
    EXPECT_TRUE(a.getBool("IsFirstPerson"));
    EXPECT_LT(body->bone(HumanBone::Neck)->transform().localScale().x, 0.01f) << "no head in the eyes";
    // V: third person, the whole body.
    input.pressKey(eng::Key::V);
    world.frames(1);
    input.releaseKey(eng::Key::V);
    world.frames(2);
    EXPECT_FALSE(a.getBool("IsFirstPerson"));
    EXPECT_FLOAT_EQ(body->bone(HumanBone::Neck)->transform().localScale().x, 1.f);
    // The ears are on the camera, the steps where the body is.
    const auto& listener = world.engine().service<eng::Audio>().listener();
    EXPECT_NEAR(eng::distance(listener.position, eng::Camera::main(world.scene())->transform().position()),
                0.f, 0.05f);
}

}  // namespace
