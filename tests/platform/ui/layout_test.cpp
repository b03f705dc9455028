/*
 * Checks where rectangles end up on the canvas: from anchors, pivot and size, from the scale of a
 * canvas on different screens, from parents and layout groups, and from positions written straight
 * to the transform. Canvas coordinates start at the lower left with y upwards, and the reference
 * size is 1280 by 720. The tests set the fields, run a layout pass or a frame, and then read the
 * world rectangles, which are not up to date before that. Some go on to map window pixels to the
 * canvas and ask which object lies there.
 */
#include "platform/ui/canvas.hpp"

#include <cmath>

#include "platform/ui/sprite.hpp"
#include "ui_fixture.hpp"

namespace {

using eng::Rect;
using eng::Vec2;

struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expected;  // in the 1280x720 canvas
};

// The parameter interface is added to UiTest, which already is a test class, so that each case
// gets its own canvas.
class RectLayout : public uitest::UiTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, PlacesTheRectangleInsideTheCanvas) {
    const auto& c = GetParam();
    // Made by hand instead of with box, because the case supplies every anchor, pivot and size
    // itself.
    auto& o = world.scene().createObject("Box", &canvasObject->transform());
    auto& rt = o.addComponent<eng::RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.anchoredPosition = c.anchoredPosition;
    ui.layout();
    EXPECT_NEAR(rt.worldRect().min.x, c.expected.min.x, 1e-3);
    EXPECT_NEAR(rt.worldRect().min.y, c.expected.min.y, 1e-3);
    EXPECT_NEAR(rt.worldRect().max.x, c.expected.max.x, 1e-3);
    EXPECT_NEAR(rt.worldRect().max.y, c.expected.max.y, 1e-3);
    // The transform sits on the pivot, in canvas coordinates.
    Vec2 pivotAt = c.expected.min + c.expected.size() * c.pivot;
    // For pivot_off_centre this is (650, 260) + (100, 100) * (0, 1) = (650, 360), the upper-left
    // corner.
    EXPECT_NEAR(o.transform().position().x, pivotAt.x, 1e-3);
    EXPECT_NEAR(o.transform().position().y, pivotAt.y, 1e-3);
}

// The size is the span between the anchors plus sizeDelta: stretch_with_margins gives 1280 - 40 =
// 1240 by 720 - 20 = 700, centred. The pivot sits at the anchor plus anchoredPosition:
// top_right_corner puts its upper-right corner at (1280 - 10, 720 - 20) = (1270, 700), and 100 by
// 50 leads down to (1170, 650).
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    testing::Values(
        LayoutCase{"centred",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {200, 100},
                   {0, 0},
                   {{540, 310}, {740, 410}}},
        LayoutCase{
            "top_right_corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, {{1170, 650}, {1270, 700}}},
        LayoutCase{"bottom_left_offset", {0, 0}, {0, 0}, {0, 0}, {40, 30}, {5, 7}, {{5, 7}, {45, 37}}},
        LayoutCase{"stretch_with_margins",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {-40, -20},
                   {0, 0},
                   {{20, 10}, {1260, 710}}},
        LayoutCase{
            "stretch_across_the_top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, 0}, {{0, 640}, {1280, 720}}},
        LayoutCase{"pivot_off_centre",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 1},
                   {100, 100},
                   {10, 0},
                   {{650, 260}, {750, 360}}}),
    [](const auto& info) { return info.param.name; });

// A match of 0 scales by width alone, 1 by height alone, and values between blend the two.
struct ScaleCase {
    const char* name;
    Vec2 screen;
    float match;
    float scale;
};

class CanvasScaling : public testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScaling, ScalesTheReferenceToTheScreen) {
    // A canvas on its own, without a scene; its default reference size is what the cases count on.
    eng::Canvas c;
    c.matchWidthOrHeight = GetParam().match;
    EXPECT_NEAR(c.scaleFor(GetParam().screen), GetParam().scale, 1e-4);
}

