/*
 * Checks how key, mouse button and motion events given to the keyboard and mouse mapping come out
 * of eng::Input as named buttons, axes, a pointer position and an emulated touch. Events are sent
 * through kb, a frame is run, and the result is read through input. The final test stands apart
 * and checks that key names convert back to the same keys.
 */
#include "platform/input/keyboard_mouse.hpp"

#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "support/world.hpp"

namespace {

class KeyboardMouseTest : public ::testing::Test {
  protected:
    test::World world;
    eng::Input& input = world.engine().service<eng::Input>();
    // Has to come after input, which it is initialised from; members are set up in declaration
    // order.
    eng::KeyboardMouseMapping& kb = input.keyboardMouse();
};

TEST_F(KeyboardMouseTest, DefaultKeysHoldTheGamesButtons) {
    using eng::Key;
    struct Case {
        Key key;
        const char* button;
    };
    // The binding is many to many: Space drives both Jump and JumpJ, while three different keys
    // drive Crouch.
    const Case cases[] = {
        {Key::Space, "Jump"}, {Key::Space, "JumpJ"},   {Key::LeftShift, "Run"},   {Key::RightShift, "Run"},
        {Key::E, "Fun"},      {Key::C, "Crouch"},      {Key::LeftCtrl, "Crouch"}, {Key::RightCtrl, "Crouch"},
        {Key::Q, "Zoom"},     {Key::Escape, "Cancel"}, {Key::Back, "Cancel"},
    };
    for (const auto& c : cases) {
        kb.keyDown(c.key);
        world.frames(1);
        EXPECT_TRUE(input.getButtonDown(c.button)) << eng::keyName(c.key) << " -> " << c.button;
        EXPECT_TRUE(input.getKey(c.key));
        // Letting go before the next row matters because neighbouring rows share a button. With C
        // still held, LeftCtrl would give Crouch no new down edge.
        kb.keyUp(c.key);
        world.frames(1);
        EXPECT_TRUE(input.getButtonUp(c.button)) << eng::keyName(c.key) << " -> " << c.button;
    }
    // Shift runs; it must not also dash through the on-screen variant's dash button.
    kb.keyDown(Key::LeftShift);
    world.frames(1);
    EXPECT_FALSE(input.getButton("Fun"));
    EXPECT_FALSE(input.getButton("Jump"));
}

TEST_F(KeyboardMouseTest, RightMouseButtonHangsOnAWall) {
    kb.mouseButtonDown(eng::MouseButton::Right);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Zoom"));
    EXPECT_TRUE(input.getMouseButtonDown(eng::MouseButton::Right));
    // Q and the mouse button together: releasing one keeps the button held.
    kb.keyDown(eng::Key::Q);
    kb.mouseButtonUp(eng::MouseButton::Right);
    world.frames(1);
    EXPECT_TRUE(input.getButton("Zoom"));
    EXPECT_FALSE(input.getButtonUp("Zoom"));
}

TEST_F(KeyboardMouseTest, MovementKeysGiveFullRawAxes) {
    using eng::Key;
    struct Case {
        std::vector<Key> keys;
        float vertical, horizontal;
    };
    // Columns are keys, vertical, horizontal. In the last row W and Up count as one push forward,
    // so S cancels both and the result is 0; adding up the keys would give 1.
    const std::vector<Case> cases = {
        {{}, 0, 0},
        {{Key::W}, 1, 0},
        {{Key::Up}, 1, 0},
        {{Key::S}, -1, 0},
        {{Key::Down, Key::A}, -1, -1},
        {{Key::D}, 0, 1},
        {{Key::Right, Key::W}, 1, 1},
        {{Key::W, Key::S}, 0, 0},  // opposite keys cancel
        {{Key::W, Key::Up, Key::S}, 0, 0},
    };
    for (const auto& c : cases) {
        for (Key k : c.keys)
            kb.keyDown(k);
        world.frames(1);
        EXPECT_EQ(input.getAxisRaw("Vertical"), c.vertical);
        EXPECT_EQ(input.getAxisRaw("Horizontal"), c.horizontal);
        // No frame is needed after this. The next case sets its own keys before its frame runs,
        // and the axes are read from what is held then.
        for (Key k : c.keys)
            kb.keyUp(k);
    }
}

TEST_F(KeyboardMouseTest, KeyRepeatIsNotANewPress) {
    kb.keyDown(eng::Key::Space);
    world.frames(1);
    kb.keyDown(eng::Key::Space);  // the system's auto-repeat
    world.frames(1);
    EXPECT_TRUE(input.getButton("Jump"));
    EXPECT_FALSE(input.getButtonDown("Jump"));
}

TEST_F(KeyboardMouseTest, PointerIsInReferenceCoordinatesAndLookFollowsMotion) {
    // This window is twice the 1280 x 720 reference size, so pointer positions are halved: 1280
    // becomes 640 and 360 becomes 180.
    kb.setWindowSize({2560, 1440});
    kb.mouseMotion({1280, 360}, {10, 20});
    world.frames(1);
    EXPECT_FLOAT_EQ(input.pointerPosition().x, 640.f);
    EXPECT_FLOAT_EQ(input.pointerPosition().y, 180.f);
    // Look uses the motion in window pixels, not the halved position: 10 * 0.1 = 1.
    EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse X"), 1.f);
    // Moving the mouse down the screen looks down.
    EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse Y"), -2.f);
    kb.mouseSensitivity = 0.5f;
    kb.mouseMotion({0, 0}, {-2, 0});
    world.frames(1);
    // -2 * 0.5 = -1. The motion of the previous frame has been used up and adds nothing.
    EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse X"), -1.f);
}

TEST_F(KeyboardMouseTest, LeftButtonEmulatesATouch) {
    // The position is set before the button goes down, because the touch begins wherever the
    // pointer is. No window size is set here, and coordinates come through one to one.
    kb.mouseMotion({100, 200}, {0, 0});
    kb.mouseButtonDown(eng::MouseButton::Left);
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, eng::TouchPhase::Began);
    EXPECT_EQ(input.touches()[0].position, eng::Vec2(100, 200));
    kb.mouseMotion({130, 200}, {30, 0});
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, eng::TouchPhase::Moved);
    // The delta is the way from the last frame's position, 130 - 100 = 30.
    EXPECT_EQ(input.touches()[0].deltaPosition, eng::Vec2(30, 0));
    kb.mouseButtonUp(eng::MouseButton::Left);
    world.frames(1);
    EXPECT_EQ(input.touches()[0].phase, eng::TouchPhase::Ended);
    world.frames(1);
    EXPECT_EQ(input.touchCount(), 0);

    // Switching emulation off affects only the touch; the mouse button itself still reports its
    // down edge.
    kb.emulateTouch = false;
    kb.mouseButtonDown(eng::MouseButton::Left);
    world.frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.getMouseButtonDown(eng::MouseButton::Left));
}

