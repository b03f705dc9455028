/*
 * Checks how eng::Input merges its sources (scripted, keyboard and mouse, pads, on-screen
 * controls, added ones) into per-frame button edges, axes and touches. The tests feed events to a
 * source, run whole frames on the world, and then read the merged result, because fed events show
 * up only once a frame has run. The fixture builds a new world for each test, so held buttons
 * never carry over from one test to another.
 */
#include "platform/input/input.hpp"

#include <gtest/gtest.h>

#include "support/world.hpp"

namespace {

struct Edges {
    bool held, down, up;
    bool operator==(const Edges&) const = default;
};

// The brace order has to match the field order of Edges. All three values are bool, so a swapped
// pair would still compile and the tests would compare the wrong things.
Edges edges(const eng::Input& in, std::string_view name) {
    return {in.getButton(name), in.getButtonDown(name), in.getButtonUp(name)};
}

class InputTest : public ::testing::Test {
  protected:
    test::World world;
    // Members are initialised in declaration order, so world has to stay above this reference,
    // which points into its engine.
    eng::Input& input = world.engine().service<eng::Input>();
};

TEST_F(InputTest, PressHoldReleaseGiveOneEdgeEach) {
    input.scripted().press("Jump");
    world.frames(1);
    EXPECT_EQ(edges(input, "Jump"), (Edges{true, true, false}));
    EXPECT_TRUE(input.getButtonAny("Jump"));
    world.frames(1);
    EXPECT_EQ(edges(input, "Jump"), (Edges{true, false, false}));
    input.scripted().release("Jump");
    world.frames(1);
    EXPECT_EQ(edges(input, "Jump"), (Edges{false, false, true}));
    // On the release frame held is already false, yet getButtonAny is still true because the up
    // edge counts as well.
    EXPECT_TRUE(input.getButtonAny("Jump"));
    world.frames(1);
    EXPECT_EQ(edges(input, "Jump"), (Edges{false, false, false}));
    EXPECT_FALSE(input.getButtonAny("Jump"));
    EXPECT_EQ(edges(input, "NeverSeen"), (Edges{false, false, false}));
}

TEST_F(InputTest, PressAndReleaseBetweenTwoFramesStillHoldsForOneFrame) {
    input.scripted().press("Run");
    input.scripted().release("Run");
    world.frames(1);
    // The release is put off by a frame: the first frame reports held and down, the second reports
    // up. Without that, a press shorter than a frame would be lost.
    EXPECT_EQ(edges(input, "Run"), (Edges{true, true, false}));
    world.frames(1);
    EXPECT_EQ(edges(input, "Run"), (Edges{false, false, true}));
}

TEST_F(InputTest, EdgesLastTheWholeFrameForEveryReader) {
    // Reading twice, or reading late in the frame, must not consume the edge.
    input.scripted().press("Crouch");
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Crouch"));
    EXPECT_TRUE(input.getButtonDown("Crouch"));
}

TEST_F(InputTest, ButtonsHeldBySeveralSourcesMergeWithoutExtraEdges) {
    input.keyboardMouse().keyDown(eng::Key::Space);
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Jump"));
    input.scripted().press("Jump");
    world.frames(1);
    // A second source joins while Space still holds the button, so the merged state does not
    // change and there is no second down edge.
    EXPECT_EQ(edges(input, "Jump"), (Edges{true, false, false}));
    input.keyboardMouse().keyUp(eng::Key::Space);
    world.frames(1);
    // Space is up but the scripted press still holds Jump. The up edge comes only when the last
    // holder lets go.
    EXPECT_EQ(edges(input, "Jump"), (Edges{true, false, false}));
    input.scripted().release("Jump");
    world.frames(1);
    EXPECT_EQ(edges(input, "Jump"), (Edges{false, false, true}));
}

TEST_F(InputTest, LevelAxesTakeTheLargestMagnitudeAcrossSources) {
    struct Case {
        float keyboard;  // -1, 0 or 1 via S / W
        float touch;
        float expected;
    };
    // The stronger source wins and values are not summed: 1 against -0.5 gives 1, not 0.5. The
    // last row shows the limit, where 2 is cut to 1.
    const Case cases[] = {{0, 0, 0},     {1, 0, 1},       {0, -0.5f, -0.5f},
                          {1, -0.5f, 1}, {-1, 0.25f, -1}, {0, 2.f, 1}};
    for (const auto& c : cases) {
        auto& kb = input.keyboardMouse();
        // The cases share one world, so both keys are let go first. Otherwise W from the second
        // case would still be held in the third, which expects -0.5.
        kb.keyUp(eng::Key::W);
        kb.keyUp(eng::Key::S);
        if (c.keyboard > 0) kb.keyDown(eng::Key::W);
        if (c.keyboard < 0) kb.keyDown(eng::Key::S);
        input.setVirtualAxis("Vertical", c.touch);
        world.frames(1);
        EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), c.expected) << c.keyboard << " " << c.touch;
    }
}

