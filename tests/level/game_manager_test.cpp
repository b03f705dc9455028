// The level manager: the mode chosen at load, the finish's rating and storage, the reward
// operations and the game-services reports.

#include <cmath>

#include "level_fixture.hpp"
#include "platform/core/log.hpp"
#include "platform/services/local_game_services.hpp"

using namespace eng;
using namespace leveltest;

namespace {

class Manager : public LevelFixture {
  protected:
    // The stored mode is read while the level loads, so a test calls timedPlay() or sets "Mode"
    // before this. The HUD is built ahead of the manager, and the frame at the end lets both
    // start.
    void setUpLevel(const std::function<void(GameManager&)>& configure = {}) {
        hud = makeHud();
        manager = &makeManager(configure);
        world.frames(1);
    }
    // A started timed run, its clock stopped at `seconds`, then the finish.
    void finishAt(float seconds) {
        manager->GameStart();
        // For 75 seconds the clock is set to about 74.983, and one frame of 1/60 second completes
        // it. The sum is a float, so tests compare the stored seconds with a small tolerance.
        hud.ui->time = seconds - 1.f / 60.f;
        world.frames(1);  // one frame of clock brings it to `seconds`
        manager->GameEnd();
    }
    // The cast holds only while the engine has its local services; a test that installs others
    // with setService must not use this.
    LocalGameServices& services() {
        return static_cast<LocalGameServices&>(GameServices::of(world.engine()));
    }
    Hud hud;
    GameManager* manager = nullptr;
};

// A level of its own for the table cases that each need a fresh store: timed play of the roof
// level with its two best-time keys, a bare HUD controller, and a run finished at any time.
struct FreshTimedLevel {
    test::World world;
    UIController* ui = nullptr;
    GameManager* manager = nullptr;

