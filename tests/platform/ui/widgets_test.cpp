/*
 * Drives a slider, toggle, progress bar, dropdown and popup list through setters and simulated
 * pointer input, and checks the stored value against the events raised. The fixture constructors
 * attach a listener that appends the event argument to a vector, so a test can compare the whole
 * history of changes in order. A set without notification still moves the state, and the next
 * ordinary set is compared with that new state. Pointer positions use the same units as the widget
 * rectangles, with y growing upward.
 */
#include "platform/ui/button.hpp"
#include "platform/ui/list_chooser.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprite.hpp"
#include "ui_fixture.hpp"

namespace {

using eng::Vec2;

class SliderTest : public uitest::UiTest {
  protected:
    // The numbers are left, bottom, width and height, so the slider spans x 100 to 540 and y 100
    // to 140.
    SliderTest() : slider(widget<eng::Slider>("Volume", 100, 100, 440, 40)) {
        slider.onValueChanged.addListener(
            [this](const eng::MethodArg& a) { changes.push_back(eng::Methods::asFloat(a)); });
    }
    eng::Slider& slider;
    std::vector<float> changes;
};

TEST_F(SliderTest, SettingAValueRaisesTheEventOnlyOnAChange) {
    slider.setValue(0.5f);
    slider.setValue(0.5f);
    slider.setValue(0.25f);
    slider.setValue(2.f);   // clamped to 1
    slider.setValue(1.5f);  // clamped to 1 again: no change
    // Stores 0 silently, so the next set finds nothing to change; had the old 1 been kept, the
    // history would end with an extra 0.
    slider.setValueWithoutNotify(0.f);
    slider.setValue(0.f);
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 0.25f, 1.f}));
    EXPECT_EQ(slider.value, 0.f);
}

TEST_F(SliderTest, WholeNumbersAndRangesRoundAndClamp) {
    slider.minValue = 0.f;
    slider.maxValue = 10.f;
    slider.wholeNumbers = true;
    slider.setValue(3.4f);
    slider.setValue(3.2f);  // still 3
    slider.setValue(-4.f);
    // NaN compares unequal even to itself, so a plain "has it changed" test on the raw input would
    // raise an event here.
    slider.setValue(std::nanf(""));  // bad input reads as the minimum: no change
    EXPECT_EQ(changes, (std::vector<float>{3.f, 0.f}));
}

TEST_F(SliderTest, DraggingFollowsThePointerAndRaisesOnlyChanges) {
    // The knob travels between the rounded ends, 20 units in from each side.
    ui.pressAt({120, 120});
    // The knob runs from x 120 to 520, so 320 gives (320 - 120) / 400 = 0.5. The press at 120 gave
    // 0, the value already held, and left no entry.
    ui.dragTo({320, 120});
    ui.dragTo({320, 130});  // moved, but the value is the same
    ui.dragTo({900, 120});  // beyond the end
    ui.releaseAt({900, 120});
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1.f}));
}

TEST_F(SliderTest, ANonInteractableSliderIgnoresThePointer) {
    slider.interactable = false;
    // This point is mid-track, so a slider that reacted would record 0.5.
    ui.pressAt({320, 120});
    ui.dragTo({500, 120});
    ui.releaseAt({500, 120});
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, FillAndHandlePicturesFollowTheValue) {
    auto& fill = *box("Fill", 100, 100, 440, 40, &slider.gameObject()).getComponent<eng::RectTransform>();
    auto& handle = *box("Handle", 100, 100, 20, 40, &slider.gameObject()).getComponent<eng::RectTransform>();
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    // No frame runs between this call and the checks, so the set itself must move the anchors.
    // With the range 0 to 1 the anchor equals the value.
    slider.setValue(0.75f);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, 0.75f);
    EXPECT_FLOAT_EQ(handle.anchorMin.x, 0.75f);
}

}  // namespace

