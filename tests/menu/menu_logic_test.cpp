// The main menu scene, run headless: the carousel's moves, locks, stars, the free-run switch,
// the unlock tip, swipes and starting a level.

#include "menu/menu_logic.hpp"

#include <gtest/gtest.h>

#include "menu/menu_button.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/tween.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Loads the real Menu scene, moves through it by method calls, touches, axes and buttons, and
// checks the result in scene objects, stored preferences and the current scene's name. A test
// creates this helper, writes any saved progress into the preferences and only then calls open(),
// because locks, stars and best times are expected to be right as soon as the scene has loaded.
// Input and moves need frames to take effect, so the helpers run them after each action.
struct Menu {
    test::World world;
    MenuLogic* logic = nullptr;

    Preferences& prefs() { return world.engine().service<Preferences>(); }
    // A player past the first start: the language chosen and the privacy notice answered.
    void open() {
        prefs().setInt("firstStart", 1);
        prefs().setInt("GDPR", 1);
        openAsIs();
    }
    // An ASSERT in here leaves only this function, so after a failed load the calling test goes on
    // with logic still null.
    void openAsIs() {
        ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
        GameObject* canvas = world.scene().find("/Canvas");
        ASSERT_NE(canvas, nullptr);
        logic = canvas->getComponent<MenuLogic>();
        ASSERT_NE(logic, nullptr);
        world.frames(2);
    }
    // The state counts from 1 and the boxes from 0, so state 6 is Box5, the box of level 1.
    int centred() const { return logic->currentState - 1; }
    // True only if the object and all its parents are active. A path that finds nothing also gives
    // false.
    bool shown(const char* path) {
        GameObject* o = world.scene().find(path);
        return o && o->activeInHierarchy();
    }
    // MoveLeft brings the next higher box to the centre. A refused move still uses up one of the
    // times, so asking for more moves than there are open boxes ends at the last open one.
    void moveOn(int times) {
        for (int i = 0; i < times; ++i) {
            logic->MoveLeft();
            world.frames(1);
        }
    }
};

// Saves a level as completed. The best time is stored in two parts under separate keys, whole
// minutes in one and the remaining seconds in the other.
void finish(Preferences& prefs, const char* flag, const char* minutesKey, float minutes,
            const char* secondsKey, float seconds) {
    prefs.setInt(flag, 1);
    prefs.setFloat(minutesKey, minutes);
    prefs.setFloat(secondsKey, seconds);
}

}  // namespace

TEST(MainMenu, FreshInstallMovesFreelyUpToLevelOneAndNoFurther) {
    Menu m;
    m.open();
    EXPECT_EQ(m.centred(), 0);
    EXPECT_EQ(m.prefs().getString("Mode"), "single");
    EXPECT_FALSE(m.shown("/Canvas/Main/FreeRunBtn"));
    m.moveOn(5);
    EXPECT_EQ(m.centred(), 5);  // level 1
    EXPECT_TRUE(m.shown("/Canvas/Main/FreeRunBtn"));
    EXPECT_TRUE(m.shown("/Canvas/Main/Tip"));
    EXPECT_EQ(m.logic->loadlevel, 5);
    m.moveOn(3);
    EXPECT_EQ(m.centred(), 5) << "a locked box never reaches the centre";
    for (int b = 6; b < 17; ++b)
        EXPECT_TRUE(m.shown(("/Canvas/Main/Carousel/Box" + std::to_string(b) + "/Lock").c_str())) << b;
    // The tip closes after five seconds and can open again.
    m.world.seconds(5.6);
    EXPECT_FALSE(m.shown("/Canvas/Main/Tip"));
    // Box 6 is still locked, so this move is refused, and the refusal is what brings the tip back.
    m.moveOn(1);
    m.world.frames(30);
    EXPECT_TRUE(m.shown("/Canvas/Main/Tip"));
}

