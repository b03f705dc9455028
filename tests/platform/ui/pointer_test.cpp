/*
 * Drives the UI service with simulated clicks, drags, hovers and touches, and checks which button
 * answers. The fixture's helper gives each button a listener that appends the button's name to one
 * shared list, so a test reads off both the order of the clicks and their absence. Calls such as
 * click and pressAt take canvas units with y up, and hover gets its points through canvasToScreen.
 * Tests that script the input service use y down and run frames so that the touches reach the
 * buttons.
 */
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/registry.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"
#include "ui_fixture.hpp"

namespace {

using eng::Button;
using eng::Vec2;

class PointerTest : public uitest::UiTest {
  protected:
    // Builds a box with a Sprite, which catches the pointer, and a Button, which turns the press
    // into a click. Coordinates are canvas units even with a parent, since box subtracts the
    // parent's position.
    Button& button(const std::string& name, float x, float y, float w, float h,
                   eng::GameObject* parent = nullptr) {
        auto& o = box(name, x, y, w, h, parent);
        o.addComponent<eng::Sprite>();
        auto& b = o.addComponent<Button>();
        // The name is captured by value, because the parameter is a reference that may be gone
        // when the click comes.
        b.onClick.addListener([this, name](const eng::MethodArg&) { clicks.push_back(name); });
        return b;
    }
    // Names of the clicked buttons, oldest first.
    std::vector<std::string> clicks;
};

// B covers x 400 to 600 and y 100 to 180, so (590, 179) tests its far corner from just inside.
TEST_F(PointerTest, AClickReachesTheButtonUnderIt) {
    button("A", 100, 100, 200, 80);
    button("B", 400, 100, 200, 80);
    ui.click({150, 120});
    ui.click({590, 179});
    ui.click({350, 120});  // between them
    EXPECT_EQ(clicks, (std::vector<std::string>{"A", "B"}));
}

TEST_F(PointerTest, OverlappingWidgetsTheTopMostTakesTheClick) {
    // Later siblings draw over earlier ones; children over their parents.
    button("Under", 100, 100, 300, 300);
    auto& over = button("Over", 200, 200, 300, 300);
    // The child lands at (50, 50) relative to Over, which is still (250, 250) on the canvas.
    button("Child", 250, 250, 50, 50, &over.gameObject());
    ui.click({150, 150});
    ui.click({350, 350});
    // This point lies in all three buttons, and only the child, the topmost, may answer.
    ui.click({260, 260});
    EXPECT_EQ(clicks, (std::vector<std::string>{"Under", "Over", "Child"}));
}

// Both buttons cover the same square, so the canvas order alone decides. Lowering the popup from 5
// to -1 between the clicks also shows that a later change of order takes effect.
TEST_F(PointerTest, AHigherSortingOrderCanvasIsOnTopWhateverTheCreationOrder) {
    button("Low", 100, 100, 200, 200);
    auto& popup = world.scene().createObject("Popup");
    popup.addComponent<eng::RectTransform>();
    popup.addComponent<eng::Canvas>().sortingOrder = 5;
    button("High", 100, 100, 200, 200, &popup);
    canvas->sortingOrder = 0;
    ui.click({150, 150});
    popup.getComponent<eng::Canvas>()->sortingOrder = -1;
    ui.click({150, 150});
    EXPECT_EQ(clicks, (std::vector<std::string>{"High", "Low"}));
}

// One row of the table: the setup turns a bare box into some kind of cover, and the flag tells
// whether the click should still reach the button below it.
struct CoverCase {
    const char* name;
    // What lies over the button, and what a click on it gives.
    std::function<void(eng::GameObject& cover)> setup;
    bool buttonClicked;
};

class Covered : public PointerTest, public testing::WithParamInterface<CoverCase> {};

TEST_P(Covered, DecidesWhetherTheButtonBelowGetsTheClick) {
    button("Below", 100, 100, 200, 200);
    // Created after the button and larger on each side, so the cover lies on top wherever the
    // button is.
    auto& cover = box("Cover", 50, 50, 400, 400);
    GetParam().setup(cover);
    ui.click({150, 150});
    // The empty check comes first because back() on an empty vector is undefined, and a blocked
    // click leaves the list empty.
    EXPECT_EQ(!clicks.empty() && clicks.back() == "Below", GetParam().buttonClicked);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Covered,
    testing::Values(
        CoverCase{"empty_object", [](eng::GameObject&) {}, true},
        CoverCase{"picture_blocks", [](eng::GameObject& c) { c.addComponent<eng::Sprite>(); }, false},
        CoverCase{"picture_without_raycast",
                  [](eng::GameObject& c) { c.addComponent<eng::Sprite>().raycastTarget = false; }, true},
        CoverCase{"label_lets_through", [](eng::GameObject& c) { c.addComponent<eng::Label>().text = "Hi"; },
                  true},
        CoverCase{"switched_off_button_still_blocks",
                  [](eng::GameObject& c) {
                      // The cover's own button has no listener, so a blocked click leaves no name
                      // at all.
                      c.addComponent<eng::Sprite>();
                      c.addComponent<Button>().interactable = false;
                  },
                  false},
        CoverCase{"inactive_picture",
                  [](eng::GameObject& c) {
                      c.addComponent<eng::Sprite>();
                      c.setActive(false);
                  },
                  true},
        CoverCase{"group_not_blocking",
                  [](eng::GameObject& c) {
                      c.addComponent<eng::Sprite>();
                      c.addComponent<eng::CanvasGroup>().blocksRaycasts = false;
                  },
                  true}),
    [](const auto& info) { return info.param.name; });

TEST_F(PointerTest, ALabelOnAButtonPassesTheClickToTheButton) {
    auto& b = button("Play", 100, 100, 200, 80);
    auto& caption = widget<eng::Label>("Caption", 100, 100, 200, 80, &b.gameObject());
    caption.raycastTarget = true;  // even a label that catches the pointer hands it up
    ui.click({200, 140});
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});
}