TEST_F(KeyboardMouseTest, LosingFocusReleasesEverything) {
    kb.keyDown(eng::Key::W);
    kb.keyDown(eng::Key::LeftShift);
    kb.mouseButtonDown(eng::MouseButton::Left);
    world.frames(1);
    // No key or button up events are sent, so focusLost has to clear the held state by itself.
    // Otherwise W would keep the axis at 1.
    kb.focusLost();
    world.frames(1);
    EXPECT_TRUE(input.getButtonUp("Run"));
    EXPECT_EQ(input.getAxisRaw("Vertical"), 0.f);
    EXPECT_FALSE(input.getMouseButton(eng::MouseButton::Left));
    ASSERT_EQ(input.touchCount(), 1);
    // Canceled and not Ended, so a reader can tell lost focus from a finger that was really
    // lifted.
    EXPECT_EQ(input.touches()[0].phase, eng::TouchPhase::Canceled);
}

TEST_F(KeyboardMouseTest, BindingsCanBeChanged) {
    // Assigning the list replaces the defaults, which is why Space no longer jumps below. Two rows
    // may name the same button, and either one holds it.
    kb.buttons = {{"Jump", {eng::Key::J}, {}}, {"Jump", {eng::Key::K}, {}}};
    kb.keyDown(eng::Key::Space);
    world.frames(1);
    EXPECT_FALSE(input.getButton("Jump"));
    kb.keyDown(eng::Key::K);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Jump"));
    // J goes down and K goes up before the same frame, so the hold passes from one row to the
    // other without an up edge.
    kb.keyDown(eng::Key::J);
    kb.keyUp(eng::Key::K);
    world.frames(1);
    EXPECT_TRUE(input.getButton("Jump"));
    EXPECT_FALSE(input.getButtonUp("Jump"));
}

TEST(KeyNames, RoundTripEveryKey) {
    // Starts at 1, leaving out the key with value 0. If two keys shared a name, at least one of
    // them would come back as the other and fail here.
    for (int i = 1; i < eng::kKeyCount; ++i) {
        const auto key = static_cast<eng::Key>(i);
        auto back = eng::keyFromName(eng::keyName(key));
        ASSERT_TRUE(back.has_value()) << i;
        EXPECT_EQ(*back, key);
    }
    EXPECT_FALSE(eng::keyFromName("NoSuchKey").has_value());
    EXPECT_FALSE(eng::keyFromName("Unknown").has_value());
}

}  // namespace
