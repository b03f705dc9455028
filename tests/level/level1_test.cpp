// The rooftops level, played headless from scripted input timelines kept beside this file: a
// clean timed run to the finish, and a run that falls into a gap and pays for it. Also the
// level with its manager, interface or player missing.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "level/checkpoint_trigger.hpp"
#include "level/collect_manager.hpp"
#include "level/end_trigger.hpp"
#include "level/mobile_level_menu.hpp"
#include "level/start_game.hpp"
#include "level_fixture.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/services/localization.hpp"
#include "platform/ui/list_chooser.hpp"
#include "platform/ui/ui_service.hpp"
#include "player/fp_player_damage_handler.hpp"

using namespace eng;
using namespace leveltest;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string runFile(const char* name) {
    return std::string(PARKOUR_LEVEL_RUNS) + "/" + name;
}

// Plays level1 in timed mode with a timeline for `seconds` of game time (or until the finish).
struct Level1Run {
    test::World world;
    TraceLog trace{
        world.engine(),
        {"countdown", "checkpoint", "kill_zone", "level_finished", "best_time", "player_died", "collected"}};
    explicit Level1Run(const char* timeline) {
        world.engine().service<eng::Preferences>().setString("Mode", "single");
        world.engine().service<eng::Preferences>().setInt("ChRoof", 1);
        const InputTimeline t = parseInputTimeline(slurp(runFile(timeline)), timeline);
        EXPECT_TRUE(t.ok());
        world.engine().service<Input>().scripted().schedule(t.actions);
        EXPECT_TRUE(world.engine().scenes().loadNow("level1"));
    }
    void playUntilFinished(double maxSeconds) {
        for (int i = 0; i < int(maxSeconds * 60) && !world.engine().time().paused(); ++i)
            world.frames(1);
    }
    void print(const char* title) const {
        std::cout << title << "\n";
        for (auto& l : trace.lines)
            if (l.find("\"collected\"") == std::string::npos) std::cout << "  " << l << "\n";
    }
};

TEST(Level1, LoadsCleanWithEveryPartOfTheLevel) {
    test::World world;
    LogCapture log;
    ASSERT_TRUE(world.engine().scenes().loadNow("level1"));
    world.frames(2);
    EXPECT_EQ(log.count(LogLevel::Warning), 0) << (log.lines().empty() ? "" : log.lines().front().message);
    EXPECT_EQ(world.engine().scenes().currentIndex(), 5);
    ASSERT_TRUE(GameManager::instance);
    ASSERT_TRUE(UIController::Instance);
    EXPECT_TRUE(StartGame::Instance);
    EXPECT_GE(world.scene().findComponents<CheckpointTrigger>().size(), 3u);
    EXPECT_GE(world.scene().findComponents<KillZone>().size(), 3u);
    EXPECT_EQ(world.scene().findComponents<EndTrigger>().size(), 1u);
    ASSERT_TRUE(CollectManager::Instance);
    EXPECT_GE(CollectManager::Instance->levelCount, 5);
    GameObject* player = world.scene().findWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* handler = player->getComponent<FPPlayerDamageHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->DieScreen);
    EXPECT_TRUE(handler->UI);
    // The level's own limits are the menu's for level 1: 1:30 and 3:00.
    const StarLimits limits = GameManager::instance->starLimits();
    EXPECT_EQ(rateStars({1, 30}, limits), 3);
    EXPECT_EQ(rateStars({3, 0}, limits), 2);
    EXPECT_EQ(rateStars({3, 1}, limits), 1);
}

