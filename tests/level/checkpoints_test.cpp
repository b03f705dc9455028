// Checkpoints, their markers and respawn volumes.

#include "level/checkpoint_button.hpp"
#include "level/checkpoint_manager.hpp"
#include "level/checkpoint_trigger.hpp"
#include "level/checkpoint_visual.hpp"
#include "level/spawner_transform.hpp"
#include "level_fixture.hpp"
#include "platform/core/log.hpp"
#include "platform/ui/button.hpp"

using namespace eng;
using namespace leveltest;

namespace {

// The player waits 40 units short of the first volume, so nothing overlaps during the set-up
// frame. The manager's own spawn point at z = -50 matches neither checkpoint, which makes any
// change to it visible.
class Checkpoints : public LevelFixture {
  protected:
    void SetUp() override {
        manager = &makeManager([](GameManager& m) { m.spawnPosition = Vec3(0, 0, -50); });
        player = &mover("Player", Vec3(0, 0, -30));
        first = &volume<CheckpointTrigger>("First", Vec3(0, 0, 10));
        second = &volume<CheckpointTrigger>("Second", Vec3(0, 0, 20));
        world.frames(1);
    }
    GameManager* manager = nullptr;
    BoxCollider* player = nullptr;
    CheckpointTrigger* first = nullptr;
    CheckpointTrigger* second = nullptr;
};

TEST_F(Checkpoints, EachWorksOnceAndTheLastEnteredWinsInAnyOrder) {
    GameObject& marker = world.object("Marker");
    // The marker is a separate object, not a child of the checkpoint, so it disappears only
    // because toDest names it.
    second->toDest = &marker;
    moveTo(*player, Vec3(0, 0, 20));
    EXPECT_EQ(manager->spawnPosition, Vec3(0, 0, 20));
    // The respawn point is set within the step, but the objects are looked up only after another
    // frame, which gives their removal time to take effect.
    world.frames(1);
    EXPECT_EQ(world.scene().find("Second"), nullptr);
    EXPECT_EQ(world.scene().find("Marker"), nullptr);
    moveTo(*player, Vec3(0, 0, 10));  // an earlier one, later: the respawn point goes back
    EXPECT_EQ(manager->spawnPosition, Vec3(0, 0, 10));
}

TEST_F(Checkpoints, TwoInOneStepBothGoAndTheLastProcessedDecides) {
    // The centres are one unit apart and the player lands halfway, at 10.5, so both volumes are
    // entered in the same step. The order of the two contacts is left open: either position is
    // accepted, but both checkpoints must be used up.
    second->transform().setPosition(Vec3(0, 0, 11));  // overlapping the first
    moveTo(*player, Vec3(0, 0, 10.5f));
    EXPECT_TRUE(manager->spawnPosition == Vec3(0, 0, 10) || manager->spawnPosition == Vec3(0, 0, 11));
    world.frames(1);
    EXPECT_EQ(world.scene().find("First"), nullptr);
    EXPECT_EQ(world.scene().find("Second"), nullptr);
}

TEST_F(Checkpoints, RespawnVolumeBeforeAnyCheckpointUsesTheScenesPoint) {
    volume<SpawnerTransform>("Net", Vec3(0, -20, 0), Vec3(10, 2, 10));
    world.frames(1);
    // A turn away from the default, so that a respawn which also reset the rotation would show.
    player->transform().setRotation(euler(0, 90, 0));
    moveTo(*player, Vec3(0, -20, 0));
    // No checkpoint has been entered, so this is still the spawn position given to the manager in
    // SetUp.
    EXPECT_EQ(player->transform().position(), Vec3(0, 0, -50));
    EXPECT_NEAR(player->transform().eulerAngles().y, 90.f, 0.01f);  // only the position is set
}

TEST_F(Checkpoints, MarkersShowOnlyInFreeRunAndTheListSkipsItsGaps) {
    for (const char* mode : {"single", "freerun"}) {
        // Each mode gets a world of its own, with the mode stored before any component exists; the
        // fixture's world plays no part here.
        test::World w;
        w.engine().service<eng::Preferences>().setString("Mode", mode);
        GameObject* glow[2] = {};
        CheckpointManager* list = nullptr;
        LogCapture log;
        {
            Scene::Batch batch(w.scene());
            list = &w.object("Checkpoints").addComponent<CheckpointManager>();
            for (int i = 0; i < 2; ++i) {
                auto& visual = w.object("Marker").addComponent<CheckpointVisual>();
                glow[i] = &w.object("Glow", {}, &visual.transform());
                visual.cp_vfx = glow[i];
                list->chk.emplace_back(&visual);
            }
            // The list becomes marker, gap, marker. The gap is therefore entry 1, the number the
            // log names, and the second glow shows that the walk carries on past it.
            list->chk.insert(list->chk.begin() + 1, Ref<CheckpointVisual>());
        }
        w.frames(1);
        const bool free = std::string(mode) == "freerun";
        EXPECT_EQ(glow[0]->activeSelf(), free) << mode;
        EXPECT_EQ(glow[1]->activeSelf(), free) << mode;
        EXPECT_TRUE(log.contains("entry 1 names no checkpoint marker")) << mode;
        // In "single" the glows are hidden already, so this also covers a call that has nothing
        // left to switch off.
        list->DeactivateVFX();
        EXPECT_FALSE(glow[0]->activeSelf()) << mode;
        EXPECT_FALSE(glow[1]->activeSelf()) << mode;
    }
}

TEST(CheckpointsAlone, WithoutAManagerNothingMovesAndTheObjectIsNamed) {
    // The instance is static and outlives a single world, so a manager left over from an earlier
    // test would make the checkpoint work and defeat this one.
    ASSERT_FALSE(GameManager::instance);
    test::World w;
    LogCapture log;
    CheckpointTrigger* cp = nullptr;
    {
        Scene::Batch batch(w.scene());
        auto& o = w.object("Lonely");
        auto& c = o.addComponent<BoxCollider>();
        c.isTrigger = true;
        cp = &o.addComponent<CheckpointTrigger>();
    }
    // The player starts five units outside the volume and is placed into it after the first frame,
    // so the entry happens in the one step that follows.
    auto& m = w.object("Player", Vec3(0, 0, -5)).addComponent<BoxCollider>();
    m.kinematic = true;
    w.frames(1);
    m.transform().setPosition(Vec3(0.f));
    w.steps(1);
    EXPECT_TRUE(log.contains("checkpoint '/Lonely' has no level manager"));
    // Without a manager the checkpoint is not used up: it reports the problem and stays in the
    // scene.
    EXPECT_NE(w.scene().find("Lonely"), nullptr);
    (void)cp;
}

TEST_F(Checkpoints, PlayModeSwitchBecomesUsable) {
    auto& o = world.object("FreeRunSwitch");
    auto& button = o.addComponent<Button>();
    // Switched off first, so the change has to come from the component. No frame runs in between,
    // so the button is usable as soon as CheckStatus returns.
    button.interactable = false;
    o.addComponent<CheckpointButton>().CheckStatus(4);
    EXPECT_TRUE(button.interactable);
}

}  // namespace
