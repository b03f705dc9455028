// Which skin the player shows, and what the owner's own networked copy hides.

#include <gtest/gtest.h>

#include "platform/net/network_view.hpp"
#include "platform/prefs/preferences.hpp"
#include "player/change_player_skin.hpp"
#include "player/hide_head_material.hpp"
#include "player/once_game_skin.hpp"
#include "support/world.hpp"

namespace {

struct Models {
    test::World world;
    ChangePlayerSkin* change = nullptr;
    std::vector<eng::GameObject*> models;

    // Four models, the scene showing `shown` of them.
    explicit Models(std::vector<bool> shown = {true, false, false, false}) {
        eng::Scene::Batch batch(world.scene());
        auto& root = world.object("PlayerBody");
        change = &root.addComponent<ChangePlayerSkin>();
        for (int i = 0; i < 4; ++i) {
            auto& m = world.object("Model" + std::to_string(i), {}, &root.transform());
            m.setActive(shown[std::size_t(i)]);
            change->playerObject.emplace_back(&m);
            models.push_back(&m);
        }
    }
    std::vector<bool> shown() const {
        std::vector<bool> out;
        for (auto* m : models)
            out.push_back(m->activeSelf());
        return out;
    }
};

TEST(ChangePlayerSkin, TheRunsSkinThenTheStoredOneThenTheScenes) {
    using Shown = std::vector<bool>;
    {  // Fresh install: nothing stored, nothing granted.
        Models m({false, true, true, false});
        m.world.frames(1);
        EXPECT_EQ(m.shown(), (Shown{false, true, true, false})) << "the scene's models as they are";
    }
    {
        Models m;
        m.world.engine().service<eng::Preferences>().setInt("Skin", 2);
        m.world.frames(1);
        EXPECT_EQ(m.shown(), (Shown{false, false, true, false}));
    }
    {  // A skin granted for this run wins over the stored one.
        Models m;
        m.world.engine().service<eng::Preferences>().setInt("Skin", 1);
        auto& run = m.world.engine().service<OnceGameSkin>();
        run.SkinRewarded = true;
        run.ChosenSkin = 3;
        m.world.frames(1);
        EXPECT_EQ(m.shown(), (Shown{false, false, false, true}));
    }
    for (int bad : {4, 17, -1}) {  // an index from the store outside 0..3
        Models m({false, false, true, false});
        m.world.engine().service<eng::Preferences>().setInt("Skin", bad);
        m.world.frames(1);
        EXPECT_EQ(m.shown(), (Shown{true, false, false, false})) << bad;
    }
}

// A copy owned elsewhere, as the networked player's other copies are.
class RemoteHideHeadMaterial : public HideHeadMaterial {
  protected:
    bool ownedHere() const override { return false; }
};

struct Copy {
    test::World world;
    eng::GameObject& root = world.object("NetworkedPlayer");
    eng::GameObject& model = world.object("Model", {}, &root.transform());
    eng::GameObject& hood = world.object("Hood", {}, &model.transform());
    eng::GameObject& cap = world.object("Cap", {}, &model.transform());
    eng::SkinnedMeshRenderer& render = model.addComponent<eng::SkinnedMeshRenderer>();
    std::vector<eng::Material> slots;

    explicit Copy(bool networked) {
        for (int i = 0; i < 7; ++i)
            slots.push_back({.name = "slot" + std::to_string(i), .color = {0.1f * float(i), 0.5f, 0.5f, 1}});
        render.setMaterials(slots);
        if (networked) root.addComponent<eng::net::NetworkView>();
    }
    template <class H>
    H& hider(bool girl) {
        eng::Scene::Batch batch(world.scene());
        H& h = model.addComponent<H>();
        h.parkourGirl = girl;
        h.render.reset(&render);
        h.staff = {eng::Ref<eng::GameObject>(&hood), eng::Ref<eng::GameObject>(&cap)};
        return h;
    }
};

TEST(HideHeadMaterial, OnlyTheOwnersCopyHidesItsHeadTheGirlsBySlotTheOthersByPieces) {
    {  // The owner's copy of the girl: the sixth slot and only it becomes the invisible material.
        Copy c(true);
        c.hider<HideHeadMaterial>(true);
        c.world.frames(1);
        const auto after = c.render.materials();
        ASSERT_EQ(after.size(), c.slots.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i == 5) {
                EXPECT_TRUE(after[i].drawsNothing);
            } else {
                EXPECT_EQ(after[i].name, c.slots[i].name);
                EXPECT_EQ(after[i].color, c.slots[i].color);
                EXPECT_FALSE(after[i].drawsNothing);
            }
        }
        EXPECT_TRUE(c.hood.activeSelf()) << "her pieces stay";
    }
    {  // The owner's copy of another model: its pieces go, its materials stay.
        Copy c(true);
        c.hider<HideHeadMaterial>(false);
        c.world.frames(1);
        EXPECT_FALSE(c.hood.activeSelf());
        EXPECT_FALSE(c.cap.activeSelf());
        EXPECT_FALSE(c.render.materials()[5].drawsNothing);
    }
    for (bool girl : {true, false}) {
        SCOPED_TRACE(girl ? "the girl" : "another model");
        {  // Another client's copy keeps the full model.
            Copy c(true);
            c.hider<RemoteHideHeadMaterial>(girl);
            c.world.frames(1);
            EXPECT_FALSE(c.render.materials()[5].drawsNothing);
            EXPECT_TRUE(c.hood.activeSelf());
        }
        {  // So does the single-player character, which has no network view.
            Copy c(false);
            c.hider<HideHeadMaterial>(girl);
            c.world.frames(1);
            EXPECT_FALSE(c.render.materials()[5].drawsNothing);
            EXPECT_TRUE(c.cap.activeSelf());
        }
    }
}

}  // namespace
