// The touch-button layout editor in the rooftops level: drag a copy, store, reset, and the
// stored places applied at the next level start.

#include "level/buttons_layout.hpp"

#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Keeps one world for the whole test, so preferences stored during one level start are still there
// when open() loads the level again.
struct Level {
    test::World world;
    Preferences& prefs() { return world.engine().service<Preferences>(); }
    void open() {
        prefs().setString("Mode", "single");
        prefs().setInt("ChRoof", 1);
        ASSERT_TRUE(world.engine().scenes().loadNow("level1"));
        world.frames(2);
    }
    // The path must name an object in the loaded scene, since the result of find is dereferenced
    // unchecked.
    Vec2 at(const char* path) { return Vec2(world.scene().find(path)->transform().position()); }
};

}  // namespace

TEST(ButtonsLayout, DragStoreResetAndApplyAtTheNextStart) {
    Level l;
    l.open();
    EXPECT_FALSE(l.prefs().hasKey("jumpX")) << "nothing stored before the first release";
    // Read before the drag, as the reset is later checked against it.
    const Vec2 jumpHome = l.at("/LevelUI/HUD/Controls/Jump");
    l.world.scene().find("/LevelUI/Customise")->setActive(true);
    l.world.frames(2);
    // Touch positions are top-left based: the copy sits at canvas (1150, 150).
    ScriptedInput& touch = l.world.engine().service<Input>().scripted();
    // With y flipped on a 720-high screen, this touch is canvas (1160, 160), which is (10, 10)
    // from the copy's centre. The drag keeps that offset: release at (910, 390) is canvas (910,
    // 330), so the stored place is (900, 320).
    touch.touchDown(3, {1160, 560});
    l.world.frames(1);
    touch.touchMove(3, {1000, 460});
    l.world.frames(1);
    touch.touchMove(3, {910, 390});
    l.world.frames(1);
    touch.touchUp(3, {910, 390});
    l.world.frames(2);
    EXPECT_NEAR(l.prefs().getFloat("jumpX"), 900.f, 1.f);
    EXPECT_NEAR(l.prefs().getFloat("jumpY"), 320.f, 1.f);
    EXPECT_NEAR(l.at("/LevelUI/HUD/Controls/Jump").x, 900.f, 1.f) << "the real button follows its copy";

    // Calls the handler by name instead of tapping the button. Reset leaves the home place in the
    // preferences.
    invokeMethod(*l.world.scene().find("/LevelUI/Customise/Reset"), "ResetButtons.onPress", {});
    l.world.frames(1);
    EXPECT_NEAR(l.prefs().getFloat("jumpX"), jumpHome.x, 1.f);
    EXPECT_NEAR(l.at("/LevelUI/HUD/Controls/Jump").y, jumpHome.y, 1.f);

    l.prefs().setFloat("jumpX", 400.f);
    l.prefs().setFloat("jumpY", 5000.f);  // off the screen: its nearest edge
    // Only a new start applies these values: x is kept, y is clamped from 5000 to 720.
    l.open();
    EXPECT_NEAR(l.at("/LevelUI/HUD/Controls/Jump").x, 400.f, 1.f);
    EXPECT_NEAR(l.at("/LevelUI/HUD/Controls/Jump").y, 720.f, 1.f);
    EXPECT_NEAR(l.at("/LevelUI/Customise/EditJump").x, 400.f, 1.f);
}