TEST(MainMenu, TwoStarsOnLevelOneUnlockBoxSixAndShowTheStars) {
    Menu m;
    // A best time of 2:31 is worth two stars on level 1, enough to open box 6 but not box 7.
    finish(m.prefs(), "Roof", "level1time", 2, "level1time_s", 31);
    m.open();
    EXPECT_FALSE(m.shown("/Canvas/Main/Carousel/Box6/Lock"));
    EXPECT_TRUE(m.shown("/Canvas/Main/Carousel/Box7/Lock"));
    EXPECT_TRUE(m.shown("/Canvas/Main/Carousel/Box5/Stars/Star1"));
    EXPECT_TRUE(m.shown("/Canvas/Main/Carousel/Box5/Stars/Star2"));
    EXPECT_FALSE(m.shown("/Canvas/Main/Carousel/Box5/Stars/Star3"));
    // Eight moves would reach box 8, but the lock on box 7 stops the carousel at 6.
    m.moveOn(8);
    EXPECT_EQ(m.centred(), 6);
    EXPECT_EQ(m.logic->loadlevel, 6);
}

TEST(MainMenu, BestTimesAndTargetTimesOfTheCentredLevel) {
    Menu m;
    // 1 minute and 59.6 seconds round as one value, so the box shows 2:00 and not 1:60.
    finish(m.prefs(), "Roof", "level1time", 1, "level1time_s", 59.6f);
    m.open();
    GameObject* best = m.world.scene().find("/Canvas/Main/Carousel/Box5/Best");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getComponent<Label>()->getText(), "2:00");
    m.moveOn(5);
    EXPECT_EQ(m.world.scene().find("/Canvas/Main/Times/Three/Value")->getComponent<Label>()->getText(),
              "1:30");
}

TEST(MainMenu, TheFreeRunSwitchAndEveryMoveBackToTimedPlay) {
    Menu m;
    m.open();
    m.moveOn(5);
    m.logic->ChangeGameMode();
    EXPECT_EQ(m.prefs().getString("Mode"), "freerun");
    EXPECT_TRUE(m.shown("/Canvas/Main/FreeRunText"));
    EXPECT_TRUE(m.shown("/Canvas/Main/FreeRunBtn/OnCheckpoint"));
    // Leaving the box is enough to drop free run: the stored mode, the flag and the switch must
    // all follow.
    m.logic->MoveRight();
    m.world.frames(2);
    EXPECT_EQ(m.prefs().getString("Mode"), "single");
    EXPECT_FALSE(m.logic->runMode);
    EXPECT_FALSE(m.shown("/Canvas/Main/FreeRunBtn"));
}

// The open/close animations follow the carousel through any walk: the centred box's rim is the
// only one open, and the free-run switch is fully open whenever it shows, however often a move
// was refused at the last unlocked box or it was hidden and shown again.
TEST(MainMenu, TheCentredBoxsRimAndTheFreeRunSwitchOpenAndCloseWithTheMoves) {
    Menu m;
    m.open();
    // Looks the rim up by path on each call, so one helper serves all the boxes.
    auto rim = [&](int box) {
        return m.world.scene()
            .find(("/Canvas/Main/Carousel/Box" + std::to_string(box) + "/Glow").c_str())
            ->getComponent<Tween>();
    };
    auto onlyCentredRimOpen = [&](const char* after) {
        // Gives the animations time to finish, so the progress must be fully 1 or 0 and not
        // somewhere between.
        m.world.seconds(0.4);
        for (int b = 0; b < 17; ++b) {
            EXPECT_EQ(rim(b)->isOpen(), b == m.centred()) << after << ", box " << b;
            EXPECT_FLOAT_EQ(rim(b)->progress(), b == m.centred() ? 1.f : 0.f) << after << ", box " << b;
        }
    };
    onlyCentredRimOpen("at the start");
    m.moveOn(5);
    onlyCentredRimOpen("five moves on");
    m.moveOn(3);  // refused: box 6 is locked
    onlyCentredRimOpen("refused moves");
    m.logic->MoveRight();
    m.logic->MoveRight();
    onlyCentredRimOpen("two moves back");
    EXPECT_FALSE(m.shown("/Canvas/Main/FreeRunBtn"));
    // Starting from box 3, two moves reach box 5 and the rest are refused there.
    m.moveOn(4);  // the last is refused again
    onlyCentredRimOpen("back at level 1");

    GameObject* sw = m.world.scene().find("/Canvas/Main/FreeRunBtn");
    ASSERT_TRUE(sw->activeInHierarchy());
    EXPECT_TRUE(sw->getComponent<Tween>()->isOpen());
    // The switch was hidden on the way back and shown again, which must not leave it at a partly
    // open scale.
    EXPECT_FLOAT_EQ(sw->transform().localScale().x, 1.f) << "the switch shows at full size";
}

