/*
 * Checks a masked, scrollable list: which rows take clicks, how drags and the wheel move it, where
 * it stops, and what the mask does to drawing. The fixture builds view, content and rows, and each
 * row's button records its name. The content hangs from the view's top edge, so its anchored y is
 * the scroll distance: 0 at the top, growing as later rows come into view.
 */
#include "platform/ui/button.hpp"
#include "platform/ui/sprite.hpp"
#include "ui_fixture.hpp"

namespace {

// A list of ten 50-unit rows in a 300x200 view at (100, 100), clipped by a mask.
class ScrollTest : public uitest::UiTest {
  protected:
    ScrollTest() {
        auto& view = box("View", 100, 100, 300, 200);
        view.addComponent<eng::RectMask>();
        scroll = &view.addComponent<eng::ScrollRect>();
        auto& content = world.scene().createObject("Content", &view.transform());
        auto& crt = content.addComponent<eng::RectTransform>();
        // Anchored along the view's top edge with the pivot at the top, so added height extends
        // downward and the width follows the view.
        crt.anchorMin = {0.f, 1.f};
        crt.anchorMax = {1.f, 1.f};
        crt.pivot = {0.5f, 1.f};
        // Only a starting height; with ten rows laid out, the scroll range comes to 10 x 50 - 200
        // = 300.
        crt.sizeDelta = {0.f, 50.f};
        content.addComponent<eng::LayoutGroup>().spacing = 0.f;
        scroll->content = &crt;
        for (int i = 0; i < 10; ++i) {
            auto& row = world.scene().createObject("Row" + std::to_string(i), &content.transform());
            row.addComponent<eng::RectTransform>().sizeDelta = {0.f, 50.f};
            row.addComponent<eng::Sprite>();
            auto& b = row.addComponent<eng::Button>();
            std::string name = row.name;
            b.onClick.addListener([this, name](const eng::MethodArg&) { clicks.push_back(name); });
        }
    }
    // The listeners refer to this fixture's click list, which is destroyed before the world in the
    // base class, so they are removed while the list still exists.
    ~ScrollTest() override {
        for (auto* b : world.scene().findComponents<eng::Button>())
            b->onClick.removeAllListeners();
    }
    eng::ScrollRect* scroll = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(ScrollTest, OnlyTheVisibleRowsTakeClicks) {
    // The view's top is at y = 300, so row 0 covers 250 to 300 and row 3 covers 100 to 150.
    ui.click({200, 275});  // row 0
    ui.click({200, 125});  // row 3
    ui.click({200, 75});   // row 4 lies below the view: masked
    EXPECT_EQ(clicks, (std::vector<std::string>{"Row0", "Row3"}));
}

TEST_F(ScrollTest, DraggingFromARowScrollsInsteadOfClicking) {
    ui.pressAt({200, 275});
    ui.dragTo({200, 320});
    ui.dragTo({200, 375});
    ui.releaseAt({200, 375});
    EXPECT_TRUE(clicks.empty());
    // The pointer rose from 275 to 375, and the content moves with it by the same 100 units. Row
    // 4, which covered 50 to 100, now covers 150 to 200.
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 100.f);
    ui.click({200, 175});  // row 4 has come into view
    ui.click({200, 290});  // row 2 is now at the top
    EXPECT_EQ(clicks, (std::vector<std::string>{"Row4", "Row2"}));
}

TEST_F(ScrollTest, ScrollingStopsAtTheEnds) {
    ui.layout();
    EXPECT_FLOAT_EQ(scroll->scrollRange().y, 300.f);
    ui.pressAt({200, 150});
    // The drag asks for far more than the range in both directions, and the position is held
    // between 0 and 300.
    ui.dragTo({200, 700});
    ui.dragTo({200, 1200});
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 300.f);
    ui.dragTo({200, -500});
    ui.releaseAt({200, -500});
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 0.f);
}

TEST_F(ScrollTest, TheMouseWheelScrollsTheListUnderIt) {
    scroll->wheelStep = 50.f;
    ui.layout();
    // Two notches of 50 units each give 100. The later five notches back would lead to -150 and
    // stop at 0.
    ui.wheel({200, 200}, -2.f);  // toward the user: further down the list
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 100.f);
    ui.wheel({700, 200}, -2.f);  // not over the list
    ui.wheel({200, 200}, 5.f);
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 0.f);
}

TEST_F(ScrollTest, ASmallWobbleIsStillAClick) {
    ui.pressAt({200, 275});
    // A move of 4 by 5 units is too short to start a scroll, so the release still counts as a
    // click on the same row.
    ui.dragTo({204, 280});
    ui.releaseAt({204, 280});
    EXPECT_EQ(clicks, std::vector<std::string>{"Row0"});
    EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 0.f);
}

TEST_F(ScrollTest, MaskedRowsAreClippedWhenDrawn) {
    // Stands clear of the view, so the drawing holds a picture outside the mask as well as the
    // rows inside it.
    widget<eng::Sprite>("Outside", 600, 100, 100, 100);
    auto all = ui.buildDrawData({1280, 720});
    scroll->gameObject().getComponent<eng::RectMask>()->setEnabled(false);
    auto unmasked = ui.buildDrawData({1280, 720});
    // The mask does not change how many widgets are counted, only how many commands it takes to
    // draw them.
    EXPECT_EQ(all.widgets, unmasked.widgets);
    EXPECT_GT(all.commands, unmasked.commands);  // the clip is its own draw command
}

}  // namespace
