// The in-level menu: the back key, pausing, scene changes, the scheme list and the toggles.

#include <filesystem>

#include "level/mobile_level_menu.hpp"
#include "services/pref_keys.hpp"
#include "level_fixture.hpp"
#include "platform/core/log.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/mobile_hud.hpp"
#include "platform/framework/touch_controls.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/ui/list_chooser.hpp"

using namespace eng;
using namespace leveltest;

namespace {

// Drives the in-level menu with scripted key presses and direct calls, then reads back the panels,
// the clock, the stored preferences and the loaded scene. Tests that need a whole level call
// build() first, which hangs the menu's panels and touch controls under the fixture's HUD. The two
// table tests, for scene changes and for the stored scheme, make a new World per row instead, so
// that no preference or scene carries over from one row to the next. Preferences have to be
// written before the menu is created, because it applies the stored scheme at that moment.
class Menu : public LevelFixture {
  protected:
    // `before` runs ahead of all object creation, so what it stores is in place when the menu
    // wakes.
    void build(const std::function<void(PreferenceStore&)>& before = {}) {
        if (before) before(prefs());
        hud = makeHud();
        // Stays open to the end of build(): the menu's references are assigned after addComponent,
        // and the batch holds back its start until they are set.
        Scene::Batch batch(world.scene());
        GameObject& root = hud.ui->gameObject();
        pause = &world.object("PauseMenu", {}, &root.transform());
        pause->setActive(false);
        options = &world.object("Options", {}, &root.transform());
        options->setActive(false);
        loading = &world.object("Loading", {}, &root.transform());
        loading->setActive(false);
        stick = &world.object("Joystick", {}, &hud.controls->transform()).addComponent<TouchController>();
        stick->ControllerType = TouchControllerType::TouchPad;
        pad = &world.object("LookPad", {}, &hud.controls->transform()).addComponent<TouchLookPad>();
        list = &world.object("Scheme", {}, &options->transform()).addComponent<Dropdown>();
        // The last entry is one the menu knows no scheme for; it gives the refusal test an index
        // that is in the list and still invalid.
        list->options = {"Static Joystick", "Dynamic Joystick", "Touch Pad", "Sideways"};
        menu = &root.addComponent<MobileLevelMenu>();
        menu->Menu = pause;
        menu->UI = hud.controls;
        menu->Options = options;
        menu->LoadScreen = loading;
        menu->TouchController = stick;
        menu->TouchLookPad = pad;
        menu->ControllerList = list;
    }
    // Press and release get a frame apiece, so one call is one complete key stroke and a second
    // call counts as a new press rather than a key still held.
    void backKey() {
        world.engine().service<Input>().scripted().pressKey(Key::Escape);
        world.frames(1);
        world.engine().service<Input>().scripted().releaseKey(Key::Escape);
        world.frames(1);
    }
    bool paused() { return world.engine().time().paused(); }

