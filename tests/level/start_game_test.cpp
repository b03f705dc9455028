// The countdown: its texts a second each, the controls hidden and the player held until the
// GO, then the clock; a pause holds it and opening the menu starts no second count.

#include "level/start_game.hpp"
#include "level/mobile_level_menu.hpp"
#include "level_fixture.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/input/input.hpp"

using namespace eng;
using namespace leveltest;

namespace {

// Steps simulated time through a count built inside a HUD and checks its label, the hidden
// controls, the clock's stop flag and the trace lines. The fixture backs the player's
// InputAllowGameplay with a plain bool, so a test sees at once when the count takes the controls
// away and gives them back. Each test runs a first frame to bring up the "3" before it advances
// the seconds or opens the menu.
class Countdown : public LevelFixture {
  protected:
    void SetUp() override {
        timedPlay();
        hud = makeHud();
        manager = &makeManager();
        GameObject& player = world.object("Player");
        player.tag = "Player";
        events = &player.addComponent<FPPlayerEventHandler>();
        events->InputAllowGameplay.provide(
            {}, [this] { return allowed; }, [this](const bool& v) { allowed = v; });
        Scene::Batch batch(world.scene());
        controls = &world.object("Controls", {}, &hud.controls->transform());
        // The count is a child of the same root that the pause menu is given to hide, so hiding
        // that root hides the count as well.
        GameObject& count = world.object("Countdown", {}, &hud.controls->transform());
        label = &count.addComponent<Label>();
        countdown = &count.addComponent<StartGame>();
        countdown->controls = {controls};
    }
    Hud hud;
    GameManager* manager = nullptr;
    FPPlayerEventHandler* events = nullptr;
    GameObject* controls = nullptr;
    Label* label = nullptr;
    StartGame* countdown = nullptr;
    bool allowed = true;
};

TEST_F(Countdown, ShowsThreeTwoOneGoWithControlsHiddenThenStartsTheClock) {
    TraceLog trace(world.engine(), {"countdown"});
    world.frames(1);
    EXPECT_EQ(StartGame::Instance.get(), countdown);
    EXPECT_EQ(label->getText(), "3");
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_FALSE(allowed);
    const char* expected[] = {"2", "1", "GO"};
    for (const char* text : expected) {
        // Slightly over a second, so each step lands just past a change: three steps make 3.06 s,
        // still within the GO, and the fourth makes 4.08 s, past its end.
        world.seconds(1.02);
        EXPECT_EQ(label->getText(), text);
        EXPECT_TRUE(hud.ui->stop);
    }
    world.seconds(1.02);
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(allowed);
    EXPECT_FALSE(hud.ui->stop);
    EXPECT_FALSE(StartGame::Instance);
    EXPECT_EQ(world.scene().find("Countdown"), nullptr);
    EXPECT_EQ(trace.lines.size(), 4u);
}

TEST_F(Countdown, APausedGameHoldsTheCount) {
    world.frames(1);
    world.engine().time().setPaused(true);
    // Longer than the whole four-second count, so a count that ignored the pause would have
    // finished.
    world.seconds(5.0);
    EXPECT_EQ(label->getText(), "3");
    world.engine().time().setPaused(false);
    world.seconds(1.02);
    EXPECT_EQ(label->getText(), "2");
}

MobileLevelMenu& pauseMenu(test::World& world, GameObject* ui) {
    Scene::Batch batch(world.scene());
    GameObject& menuObject = world.object("PauseMenu");
    // Starts closed, so the first ToggleMenu opens it and the second closes it.
    menuObject.setActive(false);
    auto& menu = world.object("Menu").addComponent<MobileLevelMenu>();
    menu.Menu = &menuObject;
    menu.UI = ui;
    return menu;
}

TEST_F(Countdown, APauseDuringTheCountStartsNoSecondCount) {
    // The count sits outside the HUD the menu hides: it holds while paused and goes on.
    countdown->transform().setParent(nullptr);
    MobileLevelMenu& menu = pauseMenu(world, hud.controls);
    TraceLog trace(world.engine(), {"countdown"});
    world.frames(1);
    world.seconds(0.5);
    menu.ToggleMenu();
    world.seconds(2.0);
    menu.ToggleMenu();
    // Half a second before the pause and 3.6 s after it make 4.1 s of running time, just past the
    // four texts.
    world.seconds(3.6);
    EXPECT_FALSE(hud.ui->stop);
    EXPECT_EQ(trace.lines.size(), 4u);
    for (const char* text : {"3", "2", "1", "GO"})
        EXPECT_EQ(trace.count(std::string("\"text\":\"") + text + "\""), 1) << text;
}

TEST_F(Countdown, ACountHiddenWithTheHudGoesOnWhereItStopped) {
    MobileLevelMenu& menu = pauseMenu(world, hud.controls);
    TraceLog trace(world.engine(), {"countdown"});
    world.frames(1);
    world.seconds(1.5);  // at "2"
    menu.ToggleMenu();
    world.seconds(2.0);
    menu.ToggleMenu();
    world.frames(1);
    EXPECT_EQ(label->getText(), "2");
    // Three texts are left, so 3.1 s is enough even if the repeated "2" gets a full second again.
    world.seconds(3.1);
    EXPECT_FALSE(hud.ui->stop);
    EXPECT_EQ(trace.count("\"text\":\"3\""), 1);
    EXPECT_EQ(trace.count("\"text\":\"2\""), 2);  // shown again after the pause
    EXPECT_EQ(trace.count("\"text\":\"GO\""), 1);
}

}  // namespace