TEST(Level1, EveryCaptionOfItsInterfaceIsTranslatedAndDrawable) {
    test::World world;
    ASSERT_TRUE(world.engine().scenes().loadNow("level1"));
    auto& loc = world.engine().service<Localization>();
    auto& ui = world.engine().service<UIService>();
    std::vector<std::string> keys;
    for (Label* l : world.scene().findComponents<Label>(/*includeInactive=*/true))
        if (!l->key.empty()) keys.push_back(l->key);
    for (Dropdown* d : world.scene().findComponents<Dropdown>(true))
        for (auto& o : d->options)
            keys.push_back(o);
    EXPECT_GE(keys.size(), 20u);
    for (const std::string& key : keys) {
        EXPECT_TRUE(loc.hasKey(key)) << key;
        for (const std::string& language : loc.languages()) {
            const std::string text = loc.text(key, language);
            EXPECT_FALSE(text.empty()) << key << " in " << language;
            EXPECT_TRUE(ui.hasGlyphs(text)) << key << " in " << language << ": " << text;
        }
    }
}

TEST(Level1, ATimedRunReachesTheFinishAndStoresItsTime) {
    Level1Run run("level1_timed.json");
    run.playUntilFinished(40);
    run.print("level1, timed run:");
    auto& prefs = run.world.engine().service<eng::Preferences>();
    EXPECT_EQ(prefs.getInt("Roof"), 1);
    ASSERT_TRUE(prefs.hasKey("level1time_s"));
    const float total = prefs.getFloat("level1time") * 60.f + prefs.getFloat("level1time_s");
    EXPECT_GT(total, 15.f);
    EXPECT_LT(total, 40.f);
    for (const char* count : {"3", "2", "1", "GO"})
        EXPECT_EQ(run.trace.count(std::string("\"text\":\"") + count + "\""), 1) << count;
    for (const char* cp : {"Checkpoint1", "Checkpoint2", "Checkpoint3"})
        EXPECT_EQ(run.trace.count(std::string("\"checkpoint\",\"name\":\"") + cp + "\""), 1) << cp;
    EXPECT_EQ(run.trace.count("\"kill_zone\""), 0);
    EXPECT_EQ(run.trace.count("\"level_finished\""), 1);
    EXPECT_EQ(run.trace.count("\"stars\":3"), 1);
    EXPECT_GE(CollectManager::Instance->totalCount, 5);
    // A clean run takes no fall damage: every landing of the course is a soft one.
    auto* handler = run.world.scene().findWithTag("Player")->getComponent<FPPlayerDamageHandler>();
    EXPECT_EQ(handler->CurrentHealth, handler->MaxHealth);
    EXPECT_TRUE(UIController::Instance->endGameWindow->activeSelf());
    // Three stars open the next level: the scene list has Office after this one.
    run.world.frames(1);
    EXPECT_TRUE(UIController::Instance->nextButton->activeSelf());
}

TEST(Level1, FallingIntoAGapCostsTwentyFiveSeconds) {
    Level1Run clean("level1_timed.json");
    clean.playUntilFinished(40);
    const float cleanTime = GameManager::instance->seconds + 60.f * GameManager::instance->minutes;

    Level1Run run("level1_kill_zone.json");
    run.playUntilFinished(45);
    run.print("level1, run with a fall into a gap:");
    EXPECT_EQ(run.trace.count("\"kill_zone\",\"zone\":\"KillGap2\",\"penalty\":true"), 1);
    EXPECT_EQ(run.trace.count("\"level_finished\""), 1);
    const float total = GameManager::instance->seconds + 60.f * GameManager::instance->minutes;
    // The penalty, and the time it took to run back from the checkpoint.
    EXPECT_GT(total, cleanTime + 25.f);
    EXPECT_LT(total, cleanTime + 25.f + 8.f);
    // Put back with the fall's speed dropped: no hard landing at the checkpoint.
    auto* handler = run.world.scene().findWithTag("Player")->getComponent<FPPlayerDamageHandler>();
    EXPECT_EQ(handler->CurrentHealth, handler->MaxHealth);
}