    Hud hud;
    GameObject *pause = nullptr, *options = nullptr, *loading = nullptr;
    TouchController* stick = nullptr;
    TouchLookPad* pad = nullptr;
    Dropdown* list = nullptr;
    MobileLevelMenu* menu = nullptr;
};

TEST_F(Menu, BackKeyPausesAndResumesOutsideNetworkedPlay) {
    build([](PreferenceStore& p) { p.setString("Mode", "single"); });
    world.frames(1);
    backKey();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(hud.controls->activeSelf());
    EXPECT_TRUE(paused());
    backKey();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_TRUE(hud.controls->activeSelf());
    EXPECT_FALSE(paused());
}

// Opening the panel and stopping the clock are separate effects: with the mode "network" the first
// happens without the second.
TEST_F(Menu, NetworkedPlayKeepsRunningBehindTheMenu) {
    build([](PreferenceStore& p) { p.setString("Mode", "network"); });
    world.frames(1);
    backKey();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(paused());
}

TEST_F(Menu, BackKeyDoesNothingOverTheEndWindowOrTheDeathScreen) {
    build();
    world.frames(1);
    // Paused by hand to stand for a finished level. The key must neither open the menu nor resume
    // the clock behind the end window.
    world.engine().time().setPaused(true);
    hud.endWindow->setActive(true);
    backKey();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_TRUE(paused());
    hud.endWindow->setActive(false);
    world.engine().time().setPaused(false);
    // The player is made after the menu has already run a frame, so its death has to be noticed
    // later than the menu's start.
    GameObject& player = world.object("Player");
    player.tag = "Player";
    player.addComponent<FPPlayerEventHandler>().Dead.start();
    backKey();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_FALSE(paused());
}

// Index 1 jumps to 5 and the other indices tried go up by one. The jump passes over 2 to 4, the
// slots left null in the build list of the next test.
TEST_F(Menu, NextLevelIndices) {
    EXPECT_EQ(MobileLevelMenu::nextLevelIndex(1), 5);
    EXPECT_EQ(MobileLevelMenu::nextLevelIndex(5), 6);
    EXPECT_EQ(MobileLevelMenu::nextLevelIndex(7), 8);
    EXPECT_EQ(MobileLevelMenu::nextLevelIndex(0), 1);
}

TEST_F(Menu, SceneChangesUnpauseAndTheBestTimeReplayPlaysTimed) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path() + "/scenes");
    // A name's position is its scene index: Menu 0, Intro 1, Roof 5, Office 6. Next from Intro is
    // therefore 5, Roof, while next from Office is 7, past the end of the list.
    assets.write("scenes/build.json", R"(["Menu", "Intro", null, null, null, "Roof", "Office"])");
    // Each scene holds just one object with the menu on it, enough for the loop to find a menu
    // after the load.
    for (const char* name : {"Menu", "Intro", "Roof", "Office"})
        assets.write(std::string("scenes/") + name + ".json",
                     R"({"objects": [{"name": "Marker", "components": [{"type": "MobileLevelMenu"}]}]})");
    struct Case {
        const char* name;
        const char* from;
        void (MobileLevelMenu::*op)();
        const char* to;
        bool loadingShown;
        const char* modeAfter;
        // Also stands for "nothing was loaded": a refused change leaves the clock stopped, and the
        // trace check below uses this same flag.
        bool pausedAfter;
    } cases[] = {
        {"next from the intro level", "Intro", &MobileLevelMenu::NextLevel, "Roof", true, "freerun", false},
        {"next from the first campaign level", "Roof", &MobileLevelMenu::NextLevel, "Office", true, "freerun",
         false},
        {"next past the last scene stays", "Office", &MobileLevelMenu::NextLevel, "Office", false, "freerun",
         true},
        {"restart", "Roof", &MobileLevelMenu::RestartLevel, "Roof", false, "freerun", false},
        {"restart after death", "Roof", &MobileLevelMenu::DieRestart, "Roof", false, "freerun", false},
        {"best-time replay", "Roof", &MobileLevelMenu::BestTimeLevel, "Roof", false, "single", false},
        {"back to the menu", "Roof", &MobileLevelMenu::BackToMenu, "Menu", true, "freerun", false},
    };
    for (const Case& c : cases) {
        test::World w(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
        // Starting from "freerun" makes the replay's switch to "single" visible, and shows that
        // the other operations leave the mode alone.
        w.engine().service<eng::Preferences>().setString("Mode", "freerun");
        ASSERT_TRUE(w.engine().scenes().loadNow(c.from)) << c.name;
        auto* m = w.scene().findComponent<MobileLevelMenu>();
        GameObject& load = w.object("Loading");
        load.setActive(false);
        m->LoadScreen = &load;
        // Begins listening after the starting scene is in, so the one line expected later can only
        // come from the operation.
        TraceLog trace(w.engine(), {"scene_loaded"});
        w.engine().time().setPaused(true);
        (m->*c.op)();
        // Read before the frame runs, because the panel belongs to the old scene and the frame can
        // replace that scene.
        EXPECT_EQ(load.activeSelf(), c.loadingShown) << c.name;
        w.frames(1);
        EXPECT_EQ(w.engine().scenes().currentName(), c.to) << c.name;
        EXPECT_EQ(trace.lines.size(), c.pausedAfter ? 0u : 1u) << c.name;
        EXPECT_EQ(w.engine().time().paused(), c.pausedAfter) << c.name;
        EXPECT_EQ(w.engine().service<eng::Preferences>().getString("Mode"), c.modeAfter) << c.name;
    }
}

