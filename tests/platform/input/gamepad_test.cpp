/*
 * Feeds gamepad events straight into the mapping, with no real device, and reads the game's button
 * and axis names back through Input. Events count only for a device id that has been announced,
 * and the tests run a frame before expecting Input to show them, so they alternate event, frame
 * and check. Held buttons and stick positions persist between frames, which is why the loops over
 * buttons release what they pressed. The last test checks the scaling of raw axis integers alone.
 */
#include "platform/input/gamepad.hpp"

#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "support/world.hpp"

namespace {

using eng::GamepadAxis;
using eng::GamepadButton;

class GamepadTest : public ::testing::Test {
  protected:
    test::World world;
    // Taken from world, as pads is taken from input, so the three members must keep this order.
    eng::Input& input = world.engine().service<eng::Input>();
    eng::GamepadMapping& pads = input.gamepads();
};

TEST_F(GamepadTest, DefaultButtonsHoldTheGamesButtons) {
    struct Case {
        GamepadButton button;
        const char* name;
    };
    // The mapping is many to many: A holds both Jump and JumpJ, while Zoom comes from either Y or
    // the left shoulder.
    const Case cases[] = {
        {GamepadButton::A, "Jump"},        {GamepadButton::A, "JumpJ"},
        {GamepadButton::B, "Crouch"},      {GamepadButton::X, "Fun"},
        {GamepadButton::Y, "Zoom"},        {GamepadButton::LeftShoulder, "Zoom"},
        {GamepadButton::LeftStick, "Run"}, {GamepadButton::Start, "Cancel"},
        {GamepadButton::Back, "Cancel"},
    };
    pads.deviceAdded(0);
    for (const auto& c : cases) {
        pads.buttonDown(0, c.button);
        world.frames(1);
        EXPECT_TRUE(input.getButtonDown(c.name)) << eng::gamepadButtonName(c.button);
        // Released every round because names repeat: if Y still held Zoom, the left shoulder's
        // press would not be a new getButtonDown.
        pads.buttonUp(0, c.button);
        world.frames(1);
        EXPECT_TRUE(input.getButtonUp(c.name)) << eng::gamepadButtonName(c.button);
    }
}

TEST_F(GamepadTest, HotPlugTracksDevicesAndUnplugReleases) {
    EXPECT_EQ(pads.connectedCount(), 0);
    pads.buttonDown(4, GamepadButton::A);  // not announced: ignored
    world.frames(1);
    EXPECT_FALSE(input.getButton("Jump"));

    pads.deviceAdded(4);
    pads.deviceAdded(9);
    // Announcing a connected device again changes nothing, so the count stays at 2.
    pads.deviceAdded(4);
    EXPECT_EQ(pads.connectedCount(), 2);
    EXPECT_EQ(pads.devices(), (std::vector<int>{4, 9}));
    pads.buttonDown(4, GamepadButton::A);
    // Stick y is negative when pushed forward, so -1 comes out as Vertical +1.
    pads.axisMotion(4, GamepadAxis::LeftY, -1.f);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Jump"));
    EXPECT_EQ(input.getAxisRaw("Vertical"), 1.f);

    // No buttonUp or centring event was sent, so removal itself must release the button and zero
    // the axis, and the release must still show as getButtonUp.
    pads.deviceRemoved(4);
    EXPECT_FALSE(pads.connected(4));
    world.frames(1);
    EXPECT_TRUE(input.getButtonUp("Jump"));
    EXPECT_EQ(input.getAxisRaw("Vertical"), 0.f);
    // A late event from the unplugged pad must not hold anything.
    pads.buttonDown(4, GamepadButton::A);
    world.frames(1);
    EXPECT_FALSE(input.getButton("Jump"));
}

TEST_F(GamepadTest, TwoPadsMerge) {
    pads.deviceAdded(1);
    pads.deviceAdded(2);
    pads.buttonDown(1, GamepadButton::B);
    pads.buttonDown(2, GamepadButton::B);
    pads.axisMotion(1, GamepadAxis::LeftX, 0.5f);
    // The pads are not summed, which would give -0.5; the value further from zero wins, giving -1.
    pads.axisMotion(2, GamepadAxis::LeftX, -1.f);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Crouch"));
    EXPECT_EQ(input.getAxisRaw("Horizontal"), -1.f);
    // Pad 2 still holds B, so Crouch stays held and no release is reported until the last holder
    // lets go.
    pads.buttonUp(1, GamepadButton::B);
    world.frames(1);
    EXPECT_TRUE(input.getButton("Crouch"));
    EXPECT_FALSE(input.getButtonUp("Crouch"));
}

TEST_F(GamepadTest, SticksHaveADeadZoneAndAFullRim) {
    struct Case {
        float stick;  // SDL's left stick y: negative is forward
        float vertical;
    };
    // Travel up to 0.2 reads 0, travel from 0.95 reads full, and the span between is rescaled:
    // (0.575 - 0.2) / (0.95 - 0.2) = 0.5. The sign flips on the way.
    const Case cases[] = {
        {0.f, 0.f},  {-0.1f, 0.f},  {0.19f, 0.f},    {-0.95f, 1.f},
        {-1.f, 1.f}, {0.99f, -1.f}, {-0.575f, 0.5f}, {0.575f, -0.5f},
    };
    pads.deviceAdded(0);
    for (const auto& c : cases) {
        pads.axisMotion(0, GamepadAxis::LeftY, c.stick);
        world.frames(1);
        EXPECT_NEAR(input.getAxisRaw("Vertical"), c.vertical, 1e-5) << c.stick;
    }
    // A full forward push reads exactly 1 (the slide needs it).
    pads.axisMotion(0, GamepadAxis::LeftY, eng::GamepadMapping::normalizeAxis(-32768));
    world.frames(1);
    EXPECT_EQ(input.getAxisRaw("Vertical"), 1.f);
}

TEST_F(GamepadTest, TriggersPastTheThresholdAreButtons) {
    pads.deviceAdded(0);
    // Run must stay off at 0.3 and come on at 0.8, so the threshold lies between the two.
    pads.axisMotion(0, GamepadAxis::TriggerRight, 0.3f);
    world.frames(1);
    EXPECT_FALSE(input.getButton("Run"));
    pads.axisMotion(0, GamepadAxis::TriggerRight, 0.8f);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Run"));
    pads.axisMotion(0, GamepadAxis::TriggerRight, 0.f);
    world.frames(1);
    EXPECT_TRUE(input.getButtonUp("Run"));
    // A squeeze and release between two frames is still a press.
    pads.axisMotion(0, GamepadAxis::TriggerLeft, 1.f);
    pads.axisMotion(0, GamepadAxis::TriggerLeft, 0.f);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Crouch"));
}

TEST_F(GamepadTest, RightStickLooksAtAFixedRatePerSecond) {
    pads.deviceAdded(0);
    pads.axisMotion(0, GamepadAxis::RightX, 1.f);
    pads.axisMotion(0, GamepadAxis::RightY, -1.f);  // pushed up: look up
    world.frames(1);
    // A full push turns 60 units per second, so a frame of 1/60 s yields 1.
    EXPECT_NEAR(input.getAxisRaw("Mouse X"), 60.f / 60.f, 1e-4);
    EXPECT_NEAR(input.getAxisRaw("Mouse Y"), 1.f, 1e-4);
    // The longer frame shows that the rate follows elapsed time: 60 x 0.25 = 15, where a fixed
    // step per frame would still read 1.
    world.engine().frame(0.25);
    EXPECT_NEAR(input.getAxisRaw("Mouse X"), 15.f, 1e-3);
}

TEST_F(GamepadTest, TheDpadMovesLikeTheStick) {
    struct Case {
        std::vector<GamepadButton> held;
        float vertical, horizontal;
    };
    const std::vector<Case> cases = {
        {{GamepadButton::DpadUp}, 1, 0},
        {{GamepadButton::DpadDown, GamepadButton::DpadLeft}, -1, -1},
        {{GamepadButton::DpadRight}, 0, 1},
        {{GamepadButton::DpadUp, GamepadButton::DpadDown}, 0, 0},
    };
    pads.deviceAdded(0);
    // Opposite directions held together cancel, as the up and down case expects, and do not let
    // the later press win.
    for (const auto& c : cases) {
        for (auto b : c.held)
            pads.buttonDown(0, b);
        world.frames(1);
        EXPECT_EQ(input.getAxisRaw("Vertical"), c.vertical);
        EXPECT_EQ(input.getAxisRaw("Horizontal"), c.horizontal);
        // Without the release, the directions of one case would leak into the next.
        for (auto b : c.held)
            pads.buttonUp(0, b);
    }
    // The stick pushed further than the d-pad wins, and the other way round.
    pads.axisMotion(0, GamepadAxis::LeftY, 0.575f);  // half back
    // The stick alone reads -0.5 and the d-pad +1. The larger push is taken whole, so the result
    // is 1 and not the sum 0.5.
    pads.buttonDown(0, GamepadButton::DpadUp);
    world.frames(1);
    EXPECT_EQ(input.getAxisRaw("Vertical"), 1.f);
    // DpadUp is still held, so turning the option off must drop its share and leave only the
    // stick's -0.5.
    pads.dpadMoves = false;
    world.frames(1);
    EXPECT_NEAR(input.getAxisRaw("Vertical"), -0.5f, 1e-5);
}

TEST(GamepadAxisNormalize, CoversTheFullRange) {
    // The signed 16-bit range is lopsided, yet both ends must land exactly on full. Dividing
    // -32768 by 32767 would overshoot to about -1.00003.
    EXPECT_EQ(eng::GamepadMapping::normalizeAxis(-32768), -1.f);
    EXPECT_EQ(eng::GamepadMapping::normalizeAxis(32767), 1.f);
    EXPECT_EQ(eng::GamepadMapping::normalizeAxis(0), 0.f);
}

}  // namespace