    PreferenceStore& prefs() { return world.engine().service<eng::Preferences>(); }
    // The defaults are written first, so the caller's function can still replace them. "ChRoof"
    // marks the free run as finished; without it the manager would ignore "single" and run free.
    explicit FreshTimedLevel(const std::function<void(PreferenceStore&)>& store = {}) {
        prefs().setString("Mode", "single");
        prefs().setInt("ChRoof", 1);
        if (store) store(prefs());
    }
    // Kept apart from the constructor so that a test can start a LogCapture in between and catch
    // what the manager reports while loading.
    void build(const std::function<void(GameManager&)>& configure = {}) {
        {
            Scene::Batch batch(world.scene());
            ui = &world.object("HUD").addComponent<UIController>();
            manager = &world.object("GameManager").addComponent<GameManager>();
            manager->levelName = "Roof";
            // A best time is split over two keys: this one holds the whole minutes, the next one
            // the seconds.
            manager->leveltime = "level1time";
            manager->leveltimes = "level1time_s";
            // Runs last, so a test can override anything set above, as the one that clears both
            // key names does.
            if (configure) configure(*manager);
        }
        world.frames(1);
    }
    // Starts the run and ends it with the clock standing at `seconds`.
    void finishAfter(float seconds) {
        manager->GameStart();
        // The clock is set after GameStart, so nothing done at the start can overwrite it, and no
        // frame runs before GameEnd. The time is therefore exact: 130 seconds become 2 minutes and
        // 10 seconds with no drift.
        ui->stop = true;
        ui->delStop = false;  // a delivery countdown stops with the clock
        ui->minutes = std::floor(seconds / 60.f);
        ui->seconds = std::fmod(seconds, 60.f);
        manager->GameEnd();
    }
};

// Until the free run of a level is finished, the level runs free whatever mode is stored, and
// "freerun" is written back. After that the stored mode decides, and a missing mode means timed
// play.
TEST_F(Manager, FirstVisitRunsFreeAndTheStoredModeDecidesAfterwards) {
    struct Case {
        const char* name;
        const char* mode;  // nullptr: absent
        bool freeRunFinished;
        bool freeRun;
        const char* storedAfter;
    } cases[] = {
        {"first visit in timed mode", "single", false, true, "freerun"},
        {"first visit, no mode stored", nullptr, false, true, "freerun"},
        {"free run finished, timed mode", "single", true, false, "single"},
        {"free run finished, no mode", nullptr, true, false, ""},
        {"free run finished, free-run mode", "freerun", true, true, "freerun"},
    };
    for (const Case& c : cases) {
        test::World w;
        if (c.mode) w.engine().service<eng::Preferences>().setString("Mode", c.mode);
        if (c.freeRunFinished) w.engine().service<eng::Preferences>().setInt("ChRoof", 1);
        UIController* ui = nullptr;
        Label* timer = nullptr;
        KillZone* zone = nullptr;
        GameManager* m = nullptr;
        {
            Scene::Batch batch(w.scene());
            auto& hudObject = w.object("HUD");
            ui = &hudObject.addComponent<UIController>();
            // The clock's label sits on its own child object, because the manager hides that
            // object in free run while the rest of the HUD stays.
            timer = &w.object("Clock", {}, &hudObject.transform()).addComponent<Label>();
            ui->timerText = timer;
            zone = &w.object("Zone").addComponent<KillZone>();
            m = &w.object("GameManager").addComponent<GameManager>();
            m->levelName = "Roof";
            m->killzone = {zone};
        }
        w.frames(1);
        EXPECT_EQ(m->freeRunMode, c.freeRun) << c.name;
        // The manager passes its choice on to each listed kill zone and to the HUD, so all three
        // have to agree.
        EXPECT_EQ(zone->isFreeRun, c.freeRun) << c.name;
        EXPECT_EQ(ui->freerun, c.freeRun) << c.name;
        EXPECT_EQ(timer->gameObject().activeSelf(), !c.freeRun) << c.name;
        EXPECT_EQ(w.engine().service<eng::Preferences>().getString("Mode"), c.storedAfter) << c.name;
    }
}

TEST_F(Manager, NetworkedPlayHandsTheLevelOverAtCreation) {
    prefs().setString("Mode", "network");
    GameObject* player = &world.object("Player");
    GameObject* playerUI = &world.object("PlayerUI");
    GameObject* triggers = &world.object("Triggers");
    // Starts switched off, so that finding it active later proves the manager turned it on.
    triggers->setActive(false);
    KillZone* zone = &world.object("Zone").addComponent<KillZone>();
    LogCapture log;
    GameManager& m = makeManager([&](GameManager& g) {
        g.player = player;
        g.playerUI = playerUI;
        g.triggers = triggers;
        g.killzone = {zone};
    });
    world.frames(1);
    EXPECT_EQ(GameManager::instance.get(), &m);
    // The manager remains the shared instance but is disabled before its start has run, so none of
    // the timed or free-run set-up takes place.
    EXPECT_FALSE(m.enabled());
    EXPECT_FALSE(m.started());
    EXPECT_FALSE(player->activeSelf());
    // The player is only deactivated and can be read through its pointer. Its UI is destroyed, so
    // it is looked up by path and the old pointer must not be used.
    EXPECT_EQ(world.scene().find("/PlayerUI"), nullptr);
    EXPECT_TRUE(triggers->activeSelf());
    EXPECT_TRUE(zone->isFreeRun);
    EXPECT_TRUE(log.contains("no NetworkGameManager"));
}

TEST_F(Manager, StarsAtAndJustPastEachLimit) {
    // The first limit is for three stars and the second for two. Both are inclusive: 1:30 still
    // earns three stars and 1:30.01 earns two.
    const StarLimits limits{{1, 30}, {3, 0}};
    struct Case {
        LevelTime run;
        int stars;
    } cases[] = {{{0, 59.5f}, 3}, {{1, 30}, 3},    {{1, 30.01f}, 2}, {{2, 59.99f}, 2},
                 {{3, 0}, 2},     {{3, 0.01f}, 1}, {{7, 0}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(rateStars(c.run, limits), c.stars) << c.run.minutes << ":" << c.run.seconds;
    // The delivery level rates the time left: two minutes or more left three stars, half a
    // minute or more two.
    const StarLimits left{{2, 0}, {0, 30}};
    // Here more is better, so the comparison turns round while the limits stay inclusive: 2:00
    // left gives three stars, 1:59.99 gives two, and 0:29.99 falls to one.
    const Case delivery[] = {{{2, 39}, 3}, {{2, 0}, 3},      {{1, 59.99f}, 2},
                             {{0, 30}, 2}, {{0, 29.99f}, 1}, {{0, 0}, 1}};
    for (const Case& c : delivery)
        EXPECT_EQ(rateTimeLeft(c.run, left), c.stars) << c.run.minutes << ":" << c.run.seconds << " left";
}

TEST_F(Manager, TimedFinishPausesRatesStoresAndOpensTheEndWindow) {
    timedPlay();
    setUpLevel();
    finishAt(75.f);  // 1:15
    EXPECT_TRUE(world.engine().time().paused());
    EXPECT_EQ(prefs().getInt("Roof"), 1);
    EXPECT_EQ(prefs().getFloat("level1time"), 1.f);
    EXPECT_NEAR(prefs().getFloat("level1time_s"), 15.f, 1e-3);
    // The rating is kept by the manager and also handed to the HUD; the two must match.
    EXPECT_EQ(manager->starNumber, 3);
    EXPECT_EQ(hud.ui->starsCount, 3);
    EXPECT_TRUE(hud.endWindow->activeSelf());
    EXPECT_FALSE(hud.controls->activeSelf());
}

// In timed play the smaller time wins, in delivery the larger time left. 105 seconds are 1:45 and
// lose to 1:30, while 59.5 win on minutes alone. In delivery 50 seconds left lose to 1:10, and 75
// seconds left, or 1:15, replace 0:40.
TEST_F(Manager, BestTimeIsKeptUnlessTheRunIsBetterOrEqual) {
    struct Case {
        const char* name;
        float best[2];  // minutes, seconds stored before
        float run;      // seconds
        bool delivery;
        float stored[2];
    } cases[] = {
        {"worse run", {1, 30}, 105.f, false, {1, 30}},
        {"fewer minutes", {1, 30}, 59.5f, false, {0, 59.5f}},
        {"equal", {1, 30}, 90.f, false, {1, 30}},
        {"delivery keeps the larger time left", {1, 10}, 50.f, true, {1, 10}},
        {"delivery takes more time left", {0, 40}, 75.f, true, {1, 15}},
    };
    for (const Case& c : cases) {
        FreshTimedLevel level([&](PreferenceStore& p) {
            p.setFloat("level1time", c.best[0]);
            p.setFloat("level1time_s", c.best[1]);
        });
        level.build([&](GameManager& m) {
            // The two lists pair up by index, giving 1:30, 3:00 and 1:30.
            m.levelMinute = {1, 3, 1};
            m.levelSecond = {30, 0, 30};
            m.delivery = c.delivery;
            m.time = 120;
        });
        // The stored best must be known as soon as the level has loaded, before any run, because
        // the finish compares against it.
        EXPECT_TRUE(level.manager->hasBestTime()) << c.name;
        EXPECT_EQ(level.manager->finalMinutes, c.best[0]) << c.name;
        level.finishAfter(c.run);
        EXPECT_EQ(level.prefs().getFloat("level1time"), c.stored[0]) << c.name;
        EXPECT_NEAR(level.prefs().getFloat("level1time_s"), c.stored[1], 1e-4) << c.name;
    }
}

// A best time counts only if both keys are present, hold numbers and are not negative. Otherwise a
// lone zero for the minutes could be read as 0:00, which no timed run could ever beat.
TEST_F(Manager, AHalfStoredOrBrokenBestTimeIsReplacedByTheNextFinish) {
    struct Case {
        const char* name;
        std::function<void(PreferenceStore&)> store;
    } cases[] = {
        {"minutes key only", [](PreferenceStore& p) { p.setFloat("level1time", 0); }},
        {"seconds key only", [](PreferenceStore& p) { p.setFloat("level1time_s", 0); }},
        {"minutes stored as text",
         [](PreferenceStore& p) {
             p.setString("level1time", "zero");
             p.setFloat("level1time_s", 10);
         }},
        {"negative seconds",
         [](PreferenceStore& p) {
             p.setFloat("level1time", 0);
             p.setFloat("level1time_s", -5);
         }},
    };
    for (const Case& c : cases) {
        FreshTimedLevel level(c.store);
        // Must exist before build(), since the broken pair is reported during loading.
        LogCapture log;
        level.build();
        EXPECT_FALSE(level.manager->hasBestTime()) << c.name;
        EXPECT_TRUE(log.contains("best time")) << c.name;
        // 130 seconds is a slow 2:10. It would lose to any of the stored fragments if one were
        // taken as a time, so finding it in the store shows that they were discarded.
        level.finishAfter(130.f);
        EXPECT_EQ(level.prefs().getFloat("level1time"), 2.f) << c.name;
        EXPECT_EQ(level.prefs().getFloat("level1time_s"), 10.f) << c.name;
    }
}

TEST_F(Manager, FreeRunFinishStoresOnlyItsFlagAndOpensTheFreeRunWindow) {
    prefs().setString("Mode", "single");  // first visit: runs free
    setUpLevel();
    // Stops here if the mode is wrong, because every check below presumes a free run.
    ASSERT_TRUE(manager->freeRunMode);
    manager->GameStart();
    manager->GameEnd();
    // The same flag is read when a level loads, to tell a first visit from a later one.
    EXPECT_EQ(prefs().getInt("ChRoof"), 1);
    EXPECT_FALSE(prefs().hasKey("Roof"));
    EXPECT_FALSE(prefs().hasKey("level1time"));
    EXPECT_TRUE(hud.endWindow->activeSelf());
    // The outer end window opens after either kind of run. Inside it the free-run part is shown
    // and the timed result stays hidden.
    EXPECT_FALSE(hud.levelEnd->activeSelf());
    EXPECT_TRUE(hud.freeRunEnd->activeSelf());
    EXPECT_TRUE(world.engine().time().paused());
}

TEST_F(Manager, TutorialAlwaysRatesThreeStarsAndStoresNoTime) {
    timedPlay();
    setUpLevel([](GameManager& m) { m.tutorial = true; });
    // 400 seconds are 6:40, which would earn a single star under limits such as 1:30 and 3:00, so
    // the three stars come from the tutorial setting.
    finishAt(400.f);
    EXPECT_EQ(hud.ui->starsCount, 3);
    EXPECT_EQ(prefs().getInt("Roof"), 1);
    EXPECT_FALSE(prefs().hasKey("level1time"));
}

// Missing best-time keys are a scene fault in a timed level; a tutorial has none by design.
TEST(ManagerSceneData, MissingBestTimeKeysAreReportedOnlyWhereBestTimesAreKept) {
    for (bool tutorial : {false, true}) {
        FreshTimedLevel level;
        LogCapture log;
        level.build([&](GameManager& m) {
            m.tutorial = tutorial;
            // The key names are cleared in both rounds, so the tutorial setting is the only
            // difference that can silence the report.
            m.leveltime.clear();
            m.leveltimes.clear();
        });
        EXPECT_EQ(log.contains("no best-time keys"), !tutorial) << (tutorial ? "tutorial" : "timed level");
    }
}

TEST_F(Manager, OneFinishARunAndNoneBeforeTheStart) {
    timedPlay();
    setUpLevel();
    LogCapture log;
    manager->GameEnd();  // walked into the finish during the countdown
    EXPECT_FALSE(prefs().hasKey("Roof"));
    EXPECT_FALSE(world.engine().time().paused());
    EXPECT_TRUE(log.contains("before the start"));
    // Opened after the early call, so it records only the real run. Two calls to GameEnd must then
    // leave a single line.
    TraceLog trace(world.engine(), {"level_finished"});
    finishAt(80.f);
    manager->GameEnd();  // a second finish volume in the same step
    EXPECT_EQ(trace.lines.size(), 1u);
}

TEST_F(Manager, ExtraStarStoresATimeWorthOneMoreStarButNeverAWorseOne) {
    struct Case {
        const char* name;
        float run;
        // Empty when no best time is stored before the level is built.
        std::optional<std::pair<float, float>> bestBefore;
        std::pair<float, float> storedAfter;
    } cases[] = {
        {"one star lifts to the two-star limit", 200.f, {}, {3, 0}},
        {"two stars lift to the stored three-star time", 120.f, {}, {1, 30}},
        {"a better time stored earlier stays", 200.f, std::pair{1.f, 10.f}, {1, 10}},
    };
    for (const Case& c : cases) {
        FreshTimedLevel level([&](PreferenceStore& p) {
            if (!c.bestBefore) return;
            p.setFloat("level1time", c.bestBefore->first);
            p.setFloat("level1time_s", c.bestBefore->second);
        });
        level.build([](GameManager& m) {
            m.levelMinute = {1, 3, 1};
            m.levelSecond = {30, 0, 30};
        });
        level.finishAfter(c.run);
        // Has to follow the finish, whose rating it raises by one. With no earlier best the finish
        // has just stored its own time, such as 3:20, and this call replaces it with the better
        // one.
        level.manager->GiveExtraStar();
        auto& p = level.prefs();
        EXPECT_EQ(p.getFloat("level1time"), c.storedAfter.first) << c.name;
        EXPECT_EQ(p.getFloat("level1time_s"), c.storedAfter.second) << c.name;
        const LevelTime stored{p.getFloat("level1time"), p.getFloat("level1time_s")};
        // Limits are inclusive, so a time stored exactly at 3:00 still rates two stars when it is
        // read back.
        EXPECT_GE(rateStars(stored, level.manager->starLimits()), 2) << c.name;
    }
}

TEST_F(Manager, FinishRewardCompletesWithThreeStars) {
    timedPlay();
    setUpLevel();
    // Called without GameStart: the reward completes the level by itself, where a plain GameEnd
    // before the start would be ignored.
    manager->GameEndReward();
    EXPECT_EQ(prefs().getInt("Roof"), 1);
    EXPECT_EQ(hud.ui->starsCount, 3);
    // The run counts as one second, stored as 0 minutes and 1 second.
    EXPECT_EQ(prefs().getFloat("level1time"), 0.f);
    EXPECT_EQ(prefs().getFloat("level1time_s"), 1.f);
    EXPECT_TRUE(hud.endWindow->activeSelf());
}

TEST_F(Manager, GameServicesHearNothingWhileSignedOut) {
    timedPlay();
    setUpLevel([](GameManager& m) {
        m.achievID = "level1_complete";
        m.leaderID = "level1_time";
    });
    finishAt(83.25f);
    // Signed out, both calls return without reaching the services, so the achievement list stays
    // empty and the leaderboard has no score.
    manager->GetAcvhiev();
    manager->SendResultToLeaderBoard();
    EXPECT_TRUE(services().achievements().empty());
    EXPECT_FALSE(services().bestScore("level1_time"));

    services().signIn();
    // Both reports are requested again after signing in; the test does not count on the earlier
    // calls being sent late.
    manager->GetAcvhiev();
    manager->SendResultToLeaderBoard();
    EXPECT_EQ(services().progress("level1_complete"), 100.0);
    // The run in milliseconds, cut toward zero.
    EXPECT_EQ(services().bestScore("level1_time"), std::int64_t(83250));
}

TEST_F(Manager, ASceneWithoutHudOrPlayerStillPlaysAndStoresNoTime) {
    timedPlay();
    LogCapture log;
    // A hugely negative position counts as never set. The manager reports it and falls back to the
    // origin.
    GameManager& m = makeManager([](GameManager& g) { g.spawnPosition = Vec3(-1e30f); });
    world.frames(1);
    EXPECT_TRUE(log.contains("no UIController"));
    EXPECT_TRUE(log.contains("no player set"));
    EXPECT_TRUE(log.contains("no spawnPosition"));
    EXPECT_EQ(m.spawnPosition, Vec3(0.f));
    m.GameStart();
    m.GameEnd();
    // The completed level is still recorded. With no HUD there is no clock to read, so no best
    // time is stored, and the game is not paused either.
    EXPECT_EQ(prefs().getInt("Roof"), 1);
    EXPECT_FALSE(prefs().hasKey("level1time"));
    EXPECT_FALSE(world.engine().time().paused());
}

}  // namespace