// No frame is run here: the scheme must be in force as soon as the batch closes.
TEST_F(Menu, StoredSchemeIsAppliedAtCreation) {
    struct Case {
        const char* stored;  // nullptr: absent
        TouchControllerType type;
    } cases[] = {{nullptr, TouchControllerType::StaticJoystick},
                 {"Static Joystick", TouchControllerType::StaticJoystick},
                 {"Dynamic Joystick", TouchControllerType::DynamicJoystick},
                 {"Touch Pad", TouchControllerType::TouchPad},
                 {"Static", TouchControllerType::TouchPad}};  // the options' own words: left alone
    for (const Case& c : cases) {
        test::World w;
        if (c.stored) w.engine().service<eng::Preferences>().setString("Controller", c.stored);
        TouchController* s = nullptr;
        {
            Scene::Batch batch(w.scene());
            s = &w.object("Stick").addComponent<TouchController>();
            // Starts on a type other than the default, so the row with nothing stored proves that
            // StaticJoystick was really set, and the "Static" row that an unknown text changes
            // nothing.
            s->ControllerType = TouchControllerType::TouchPad;
            w.object("Menu").addComponent<MobileLevelMenu>().TouchController = s;
        }
        EXPECT_EQ(s->ControllerType, c.type) << (c.stored ? c.stored : "absent");
    }
}

// The argument is an index into the list's options; the text found there selects the scheme and is
// also what gets stored.
TEST_F(Menu, SchemeListTakesKnownTextsAndRefusesOthers) {
    build([](PreferenceStore& p) { p.setString("Controller", "Touch Pad"); });
    world.frames(1);
    EXPECT_EQ(list->value, 2);  // shows what is stored
    menu->ChangeControllerType(1);
    EXPECT_EQ(stick->ControllerType, TouchControllerType::DynamicJoystick);
    EXPECT_EQ(prefs().getString("Controller"), "Dynamic Joystick");
    menu->ChangeControllerType(2);
    EXPECT_EQ(stick->ControllerType, TouchControllerType::TouchPad);
    EXPECT_EQ(prefs().getString("Controller"), "Touch Pad");
    LogCapture log;
    // Two different refusals: 3 is a valid index whose text names no scheme, 9 lies beyond the
    // four options. Neither may touch the stick or the stored text, so both still say touch pad
    // afterwards.
    menu->ChangeControllerType(3);  // "Sideways"
    menu->ChangeControllerType(9);
    EXPECT_EQ(stick->ControllerType, TouchControllerType::TouchPad);
    EXPECT_EQ(prefs().getString("Controller"), "Touch Pad");
    EXPECT_TRUE(log.contains("'Sideways' is unknown"));
    EXPECT_TRUE(log.contains("item 9"));
}

TEST_F(Menu, PanelsToggleAndThePitchAndTipSwitches) {
    build();
    // Zero first, so that switching on has to write the default speed for the check to pass.
    pad->AutoPitchSpeed = 0.f;
    auto& tips = world.object("Tips");
    auto& mobileHud = world.object("MobileHUD").addComponent<MobileHUD>();
    mobileHud.HelpTips = {&tips};
    // Assigned after build(), so the menu has to read this reference when the switch is used, not
    // when it starts.
    menu->SimpleHUD = &mobileHud;
    world.frames(1);
    // Opened by hand, since OpenSettinga swaps the two panels: the first call goes from pause to
    // options and the second goes back.
    pause->setActive(true);
    menu->OpenSettinga();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_TRUE(options->activeSelf());
    menu->OpenSettinga();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(options->activeSelf());
    LogCapture log;
    menu->OpenCustomPanel();  // no customisation panel in this level
    EXPECT_TRUE(log.contains("no Customise panel"));
    EXPECT_FALSE(options->activeSelf());

    menu->AutoPitchToggle(true);
    EXPECT_EQ(pad->AutoPitchSpeed, MobileLevelMenu::kDefaultAutoPitchSpeed);
    menu->AutoPitchToggle(false);
    EXPECT_EQ(pad->AutoPitchSpeed, 0.f);
    menu->HelpTipsToggle(false);
    EXPECT_FALSE(tips.activeSelf());
    menu->HelpTipsToggle(true);
    EXPECT_TRUE(tips.activeSelf());
}

}  // namespace