TEST_F(InputTest, MovementAxesAddUpAndLastOneFrame) {
    input.scripted().look({2, -1});
    input.keyboardMouse().mouseMotion({10, 10}, {30, 0});  // 30 px at 0.1 a pixel
    world.frames(1);
    // Movement from both sources is summed, unlike the level axes: 2 from look plus 30 * 0.1 = 3
    // from the mouse gives 5. getAxis returns the same number, so there is no easing here.
    EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse X"), 5.f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 5.f);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse Y"), -1.f);
    world.frames(1);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse X"), 0.f);
}

TEST_F(InputTest, EasedAxisGlidesAndSnapsThroughZeroOnReversal) {
    input.scripted().setAxis("Horizontal", 1);
    world.frames(1);
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 1.f);
    // One frame of 1/60 s moves the eased value by 3/60 = 0.05, so it takes 20 frames to get from
    // 0 to 1. That is this frame plus the 19 below.
    EXPECT_NEAR(input.getAxis("Horizontal"), 3.f / 60.f, 1e-5);
    world.frames(19);
    EXPECT_NEAR(input.getAxis("Horizontal"), 1.f, 1e-5);
    input.scripted().setAxis("Horizontal", -1);
    world.frames(1);
    // On reversal the value drops from 1 straight to 0 and then takes one step, giving -0.05.
    // Plain easing would have given 0.95.
    EXPECT_NEAR(input.getAxis("Horizontal"), -3.f / 60.f, 1e-5);
}

TEST_F(InputTest, TheBackKeyIsCancelEscapeAndThePhoneBackButton) {
    struct Case {
        const char* what;
        std::function<void(bool)> hold;
    };
    const Case cases[] = {
        {"scripted Cancel",
         [&](bool h) { h ? input.scripted().press("Cancel") : input.scripted().release("Cancel"); }},
        {"Escape key",
         [&](bool h) {
             h ? input.keyboardMouse().keyDown(eng::Key::Escape)
               : input.keyboardMouse().keyUp(eng::Key::Escape);
         }},
        {"phone back",
         [&](bool h) {
             h ? input.scripted().pressKey(eng::Key::Back) : input.scripted().releaseKey(eng::Key::Back);
         }},
        {"pad Start",
         [&](bool h) {
             // This runs for both press and release, so device 3 is announced twice in this case.
             input.gamepads().deviceAdded(3);
             h ? input.gamepads().buttonDown(3, eng::GamepadButton::Start)
               : input.gamepads().buttonUp(3, eng::GamepadButton::Start);
         }},
    };
    for (const auto& c : cases) {
        c.hold(true);
        world.frames(1);
        EXPECT_TRUE(input.getButtonDown("Cancel")) << c.what;
        // The Escape key must read as down in every case, including those that never send an
        // Escape key event.
        EXPECT_TRUE(input.getKeyDown(eng::Key::Escape)) << c.what;
        c.hold(false);
        world.frames(1);
        EXPECT_TRUE(input.getButtonUp("Cancel")) << c.what;
        EXPECT_TRUE(input.getKeyUp(eng::Key::Escape)) << c.what;
        // An idle frame lets the up edge pass before the next case starts.
        world.frames(1);
    }
}

