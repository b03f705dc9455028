/*
 * Drives on-screen joysticks, look pads and buttons with simulated fingers and reads the result
 * back through Input, as game code would. Controls are built under one canvas; where a test
 * touches them, it runs a layout first, then presses or drags with a finger id and runs a frame
 * before reading. The last test adds a floor and a player to check that the look pad levels the
 * pitch once the player moves.
 */
#include "platform/framework/touch_controls.hpp"

#include <gtest/gtest.h>

#include "platform/framework/input.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_service.hpp"
#include "player_fixture.hpp"

using namespace eng;

namespace {

// A canvas at the 1280x720 reference with the touch UI manager on it.
class TouchTest : public ::testing::Test {
  protected:
    test::World world;
    // Both references are taken from world, and members initialise in declaration order, so world
    // must stay declared above them.
    UIService& ui = world.engine().service<UIService>();
    Input& input = world.engine().service<Input>();
    GameObject* canvas = nullptr;
    TouchUIManager* manager = nullptr;

    void SetUp() override {
        canvas = &world.scene().createObject("Canvas");
        canvas->addComponent<RectTransform>();
        canvas->addComponent<Canvas>();
        manager = &canvas->addComponent<TouchUIManager>();
    }
    template <class T>
    T& control(const char* name, Vec2 lowerLeft, Vec2 size) {
        auto& o = world.scene().createObject(name, &canvas->transform());
        auto& rt = o.addComponent<RectTransform>();
        // With anchors and pivot all at the lower left, anchoredPosition is the rectangle's
        // lower-left corner: (50, 50) with size (300, 300) spans 50 to 350.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0.f, 0.f};
        rt.sizeDelta = size;
        rt.anchoredPosition = lowerLeft;
        return o.addComponent<T>();
    }
    // Runs a frame before reading, so two calls in a row read two different frames.
    Vec2 axes() {
        world.frames(1);
        return {input.getAxisRaw("Horizontal"), input.getAxisRaw("Vertical")};
    }
};

TEST_F(TouchTest, StaticJoystickMeasuresFromItsCentre) {
    auto& stick = control<TouchController>("Stick", {50, 50}, {300, 300});  // centre (200, 200)
    stick.ControllerType = TouchControllerType::StaticJoystick;
    ui.layout();
    // The finger is 55 right of the centre at 200, half of the stick's 110 reach: 55 / 110 = 0.5.
    ui.pressAt({255, 200}, 0);
    EXPECT_NEAR(axes().x, 0.5f, 1e-3f);
    ui.dragTo({200, 500}, 0);
    Vec2 a = axes();
    EXPECT_NEAR(a.x, 0.f, 1e-3f);
    EXPECT_NEAR(a.y, 1.f, 1e-3f);  // clamped to a full push
    ui.dragTo({205, 202}, 0);
    EXPECT_EQ(axes(), Vec2(0.f));  // inside the dead zone
    ui.releaseAt({205, 202}, 0);
    EXPECT_EQ(axes(), Vec2(0.f));
}

TEST_F(TouchTest, DynamicJoystickCentresWhereTheFingerLands) {
    auto& stick = control<TouchController>("Stick", {50, 50}, {300, 300});
    stick.ControllerType = TouchControllerType::DynamicJoystick;
    ui.layout();
    // This is 100 off the rectangle's centre on both axes, yet it reads zero because the landing
    // point becomes the centre.
    ui.pressAt({100, 100}, 0);
    EXPECT_EQ(axes(), Vec2(0.f));
    ui.dragTo({100, 155}, 0);
    EXPECT_NEAR(axes().y, 0.5f, 1e-3f);
}

TEST_F(TouchTest, TouchPadCentreTrailsTheFinger) {
    auto& pad = control<TouchController>("Pad", {50, 50}, {300, 300});
    pad.ControllerType = TouchControllerType::TouchPad;
    ui.layout();
    ui.pressAt({100, 200}, 0);
    // The finger is now outside the pad, whose right edge is at 350, but it still steers. The
    // centre follows to stay one reach behind: 430 - 110 = 320.
    ui.dragTo({430, 200}, 0);  // 330 along: the centre is dragged to 320
    EXPECT_NEAR(axes().x, 1.f, 1e-3f);
    // Had the centre stayed at 100, the finger would be 220 to its right and this would still read
    // a full push.
    ui.dragTo({320, 200}, 0);  // back onto the trailed centre
    EXPECT_NEAR(axes().x, 0.f, 1e-3f);
}

TEST_F(TouchTest, TypeChangeRaisesTheNotificationAndLetsGo) {
    auto& stick = control<TouchController>("Stick", {50, 50}, {300, 300});
    ui.layout();
    std::vector<int> seen;
    stick.onControllerTypeChanged.addListener([&](const MethodArg& a) { seen.push_back(Methods::asInt(a)); });
    // 100 right of the centre is about 0.91 of the reach, so the stick is clearly held when its
    // type changes.
    ui.pressAt({300, 200}, 0);
    EXPECT_GT(axes().x, 0.5f);
    stick.setControllerType(TouchControllerType::DynamicJoystick);
    stick.setControllerType(TouchControllerType::TouchPad);
    // Listeners get the enum as an int: DynamicJoystick is 0 and TouchPad is 2.
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
    // The finger was never lifted, so the change of type itself must drop the push.
    EXPECT_EQ(axes(), Vec2(0.f));
}

TEST_F(TouchTest, AnUnknownControllerTypeFallsBackToAStaticJoystick) {
    auto& stick = control<TouchController>("Stick", {50, 50}, {300, 300});
    std::vector<int> seen;
    stick.onControllerTypeChanged.addListener([&](const MethodArg& a) { seen.push_back(Methods::asInt(a)); });
    // 7 names no type. The fallback comes before the notification, so listeners see 1, the static
    // joystick, and not 7.
    stick.setControllerType(TouchControllerType(7));
    EXPECT_EQ(stick.ControllerType, TouchControllerType::StaticJoystick);
    EXPECT_EQ(seen, (std::vector<int>{1}));

    // Starts from a type other than the fallback, so a load that left the field alone would fail
    // the next check.
    stick.ControllerType = TouchControllerType::DynamicJoystick;
    FieldValues::fromJson(R"({"ControllerType": -3})").applyTo(stick);
    EXPECT_EQ(stick.ControllerType, TouchControllerType::StaticJoystick);
    FieldValues::fromJson(R"({"ControllerType": 2})").applyTo(stick);
    EXPECT_EQ(stick.ControllerType, TouchControllerType::TouchPad);
}

TEST_F(TouchTest, LookPadTurnsByItsSensitivity) {
    auto& pad = control<TouchLookPad>("Look", {640, 0}, {640, 720});
    pad.RotationSensitivity = {0.5f, 0.25f};
    ui.layout();
    ui.pressAt({800, 300}, 1);
    // A frame passes between press and drag, so the movement read next is exactly 20 across and 40
    // up.
    world.frames(1);
    ui.dragTo({820, 340}, 1);
    world.frames(1);
    EXPECT_NEAR(input.getAxisRaw("Mouse X"), 20 * 0.5f, 1e-3f);
    EXPECT_NEAR(input.getAxisRaw("Mouse Y"), 40 * 0.25f, 1e-3f);
    world.frames(1);
    EXPECT_EQ(input.getAxisRaw("Mouse X"), 0.f);  // movement, not a held value
}

TEST_F(TouchTest, ButtonsHoldTheirNameAndTheManagerSwitchesThemOff) {
    auto& jump = control<TouchButton>("Jump", {1000, 50}, {150, 150});
    jump.ButtonName = "Jump";
    ui.layout();
    ui.pressAt({1075, 125}, 2);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Jump"));
    world.frames(1);
    EXPECT_TRUE(input.getButton("Jump"));
    // Finger 2 is still down here, so disabling the manager has to let go of the button by itself.
    manager->setEnabled(false);  // gamepad mode
    world.frames(1);
    EXPECT_FALSE(input.getButton("Jump"));
    ui.releaseAt({1075, 125}, 2);
    // A new finger shows that a disabled manager also refuses fresh presses, beyond dropping the
    // old one.
    ui.pressAt({1075, 125}, 3);
    world.frames(1);
    EXPECT_FALSE(input.getButton("Jump"));
}

TEST_F(TouchTest, AutomaticPitchLevelsTheViewWhileMoving) {
    // A box 1 m high centred at y -0.5 has its top at 0, just under the player's feet at 0.05.
    fwtest::box(world, "Floor", {0, -0.5f, 0}, {100, 1, 100});
    fwtest::PlayerRig p = fwtest::makePlayer(world, {0, 0.05f, 0}, true);
    auto& pad = control<TouchLookPad>("Look", {640, 0}, {640, 720});
    // The manager was added in SetUp, before this player existed, so it cannot settle the lookup
    // once at creation.
    EXPECT_EQ(manager->playerEvents(), p.events);  // found by its tag
    pad.AutoPitchSpeed = 2.75f;
    p.events->Rotation.set({40, 0});
    world.frames(30);
    EXPECT_FLOAT_EQ(p.events->Rotation.get().x, 40);  // standing: left alone
    p.events->InputMoveVector.set({0, 1});
    world.frames(60);
    EXPECT_LT(std::fabs(p.events->Rotation.get().x), 5.f);
}

}  // namespace
