// The in-level control-scheme panel and its two sliders, on the real level interface, and the
// look pad that takes its size from its picture.

#include "level/controller_change.hpp"

#include <gtest/gtest.h>

#include "level/lookpad_scale.hpp"
#include "platform/audio/audio.hpp"
#include "platform/framework/touch_controls.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Runs the panel inside the real "level1" scene instead of a hand-built one. Preferences that
// decide what the level shows must be written before load(), which brings the scene up, finds the
// panel and the stick, and opens the panel.
struct Level {
    test::World world;
    ControllerChange* panel = nullptr;
    eng::TouchController* stick = nullptr;

    Preferences& prefs() { return world.engine().service<Preferences>(); }
    // The ASSERT macros need a function returning void, and on failure they leave only this
    // function. The calling test would go on with panel or stick still null.
    void load() {
        ASSERT_TRUE(world.engine().scenes().loadNow("level1"));
        world.frames(2);
        panel = world.scene().findComponent<ControllerChange>(true);
        ASSERT_NE(panel, nullptr);
        GameObject* joystick = world.scene().find("/LevelUI/HUD/Controls/Joystick");
        ASSERT_NE(joystick, nullptr);
        stick = joystick->getComponent<eng::TouchController>();
        panel->Open();
        world.frames(1);
    }
    // Takes a path below /LevelUI. A missing object counts as not shown, and so does one that is
    // active itself under a hidden parent.
    bool shown(const std::string& path) {
        GameObject* o = world.scene().find("/LevelUI/" + path);
        return o && o->activeInHierarchy();
    }
    // Icons are named from 1 but reported from 0, to match highlighted(): Icon2 alone gives 1.
    // With none lit the result is -1, and with several lit the last one wins.
    int iconShown() {
        int shownIcon = -1;
        for (int i = 0; i < 4; ++i)
            if (shown("Controls/Panel/Icon" + std::to_string(i + 1))) shownIcon = i;
        return shownIcon;
    }
};

}  // namespace

TEST(ControllerChange, OpeningThePanelShowsTheStoredSchemeAndAppliesNothing) {
    struct Case {
        const char* stored;  // nullptr: no key
        int highlighted;
    };
    // With no key the first scheme is highlighted, and a word the panel does not know highlights
    // none.
    const Case cases[] = {{nullptr, 0}, {"Dynamic", 1}, {"LookPad", 2}, {"Static Joystick", -1}};
    for (const Case& c : cases) {
        Level l;
        if (c.stored) l.prefs().setString("Controller", c.stored);
        l.load();
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        ASSERT_TRUE(l.shown("Controls/Panel"));
        EXPECT_FALSE(l.shown("PauseMenu"));
        EXPECT_EQ(l.panel->highlighted(), c.highlighted);
        EXPECT_EQ(l.iconShown(), c.highlighted);
        // Showing a scheme must not store it: an absent key is still absent after the panel has
        // opened.
        EXPECT_EQ(l.prefs().hasKey("Controller"), c.stored != nullptr);
    }
}

TEST(ControllerChange, EachSchemeButtonStoresItsSchemeAndSetsTheControls) {
    struct Case {
        const char* id;
        const char* stored;
        TouchControllerType type;
        bool smallPad;
    };
    // The rows share one level, so each also has to undo the one before it. "Static" comes last
    // because the unknown button further down is expected to leave exactly that value in the
    // store.
    const Case cases[] = {{"Ver2Btn", "Dynamic", TouchControllerType::DynamicJoystick, false},
                          {"Ver3Btn", "LookPad", TouchControllerType::StaticJoystick, true},
                          {"Ver1Btn", "Static", TouchControllerType::StaticJoystick, false}};
    Level l;
    l.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        l.panel->ChangeController(c.id);
        l.world.frames(1);
        EXPECT_EQ(l.prefs().getString("Controller"), c.stored);
        EXPECT_EQ(l.stick->ControllerType, c.type);
        // The HUD itself waits hidden behind the pause menu: the pads' own switches.
        EXPECT_EQ(l.world.scene().find("/LevelUI/HUD/Controls/SmallLookPad")->activeSelf(), c.smallPad);
        EXPECT_EQ(l.world.scene().find("/LevelUI/HUD/Controls/LookPad")->activeSelf(), !c.smallPad);
    }
    l.panel->ChangeController("Ver9Btn");  // no such button: nothing stored, nothing lit
    EXPECT_EQ(l.prefs().getString("Controller"), "Static");
    EXPECT_EQ(l.panel->highlighted(), -1);

    l.panel->ChangeController("Ver4Btn");
    l.world.frames(1);
    // The gamepad scheme hides the whole group of touch controls, whereas the other three only
    // switch the pads inside it.
    EXPECT_EQ(l.prefs().getString("Controller"), "Gamepad");
    EXPECT_FALSE(l.world.scene().find("/LevelUI/HUD/Controls")->activeSelf());  // making way for the gamepad
}

TEST(ControllerChange, TheVolumeAndSensitivitySlidersStoreWhatTheyShow) {
    Level l;
    l.load();
    // The scene lookup is not checked for null, so a name that does not exist under the panel
    // would crash the test instead of failing it.
    auto slider = [&](const char* name) {
        return l.world.scene()
            .find(std::string("/LevelUI/Controls/Panel/") + name + "/Slider")
            ->getComponent<Slider>();
    };
    // Going through setValue lets the slider's change handler run, and that handler is what stores
    // the volume and passes it to the audio service.
    slider("Volume")->setValue(0.4f);
    EXPECT_FLOAT_EQ(l.prefs().getFloat("sound"), 0.4f);
    EXPECT_FLOAT_EQ(l.world.engine().service<Audio>().masterVolume(), 0.4f);
    EXPECT_NEAR(slider("Sensitivity")->value, 0.1f, 1e-6f);  // 0.3 stored at the level start, shown / 3
    slider("Sensitivity")->setValue(0.5f);
    // The stored value is three times the slider's: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(l.prefs().getFloat("Sensitivity"), 1.5f);
    auto* pad = l.world.scene().find("/LevelUI/HUD/Controls/SmallLookPad")->getComponent<TouchLookPad>();
    EXPECT_FLOAT_EQ(pad->RotationSensitivity.y, 1.5f);
}

TEST(LookpadScale, ThePadsAreaTakesItsPicturesSizeStartingAtItsOrigin) {
    test::World world;
    GameObject& pad = world.object("Pad");
    auto& area = pad.addComponent<RectTransform>();
    // Different from the picture's size in both directions, so neither number can match by
    // accident.
    area.sizeDelta = {50.f, 50.f};
    GameObject& picture = world.object("Picture", {}, &pad.transform());
    picture.addComponent<RectTransform>().sizeDelta = {200.f, 120.f};
    pad.addComponent<LookpadScale>().looksprite.reset(&picture);
    world.frames(1);
    EXPECT_EQ(area.sizeDelta, Vec2(200.f, 120.f));
    // The pivot lies on the left edge at half height, so the area extends to the right of its
    // position and equally far up and down.
    EXPECT_EQ(area.pivot, Vec2(0.f, 0.5f));
}
