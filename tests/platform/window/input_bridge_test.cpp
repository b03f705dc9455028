/*
 * Feeds hand-made device events through feedInput and reads the outcome from the engine's Input
 * service, covering keys, mouse, controllers and touches. Events are fed first and a frame is run
 * afterwards, because presses and releases are seen per frame. The window is half the reference
 * size, so a position passed on unscaled would be off by a factor of two.
 */
#include "platform/window/input_bridge.hpp"

#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "support/world.hpp"

namespace {

using namespace eng;

class InputBridgeTest : public ::testing::Test {
  protected:
    void feed(DeviceEvent e) { feedInput(input, e, window); }
    test::World world;
    // Needs the world above it to be constructed first, so the member order matters.
    Input& input = world.engine().service<Input>();
    Vec2 window{640, 360};  // half the reference size
};

TEST_F(InputBridgeTest, KeysHoldTheGamesButtonsAndRepeatsAreNotPresses) {
    feed({.type = DeviceEventType::KeyDown, .key = Key::Space});
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Jump"));
    feed({.type = DeviceEventType::KeyDown, .key = Key::Space, .repeat = true});
    world.frames(1);
    EXPECT_TRUE(input.getButton("Jump"));
    EXPECT_FALSE(input.getButtonDown("Jump"));
    feed({.type = DeviceEventType::KeyUp, .key = Key::Space});
    feed({.type = DeviceEventType::KeyDown, .key = Key::Escape});
    world.frames(1);
    EXPECT_TRUE(input.getButtonUp("Jump"));
    EXPECT_TRUE(input.getButtonDown(Input::kBackButton)) << "Escape is the back key";
}

TEST_F(InputBridgeTest, MouseMovesThePointerInReferenceUnitsAndLooks) {
    // 320 of 640 and 90 of 360 double to (640, 180). The position keeps its y direction, while the
    // y of the movement changes sign.
    feed({.type = DeviceEventType::MouseMove, .position = {320, 90}, .delta = {10, -4}});
    world.frames(1);
    EXPECT_EQ(input.pointerPosition(), Vec2(640, 180));
    EXPECT_GT(input.getAxisRaw("Mouse X"), 0.f);
    EXPECT_GT(input.getAxisRaw("Mouse Y"), 0.f) << "moving the mouse up looks up";
    // The system's mouse copy of a touch is left out; the touch itself counts.
    feed({.type = DeviceEventType::MouseMove, .position = {0, 0}, .fromTouch = true});
    world.frames(1);
    EXPECT_EQ(input.pointerPosition(), Vec2(640, 180));
}

TEST_F(InputBridgeTest, ControllersComeAndGoAndTheirButtonsCount) {
    feed({.type = DeviceEventType::ControllerAdded, .device = 7});
    feed({.type = DeviceEventType::ControllerButtonDown, .gamepadButton = GamepadButton::A, .device = 7});
    feed({.type = DeviceEventType::ControllerAxis,
          .gamepadAxis = GamepadAxis::LeftY,
          .device = 7,
          .value = -1.f});
    world.frames(1);
    EXPECT_TRUE(input.gamepads().connected(7));
    EXPECT_TRUE(input.getButton("Jump"));
    EXPECT_GT(input.getAxisRaw("Vertical"), 0.5f) << "stick pushed away is forward";
    // Button A was not released first, so the removal itself must let go of Jump.
    feed({.type = DeviceEventType::ControllerRemoved, .device = 7});
    world.frames(2);
    EXPECT_FALSE(input.gamepads().connected(7));
    EXPECT_FALSE(input.getButton("Jump")) << "an unplugged pad lets go";
}

TEST_F(InputBridgeTest, FingersBecomeTouchesAndLosingFocusLetsGo) {
    // Touch positions are fractions of the window, unlike the mouse's: 0.25 * 1280 = 320 and 0.5 *
    // 720 = 360.
    feed({.type = DeviceEventType::TouchDown, .finger = 42, .position = {0.25f, 0.5f}});
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].position, Vec2(320, 360));
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    feed({.type = DeviceEventType::KeyDown, .key = Key::W});
    // Neither the key nor the finger gets an up event, so losing focus has to clear both.
    feed({.type = DeviceEventType::FocusLost});
    world.frames(2);
    EXPECT_EQ(input.getAxisRaw("Vertical"), 0.f);
    EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
