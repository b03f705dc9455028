// The local achievements screen: one row a achievement, over everything else, closed by its
// button or the back key.

#include "platform/ui/achievements_panel.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/label.hpp"
#include "ui_fixture.hpp"

using namespace eng;

namespace {

class AchievementsPanel : public uitest::UiTest {};

TEST_F(AchievementsPanel, ListsEachAchievementAndClosesOnItsButton) {
    localization();
    GameObject& panel = showAchievementsPanel(world.scene(), {{"bonus", 100.0}, {"level1", 37.5}});
    world.frames(1);
    auto labels = panel.getComponentsInChildren<Label>();
    auto has = [&](const std::string& text) {
        for (auto* l : labels)
            if (l->getText() == text) return true;
        return false;
    };
    EXPECT_TRUE(has("bonus"));
    EXPECT_TRUE(has("37 %"));
    EXPECT_TRUE(has("Back"));
    EXPECT_GT(panel.getComponent<Canvas>()->sortingOrder, canvas->sortingOrder);
    ui.click({640.f, 360.f - 300.f + 62.f});  // the close button, centred low on the panel
    world.frames(1);
    EXPECT_EQ(world.scene().find("AchievementsPanel"), nullptr);
}

TEST_F(AchievementsPanel, TheBackKeyClosesItToo) {
    showAchievementsPanel(world.scene(), {});
    world.frames(1);
    world.engine().service<Input>().scripted().pressKey(Key::Escape);
    world.frames(2);
    EXPECT_EQ(world.scene().find("AchievementsPanel"), nullptr);
}

}  // namespace