TEST(MainMenu, SwipesOf60PixelsInUnder03SecondsMove) {
    struct Case {
        float dx, dy;
        double seconds;
        int expectedBox;
    };
    // In order: far and fast enough, too slow, too short, mainly vertical, and a swipe to the
    // right, which has no box before the first to go to.
    const Case cases[] = {
        {-60, 0, 0.3, 1}, {-60, 0, 0.6, 0}, {-40, 0, 0.3, 0}, {-20, -70, 0.2, 0}, {60, 0, 0.2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " in " + std::to_string(c.seconds));
        Menu m;
        m.open();
        ScriptedInput& touch = m.world.engine().service<Input>().scripted();
        touch.touchDown(7, {700, 600});
        m.world.frames(1);
        touch.touchMove(7, {700 + c.dx, 600 + c.dy});
        // Two frames are taken off for those run around the drag. For the 0.3 s case this waits
        // about 0.267 s, and the release is seen a frame later, at about 0.283 s, just inside the
        // limit.
        m.world.seconds(c.seconds - 2.0 / 60.0);
        touch.touchUp(7, {700 + c.dx, 600 + c.dy});
        m.world.frames(2);
        EXPECT_EQ(m.centred(), c.expectedBox);
    }
}

TEST(MainMenu, KeysAndTheGamepadMoveTheCarousel) {
    Menu m;
    m.open();
    Input& input = m.world.engine().service<Input>();
    for (int i = 0; i < 2; ++i) {
        input.setVirtualAxis("Horizontal", 1.f);
        m.world.frames(2);
        // The axis must return to rest between pushes. Held for two frames it still moves only one
        // box, so two pushes end at box 2.
        input.setVirtualAxis("Horizontal", 0.f);
        m.world.frames(2);
    }
    EXPECT_EQ(m.centred(), 2);
    input.setVirtualAxis("Horizontal", -1.f);
    m.world.frames(2);
    EXPECT_EQ(m.centred(), 1);
}

TEST(MainMenu, StartingALevelStoresTimedPlayAndLoadsIt) {
    Menu m;
    m.prefs().setString("Mode", "network");
    m.open();
    m.moveOn(5);
    // Written again because moving the carousel itself stores timed play; only now does the check
    // below depend on LoadScene.
    m.prefs().setString("Mode", "network");
    m.logic->LoadScene();
    EXPECT_EQ(m.prefs().getString("Mode"), "single");
    // The new scene is not current right after LoadScene, so frames are run before its name is
    // read.
    m.world.frames(2);
    EXPECT_EQ(m.world.engine().scenes().currentName(), "level1");
}

TEST(MainMenu, TheBoxBeforeTheCampaignStartsTheTrainingGround) {
    Menu m;
    m.open();
    m.moveOn(4);
    m.logic->LoadScene();
    m.world.frames(2);
    EXPECT_EQ(m.world.engine().scenes().currentName(), "Training");
}