// Only the Button component is switched off. The child's Sprite stays enabled and lies under the
// pointer, and the press then goes up to the parent's button.
TEST_F(PointerTest, ADisabledButtonComponentHandsThePressToItsParent) {
    auto& parent = button("Parent", 100, 100, 300, 300);
    auto& child = button("Child", 150, 150, 50, 50, &parent.gameObject());
    child.setEnabled(false);
    ui.click({160, 160});
    EXPECT_EQ(clicks, std::vector<std::string>{"Parent"});
}

TEST_F(PointerTest, ReleasingElsewhereIsNoClick) {
    button("A", 100, 100, 200, 80);
    button("B", 400, 100, 200, 80);
    // The first gesture ends over B and counts for neither button. The second leaves A too but
    // returns before the release, so it is a click.
    ui.pressAt({150, 120});
    ui.dragTo({500, 120});
    ui.releaseAt({500, 120});
    EXPECT_TRUE(clicks.empty());
    ui.pressAt({150, 120});
    ui.dragTo({500, 120});
    ui.dragTo({160, 120});
    ui.releaseAt({160, 120});
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(PointerTest, TouchesArePressedAndReleasedOnTheirOwn) {
    auto& a = button("A", 100, 100, 200, 80);
    button("B", 400, 100, 200, 80);
    // The last argument is the pointer id. Releasing pointer 1 must leave the press held by
    // pointer 0 alone.
    ui.pressAt({150, 120}, 0);
    ui.pressAt({450, 120}, 1);
    EXPECT_TRUE(a.pressed());
    EXPECT_TRUE(ui.pointerCaptured(0));
    ui.releaseAt({450, 120}, 1);
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
    // A cancel ends the press without a click, unlike a release over the same button.
    ui.pointerCancel(0);
    EXPECT_FALSE(a.pressed());
    EXPECT_EQ(clicks, std::vector<std::string>{"B"});
}

TEST_F(PointerTest, ScriptedTouchesThroughTheInputServiceClickButtons) {
    button("A", 100, 100, 200, 80);
    auto& input = world.engine().service<eng::Input>();
    // The input service speaks reference coordinates with y down: (150, 720 - 120).
    input.scripted().touchDown(7, {150.f, 600.f});
    world.frames(1);
    // The press alone has reached the button by now, and a click needs the release as well.
    EXPECT_TRUE(clicks.empty());
    input.scripted().touchUp(7, {150.f, 600.f});
    world.frames(2);
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

// The layout editor finds what lies under a touch itself: the input service's position must
// land on the canvas point where the routed touch lands, at any window shape.
class InputOnCanvas : public PointerTest, public testing::WithParamInterface<Vec2> {};

TEST_P(InputOnCanvas, ATouchPositionLandsOnTheWidgetItPresses) {
    auto& corner = button("Corner", 0, 0, 100, 100);
    auto* rt = corner.getComponent<eng::RectTransform>();
    // Anchors and pivot at (1, 1) pin the button to the canvas's upper right corner, so it stays
    // there when the window shape changes the canvas size.
    rt->anchorMin = rt->anchorMax = rt->pivot = {1.f, 1.f};
    rt->anchoredPosition = {0.f, 0.f};
    ui.setScreenSize(GetParam());
    // No frame has run yet, so the layout is brought up to date before the canvas size and the
    // button's rectangle are read.
    ui.layout();
    // The input's lower left corner, with y down, must be the canvas origin, and its upper right
    // corner the full canvas size.
    EXPECT_EQ(ui.inputToCanvas({0.f, 720.f}), Vec2(0.f));
    EXPECT_NEAR(ui.inputToCanvas({1280.f, 0.f}).x, canvas->size().x, 0.01f);
    EXPECT_NEAR(ui.inputToCanvas({1280.f, 0.f}).y, canvas->size().y, 0.01f);
    // Five units in from the right and top edges, well inside the 100-unit button at 1280x720.
    Vec2 touch{1275.f, 5.f};
    EXPECT_TRUE(rt->worldRect().contains(ui.inputToCanvas(touch)));
    EXPECT_EQ(ui.raycast(ui.inputToCanvas(touch)), &corner.gameObject());
    auto& input = world.engine().service<eng::Input>();
    input.scripted().touchDown(2, touch);
    world.frames(1);
    input.scripted().touchUp(2, touch);
    world.frames(2);
    EXPECT_EQ(clicks, std::vector<std::string>{"Corner"});
}

// The first two screens share the 16:9 reference shape at different sizes. 2400x1080 is wider and
// 1024x768 is narrower.
INSTANTIATE_TEST_SUITE_P(Screens, InputOnCanvas,
                         testing::Values(Vec2(1280, 720), Vec2(1920, 1080), Vec2(2400, 1080),
                                         Vec2(1024, 768)));

// The answer is kept per pointer id for presses. Without an id the question is about the hovering
// pointer.
TEST_F(PointerTest, TheGameCanAskWhetherAPressBeganOnTheInterface) {
    button("A", 100, 100, 200, 80);
    ui.pressAt({150, 120}, 3);
    ui.pressAt({700, 500}, 4);
    EXPECT_TRUE(ui.pointerOverUI(3));
    EXPECT_FALSE(ui.pointerOverUI(4));
    ui.hover(ui.canvasToScreen({150, 120}));
    EXPECT_TRUE(ui.pointerOverUI());
    ui.hover(ui.canvasToScreen({700, 500}));
    EXPECT_FALSE(ui.pointerOverUI());
}

// The same click is sent three times, and only the last finds the button both interactable and
// active, so a single name is expected.
TEST_F(PointerTest, NonInteractableButtonsAndHiddenOnesDoNothing) {
    auto& a = button("A", 100, 100, 200, 80);
    a.interactable = false;
    ui.click({150, 120});
    a.interactable = true;
    a.gameObject().setActive(false);
    ui.click({150, 120});
    a.gameObject().setActive(true);
    ui.click({150, 120});
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

// A frame runs after each change before the tint is read. The pointer stays over the button
// throughout, so the pressed and then the disabled colour must win over the highlight.
TEST_F(PointerTest, HoverAndPressTintTheButtonsPicture) {
    auto& a = button("A", 100, 100, 200, 80);
    world.frames(1);
    auto* sprite = a.getComponent<eng::Sprite>();
    EXPECT_EQ(sprite->tint, a.normalColor);
    ui.hover(ui.canvasToScreen({150, 120}));
    world.frames(1);
    EXPECT_EQ(sprite->tint, a.highlightedColor);
    ui.pressAt({150, 120});
    world.frames(1);
    EXPECT_EQ(sprite->tint, a.pressedColor);
    ui.releaseAt({150, 120});
    a.interactable = false;
    world.frames(1);
    EXPECT_EQ(sprite->tint, a.disabledColor);
}

// An operation that scene data binds a click to.
class ClickCounter : public eng::Component {
  public:
    int count = 0;
    int lastArg = 0;
    // The strings are what bindings look up, so renaming one means changing the calls that use it.
    void methods(eng::Methods& m) override {
        m("Count", &ClickCounter::Count);
        m("CountBy", &ClickCounter::CountBy);
    }
    void Count() { ++count; }
    // Takes its argument from the text stored in the binding, converted to a number.
    void CountBy(int n) {
        count += n;
        lastArg = n;
    }
};
// Scene data in this file names it.
[[maybe_unused]] const bool kClickCounterRegistered =
    eng::ComponentRegistry::instance().add<ClickCounter>("ClickCounter");

TEST_F(PointerTest, ClicksRunTheOperationsBoundByName) {
    auto& a = button("A", 100, 100, 200, 80);
    auto& target = world.scene().createObject("Logic");
    auto& counter = target.addComponent<ClickCounter>();
    // One call names the component and the other gives the method alone. Both must run on a single
    // click: 1 + 5 = 6.
    a.onClick.calls().push_back({&target, "ClickCounter.Count", ""});
    a.onClick.calls().push_back({&target, "CountBy", "5"});
    ui.click({150, 120});
    EXPECT_EQ(counter.count, 6);
    EXPECT_EQ(counter.lastArg, 5);
}

}  // namespace