// Taps in the input's reference coordinates (1280x720, origin top left), as a finger would.
TEST(Level1, TheInterfaceButtonsAreWired) {
    test::World world;
    world.engine().service<eng::Preferences>().setString("Mode", "single");
    world.engine().service<eng::Preferences>().setInt("ChRoof", 1);
    ASSERT_TRUE(world.engine().scenes().loadNow("level1"));
    TraceLog loads(world.engine(), {"scene_loaded"});
    auto tap = [&](Vec2 at) {
        world.engine().service<Input>().scripted().tap(at);
        world.frames(3);
    };
    world.seconds(4.5);
    GameObject* pause = world.scene().find("/LevelUI/PauseMenu");
    ASSERT_NE(pause, nullptr);
    tap({76, 66});  // the pause button, top left
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_TRUE(world.engine().time().paused());
    tap({640, 240});  // Resume
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_FALSE(world.engine().time().paused());

    GameObject* player = world.scene().findWithTag("Player");
    player->getComponent<FPPlayerDamageHandler>()->Die();
    GameObject* death = world.scene().find("/LevelUI/DeathScreen");
    EXPECT_TRUE(death->activeSelf());
    EXPECT_FALSE(world.scene().find("/LevelUI/HUD")->activeSelf());
    tap({640, 370});  // Restart
    EXPECT_EQ(loads.count("\"name\":\"level1\""), 1);
    EXPECT_FALSE(world.scene().find("/LevelUI/DeathScreen")->activeSelf());
}

// level1 with one of its top-level objects left out, in an assets folder of its own that
// shares the real prefabs.
class Level1Without : public ::testing::Test {
  protected:
    void load(const std::string& objectName) {
        std::filesystem::create_directories(assets.file("scenes"));
        std::filesystem::create_directory_symlink(std::string(PARKOUR_ASSETS_DIR) + "/prefabs",
                                                  assets.file("prefabs"));
        std::istringstream in(slurp(std::string(PARKOUR_ASSETS_DIR) + "/scenes/level1.json"));
        std::string out, line;
        // The scene file holds one top-level object per block starting with " {\"name\": ...";
        // drop the block whose name matches.
        bool skipping = false;
        while (std::getline(in, line)) {
            const bool top = line.rfind(" {", 0) == 0;
            if (top) skipping = line.find("\"name\": \"" + objectName + "\"") != std::string::npos;
            if (line.rfind("]}", 0) == 0) skipping = false;  // the list's end
            if (!skipping) out += line + "\n";
        }
        // Dropping the last object leaves a comma before the list's end.
        fixCommas(out);
        assets.write("scenes/level1.json", out);
        world = std::make_unique<test::World>(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
        world->engine().service<eng::Preferences>().setString("Mode", "single");
        world->engine().service<eng::Preferences>().setInt("ChRoof", 1);
        ASSERT_TRUE(world->engine().scenes().loadNow("level1"));
    }
    static void fixCommas(std::string& text) {
        for (std::size_t at; (at = text.find("},\n]}")) != std::string::npos;)
            text.replace(at, 5, "}\n]}");
    }
    test::TempDir assets;
    std::unique_ptr<test::World> world;
};

TEST_F(Level1Without, ItsManagerStillRunsTheCountdownAndSaysWhy) {
    LogCapture log;
    load("GameManager");
    world->seconds(5);
    EXPECT_TRUE(log.contains("no GameManager in the scene to start"));
    EXPECT_FALSE(StartGame::Instance);
    EXPECT_FALSE(world->engine().time().paused());
}

TEST_F(Level1Without, ItsInterfaceStillPlaysAndStoresNoTime) {
    LogCapture log;
    load("LevelUI");
    world->seconds(1);
    EXPECT_TRUE(log.contains("no UIController"));
    GameManager::instance->GameStart();
    GameManager::instance->GameEnd();
    EXPECT_EQ(world->engine().service<eng::Preferences>().getInt("Roof"), 1);
    EXPECT_FALSE(world->engine().service<eng::Preferences>().hasKey("level1time"));
}

TEST_F(Level1Without, ItsPlayerStillCountsDownWithTheManagerSayingWhy) {
    LogCapture log;
    load("Player");
    world->seconds(5);
    EXPECT_TRUE(log.contains("no player set"));
    EXPECT_FALSE(UIController::Instance->stop);  // the clock runs
}

}  // namespace