namespace {

using ToggleTest = uitest::UiTest;

TEST_F(ToggleTest, AClickFlipsItAndTheEventComesOnlyOnChanges) {
    auto& toggle = widget<eng::Toggle>("Lock", 100, 100, 60, 60);
    auto& mark = world.scene().createObject("Check", &toggle.transform());
    toggle.graphic = &mark;
    std::vector<bool> seen;
    toggle.onValueChanged.addListener(
        [&](const eng::MethodArg& a) { seen.push_back(eng::Methods::asBool(a)); });
    // The mark is created without regard to the toggle's state; by the end of this frame it must
    // be hidden to match "off".
    world.frames(1);
    EXPECT_FALSE(mark.activeSelf());
    ui.click({130, 130});
    EXPECT_TRUE(toggle.isOn);
    EXPECT_TRUE(mark.activeSelf());
    toggle.setIsOn(true);
    // The mark follows a silent change too. The listener misses this step, which is why the
    // history reads true, true with no false between.
    toggle.setIsOnWithoutNotify(false);
    EXPECT_FALSE(mark.activeSelf());
    ui.click({130, 130});
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(ToggleTest, WithoutToggleOnClickTheHandlerSetsTheStateItself) {
    auto& toggle = widget<eng::Toggle>("Lock", 100, 100, 60, 60);
    toggle.toggleOnClick = false;
    int changes = 0;
    // What a frame-rate lock handler does: flip the toggle it reads, from its press.
    toggle.onClick.addListener([&](const eng::MethodArg& a) { toggle.setIsOn(!eng::Methods::asBool(a)); });
    toggle.onValueChanged.addListener([&](const eng::MethodArg&) { ++changes; });
    // The click passes the current state to the handler: false on the first click, so it sets
    // true, and true on the second, so it sets false.
    ui.click({130, 130});
    EXPECT_TRUE(toggle.isOn);
    ui.click({130, 130});
    EXPECT_FALSE(toggle.isOn);
    EXPECT_EQ(changes, 2);
}

using ProgressTest = uitest::UiTest;

TEST_F(ProgressTest, ValueStaysInRangeAndReportsChanges) {
    auto& bar = widget<eng::ProgressBar>("Loading", 100, 100, 400, 30);
    int changes = 0;
    bar.onValueChanged.addListener([&](const eng::MethodArg&) { ++changes; });
    bar.setValue(0.9f);
    bar.setValue(0.9f);
    // Clamps to 1, which differs from 0.9 and so counts as the second change; the drop to 0 is the
    // third.
    bar.setValue(7.f);
    EXPECT_FLOAT_EQ(bar.value, 1.f);
    bar.setValue(-1.f);
    EXPECT_FLOAT_EQ(bar.value, 0.f);
    EXPECT_EQ(changes, 3);
}

class DropdownTest : public uitest::UiTest {
  protected:
    DropdownTest() : list(widget<eng::Dropdown>("Players", 100, 400, 200, 40)) {
        list.options = {"5", "4", "3", "2"};
        list.onValueChanged.addListener(
            [this](const eng::MethodArg& a) { picks.push_back(eng::Methods::asInt(a)); });
        // Options and listener are in place before this frame, so an event raised by start-up
        // alone would show in the picks.
        world.frames(1);
    }
    eng::Dropdown& list;
    std::vector<int> picks;
};

TEST_F(DropdownTest, OpensOnAClickAndPicksTheItemPressed) {
    ui.click({150, 420});
    ASSERT_TRUE(list.isOpen());
    // Items hang below the widget, one widget-height each: "3" is the third.
    EXPECT_EQ(list.itemAt({150, 300}), 2);
    // The widget's bottom edge is y 400 and an item is 40 high, so index 2 covers y 280 to 320.
    ui.click({150, 300});
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(list.value, 2);
    // Picking the item already chosen changes nothing.
    ui.click({150, 420});
    ui.click({150, 300});
    EXPECT_EQ(picks, std::vector<int>{2});
}

TEST_F(DropdownTest, APressOutsideTheOpenListOnlyClosesIt) {
    // Fills y 200 to 400 under the dropdown, the area the opened items cover.
    auto& below = widget<eng::Button>("Below", 100, 200, 200, 200);
    int clicks = 0;
    below.onClick.addListener([&](const eng::MethodArg&) { ++clicks; });
    ui.click({150, 420});
    ui.click({700, 100});
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(clicks, 0);
    // The open list lies over the button: its items take the press.
    ui.click({150, 420});
    ui.click({150, 340});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(picks, std::vector<int>{1});
    // The same point as the last pick, but the list is now closed, so the press reaches the
    // button.
    ui.click({150, 340});
    EXPECT_EQ(clicks, 1);
}

TEST_F(DropdownTest, SetValueClampsAndNotifiesOnce) {
    // Four options make 3 the last index, so 9 becomes 3 and the following set to 3 is no change.
    list.setValue(9);
    list.setValue(3);
    list.setValueWithoutNotify(0);
    EXPECT_EQ(picks, std::vector<int>{3});
    EXPECT_EQ(list.selectedIndex(), 0);
}

TEST_F(DropdownTest, APopupListReportsTheTextPicked) {
    eng::PopupList* made = nullptr;
    {
        // The widget must be made inside this scope but used after it, hence the pointer declared
        // outside.
        eng::Scene::Batch batch(world.scene());  // fields first, then awake, as a scene loads
        made = &widget<eng::PopupList>("Map", 600, 400, 200, 40);
        made->options = {"City", "Office", "Roofs"};
        made->value = "Office";
    }
    auto& popup = *made;
    std::vector<std::string> seen;
    popup.onChange.addListener([&](const eng::MethodArg& a) { seen.push_back(eng::Methods::asString(a)); });
    world.frames(1);
    EXPECT_EQ(popup.selectedIndex(), 1);
    ui.click({650, 420});
    ui.click({650, 300});  // "Roofs"
    popup.setValue("Roofs");
    // A text that is not among the options leaves the value alone and raises nothing.
    popup.setValue("Nowhere");
    EXPECT_EQ(seen, std::vector<std::string>{"Roofs"});
    EXPECT_EQ(popup.value, "Roofs");
}

}  // namespace