TEST_F(InputTest, AnyKeyCoversButtonsKeysMouseAndTouches) {
    world.frames(1);
    EXPECT_FALSE(input.anyKey());
    EXPECT_FALSE(input.anyKeyDown());
    input.keyboardMouse().keyDown(eng::Key::F5);  // bound to nothing
    world.frames(1);
    EXPECT_TRUE(input.anyKey());
    EXPECT_TRUE(input.anyKeyDown());
    world.frames(1);
    EXPECT_TRUE(input.anyKey());
    EXPECT_FALSE(input.anyKeyDown());
    input.keyboardMouse().keyUp(eng::Key::F5);
    input.keyboardMouse().mouseButtonDown(eng::MouseButton::Middle);
    world.frames(1);
    // F5 goes up in the same frame as the middle button goes down. A fresh press still counts as
    // down although something was already held.
    EXPECT_TRUE(input.anyKeyDown());
    input.keyboardMouse().mouseButtonUp(eng::MouseButton::Middle);
    world.frames(1);
    EXPECT_FALSE(input.anyKey());
    input.scripted().tap({1, 1});
    world.frames(1);
    EXPECT_TRUE(input.anyKeyDown());
}

TEST_F(InputTest, DisabledSourceReadsAsReleased) {
    input.setVirtualButton("Fun", true);
    input.setVirtualAxis("Horizontal", 0.7f);
    world.frames(1);
    EXPECT_TRUE(input.getButton("Fun"));
    input.virtualControls().enabled = false;
    world.frames(1);
    // Switching a source off looks like an ordinary release to readers: one up edge, and its axis
    // falls to 0.
    EXPECT_TRUE(input.getButtonUp("Fun"));
    EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), 0.f);
    input.virtualControls().enabled = true;
    world.frames(1);
    // Nobody pressed the button again. The source kept its state while disabled, so enabling it
    // brings the hold back with a new down edge.
    EXPECT_TRUE(input.getButtonDown("Fun"));
}

TEST_F(InputTest, OnScreenControlsLetGoWhenTheSceneChanges) {
    input.setVirtualButton("Crouch", true);
    input.setVirtualAxis("Vertical", 1);
    world.frames(1);
    // Nothing releases the controls by hand here; the scene notification alone has to do it.
    world.engine().notifySceneCleared();
    world.frames(1);
    EXPECT_TRUE(input.getButtonUp("Crouch"));
    EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), 0.f);
}

TEST_F(InputTest, AddedSourcesMergeAndRemovedOnesLetGo) {
    // Input takes ownership through the unique_ptr and hands back a base reference. The cast below
    // is valid because the object was created as ScriptedInput.
    auto& bot = input.addSource(std::make_unique<eng::ScriptedInput>());
    auto& scripted = static_cast<eng::ScriptedInput&>(bot);
    scripted.press("Zoom");
    scripted.touchDown(7, {50, 60});
    world.frames(1);
    EXPECT_TRUE(input.getButtonDown("Zoom"));
    ASSERT_EQ(input.touchCount(), 1);
    // The test leaves bot and scripted alone from here on, since Input owned the object and has
    // been told to drop it.
    input.removeSource(bot);
    world.frames(1);
    EXPECT_TRUE(input.getButtonUp("Zoom"));
    ASSERT_EQ(input.touchCount(), 1);
    // A finger of a removed source finishes as Canceled, not Ended, and stays listed for one frame
    // so that readers can see it go.
    EXPECT_EQ(input.touches()[0].phase, eng::TouchPhase::Canceled);
    world.frames(1);
    EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