TEST(MainMenu, ALevelNotBuiltYetSaysSoAndStays) {
    Menu m;
    m.open();
    m.moveOn(4);
    // Set after the moves, since each move to a box sets loadlevel again.
    m.logic->loadlevel = 99;  // a box whose map is not in the build yet
    m.logic->LoadScene();
    m.world.frames(2);
    EXPECT_EQ(m.world.engine().scenes().currentName(), "Menu");
    EXPECT_TRUE(m.shown("/Canvas/Main/NotBuilt"));
    // The flag must be clear after the refusal, as the menu stays in use.
    EXPECT_FALSE(m.logic->loading);
}

TEST(MainMenu, OpenAllLevelsRatesEveryLevelAndUnlocksEveryBox) {
    Menu m;
    m.open();
    m.logic->OpenAllLevels();
    EXPECT_EQ(m.logic->progress().stars[0], 3);
    EXPECT_EQ(m.logic->progress().stars[11], 1);
    // No frame has run since the call, so the locks must be gone at once.
    for (int b = 6; b < 17; ++b)
        EXPECT_FALSE(m.shown(("/Canvas/Main/Carousel/Box" + std::to_string(b) + "/Lock").c_str())) << b;
}

TEST(MainMenu, TheEndOfGameFlagIsWrittenOnceAfterTheLastLevel) {
    Menu m;
    // Must be stored before the menu opens, as opening it is what writes the end-of-game flag.
    m.prefs().setInt("Delivery", 1);
    m.open();
    EXPECT_EQ(m.prefs().getInt("gameEnd"), 1);
}

TEST(MainMenu, LinksOpenTheAddressesOfTheSettingsFile) {
    Menu m;
    m.open();
    m.logic->Review();
    m.logic->OpenVK();
    // The service keeps the addresses in the order of the calls, so the first belongs to Review
    // and the second to OpenVK.
    const auto& opened = m.world.engine().service<UrlOpener>().opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("play.google.com"), std::string::npos);
    EXPECT_NE(opened[1].find("vk.com"), std::string::npos);
}

TEST(MainMenu, KeysMoveBetweenAPanelsControlsTurnSlidersAndGoBack) {
    Menu m;
    m.open();
    Input& input = m.world.engine().service<Input>();
    // One frame pushed and one at rest make exactly one step, so the calls below can be counted as
    // moves of the focus.
    auto push = [&](const char* axis, float value) {
        input.setVirtualAxis(axis, value);
        m.world.frames(1);
        input.setVirtualAxis(axis, 0.f);
        m.world.frames(1);
    };
    auto tap = [&](const char* button) {
        input.setVirtualButton(button, true);
        m.world.frames(1);
        input.setVirtualButton(button, false);
        m.world.frames(1);
    };
    m.world.scene().find("/Canvas/Options")->setActive(true);
    // The panel needs a frame after it is switched on before it takes the keys from the carousel.
    m.world.frames(1);
    push("Vertical", -1.f);  // down: the first control, the sensitivity slider
    push("Horizontal", 1.f);
    EXPECT_NEAR(m.prefs().getFloat("Sensitivity"), 0.3f, 1e-4f);
    EXPECT_EQ(m.centred(), 0) << "the carousel stays while a panel has the keys";
    push("Vertical", -1.f);  // the volume
    push("Vertical", -1.f);  // the frame-rate lock
    // Submit acts on the focused control, here switching the frame-rate lock on, and the choice is
    // stored at once.
    tap("Submit");
    EXPECT_EQ(m.prefs().getInt("FPSLock"), 1);
    tap("Cancel");
    EXPECT_FALSE(m.shown("/Canvas/Options"));
    // Back on the carousel with nothing focused, Submit starts the centred level.
    m.moveOn(5);
    tap("Submit");
    m.world.frames(1);
    EXPECT_EQ(m.world.engine().scenes().currentName(), "level1");
}