// A 2560 by 720 screen is 2 times the reference width and 1 times its height. Half way between
// gives the square root of 2, about 1.414, and not the plain average of 1.5. An empty screen gives
// 1 instead of 0.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScaling,
                         testing::Values(ScaleCase{"reference", {1280, 720}, 0.5f, 1.f},
                                         ScaleCase{"full_hd", {1920, 1080}, 0.5f, 1.5f},
                                         ScaleCase{"wide_by_width", {2560, 720}, 0.f, 2.f},
                                         ScaleCase{"wide_by_height", {2560, 720}, 1.f, 1.f},
                                         ScaleCase{"wide_blended", {2560, 720}, 0.5f, std::sqrt(2.f)},
                                         ScaleCase{"no_screen", {0, 0}, 0.5f, 1.f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

using LayoutTest = uitest::UiTest;

TEST_F(LayoutTest, ABiggerWindowKeepsTheReferenceLayout) {
    auto& corner = box("Corner", 0, 0, 100, 100);
    corner.addComponent<eng::Sprite>();
    auto* rt = corner.getComponent<eng::RectTransform>();
    // Replaces the placement box made: anchors and pivot now all sit in the upper-right corner.
    rt->anchorMin = rt->anchorMax = {1.f, 1.f};
    rt->pivot = {1.f, 1.f};
    rt->anchoredPosition = {0.f, 0.f};
    // Both sides grow by 1.5, so the scale takes up the whole change and the canvas keeps its 1280
    // by 720 units.
    ui.setScreenSize({1920, 1080});
    ui.layout();
    EXPECT_FLOAT_EQ(canvas->scale(), 1.5f);
    EXPECT_EQ(canvas->size(), eng::Vec2(1280, 720));
    EXPECT_EQ(rt->worldRect().min, eng::Vec2(1180, 620));
    EXPECT_EQ(rt->worldRect().max, eng::Vec2(1280, 720));
    // Window pixel (1900, 1060) is canvas point (1266.7, 706.7): the corner box.
    EXPECT_EQ(ui.screenToCanvas({1920, 1080}), eng::Vec2(1280, 720));
    EXPECT_EQ(ui.raycast(ui.screenToCanvas({1900, 1060})), &corner);
    // 1700 / 1.5 is about 1133, left of the box, which starts at 1180.
    EXPECT_EQ(ui.raycast(ui.screenToCanvas({1700, 1060})), nullptr);
}

TEST_F(LayoutTest, ChildrenFollowTheirParentAndItsScale) {
    auto& panel = box("Panel", 100, 100, 400, 200);
    auto& child = world.scene().createObject("Child", &panel.transform());
    auto& rt = child.addComponent<eng::RectTransform>();
    rt.anchorMin = {0.f, 0.f};
    rt.anchorMax = {1.f, 0.f};
    rt.pivot = {0.5f, 0.f};
    // The anchors span the panel's width of 400; less 20 and centred this gives 380, from 110 to
    // 490, standing 50 high on the lower edge.
    rt.sizeDelta = {-20.f, 50.f};
    ui.layout();
    EXPECT_EQ(rt.worldRect().min, eng::Vec2(110, 100));
    EXPECT_EQ(rt.worldRect().max, eng::Vec2(490, 150));

    // Halving the panel around its lower-left pivot halves the child too.
    panel.transform().setLocalScale({0.5f, 0.5f, 1.f});
    ui.layout();
    // The child's offset of 10 becomes 5, its width 380 becomes 190 and its height 50 becomes 25.
    EXPECT_EQ(rt.worldRect().min, eng::Vec2(105, 100));
    EXPECT_EQ(rt.worldRect().max, eng::Vec2(295, 125));
}

TEST_F(LayoutTest, MovingTheTransformMovesTheAnchoredPosition) {
    auto& o = box("Button", 100, 100, 50, 50);
    auto* rt = o.getComponent<eng::RectTransform>();
    // This first pass puts the object in place, so that the position set next is a move away from
    // it.
    ui.layout();
    // A drag sets world positions, as the layout editor does.
    o.transform().setPosition({400.f, 300.f, 0.f});
    ui.layout();
    EXPECT_EQ(rt->anchoredPosition, eng::Vec2(400, 300));
    EXPECT_EQ(rt->worldRect().min, eng::Vec2(400, 300));
    // The second pass must take over the moved position, not put the object back to the old one.
    EXPECT_EQ(o.transform().position(), eng::Vec3(400, 300, 0));
}

// What the touch-button layout editor does in its start step, right after the level loaded:
// the stored place goes to the real button, and the copy in the closed customisation panel
// takes the real button's position. Both must still be there once the panel opens.
TEST_F(LayoutTest, WorldPositionsSetBeforeTheFirstLayoutAndInHiddenPanelsStay) {
    eng::GameObject *jump = nullptr, *copy = nullptr, *panel = nullptr;
    {
        eng::Scene::Batch load(world.scene());
        auto& root = world.scene().createObject("LevelCanvas");
        root.addComponent<eng::RectTransform>();
        root.addComponent<eng::Canvas>();
        auto place = [&](const std::string& name, eng::GameObject& parent, eng::Vec2 anchor, eng::Vec2 at) {
            auto& o = world.scene().createObject(name, &parent.transform());
            o.addComponent<eng::RectTransform>().place(anchor, {120, 120}, at);
            o.addComponent<eng::Sprite>();
            return &o;
        };
        jump = place("Jump", root, {1.f, 0.f}, {-150, 150});
        panel = place("Customise", root, {0.5f, 0.5f}, {0, 0});
        panel->getComponent<eng::RectTransform>()->stretchToParent();
        // Hidden before the copy is made, so the copy is created and moved while it is inactive.
        panel->setActive(false);
        copy = place("JumpCopy", *panel, {0.f, 0.f}, {200, 200});
    }
    // No layout has run yet. The anchor at the lower right would put the button near (1130, 150),
    // and the first pass must not bring it back there.
    jump->transform().setPosition({300.f, 200.f, 0.f});
    // Reads the position back before any layout, so a world position must be readable as soon as
    // it is set.
    copy->transform().setPosition(jump->transform().position());
    EXPECT_EQ(copy->transform().position(), eng::Vec3(300, 200, 0));
    panel->setActive(true);
    world.frames(1);
    EXPECT_EQ(jump->getComponent<eng::RectTransform>()->worldRect().center(), eng::Vec2(300, 200));
    EXPECT_EQ(copy->getComponent<eng::RectTransform>()->worldRect().center(), eng::Vec2(300, 200));
    // Both buttons now cover this point; the copy, in the panel that was added after the button,
    // is the one hit.
    EXPECT_EQ(ui.raycast({300, 200}), copy);
}

TEST_F(LayoutTest, AVerticalGroupStacksActiveChildrenFromTheTop) {
    auto& list = box("List", 0, 0, 300, 400);
    auto& group = list.addComponent<eng::LayoutGroup>();
    group.spacing = 10.f;
    group.padding = {5.f, 5.f, 20.f, 0.f};
    std::vector<eng::RectTransform*> rows;
    for (int i = 0; i < 3; ++i) {
        auto& row = world.scene().createObject("Row" + std::to_string(i), &list.transform());
        auto& rt = row.addComponent<eng::RectTransform>();
        // The width of 0 is left to the group, which stretches each row to 300 - 5 - 5 = 290.
        rt.sizeDelta = {0.f, 40.f};
        rows.push_back(&rt);
    }
    // A hidden row takes up neither height nor spacing, so the third row moves up into its place.
    rows[1]->gameObject().setActive(false);
    ui.layout();
    // The list's top is 400; less the padding of 20 the first row starts at 380 and ends at 340.
    // The spacing of 10 then puts the top of the next active row at 330.
    EXPECT_EQ(rows[0]->worldRect().min, eng::Vec2(5, 340));
    EXPECT_EQ(rows[0]->worldRect().max, eng::Vec2(295, 380));
    EXPECT_EQ(rows[2]->worldRect().max.y, 330.f);
}

}  // namespace
