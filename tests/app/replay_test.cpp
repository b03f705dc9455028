// Replays of timed runs: a run of the rooftops level recorded and played again headless to the
// same finish frame and stored time, with either player; the files a replay check refuses;
// a replay whose input was changed diverges; and the best run kept only when it is beaten.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/replay_run.hpp"
#include "app/services.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene_manager.hpp"
#include "race/race_service.hpp"
#include "race_fixture.hpp"
#include "support/world.hpp"

using namespace eng;
using namespace racetest;

namespace {

class Replays : public ::testing::Test {
  protected:
    test::TempDir data;
};

TEST_F(Replays, ATimedRunPlaysBackToTheSameFinishWithEitherPlayer) {
    for (const bool basePlayer : {false, true}) {
        SCOPED_TRACE(basePlayer ? "keyboard player" : "touch player");
        Course course(basePlayer);
        const std::string folder = data.file(basePlayer ? "keyboard" : "touch");
        RecordedRun run(course.assets.path(), folder, "level1_timed.json");
        ASSERT_TRUE(run.race.finished());
        const race::Replay& recorded = *run.race.finished();
        EXPECT_EQ(recorded.variant, basePlayer ? "keyboard" : "touch");
        EXPECT_EQ(recorded.splits.size(), 2u);
        EXPECT_GT(recorded.track.size(), 100u);
        const std::string path = run.race.bestRunPath("level1", recorded.variant);
        ASSERT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(slurp(path), slurp(run.race.lastRunPath("level1", recorded.variant)));

        const app::ReplayCheck check = app::checkReplayFile(path, course.assets.path());
        std::cout << "recorded: frame " << recorded.finishFrame << ", "
                  << race::formatRunTime(recorded.totalSeconds()) << "\nplayed:   " << check.message << "\n";
        EXPECT_TRUE(check.same()) << check.message;
        EXPECT_EQ(check.finishFrame, recorded.finishFrame);
        EXPECT_EQ(check.minutes, recorded.minutes);
        EXPECT_EQ(check.seconds, recorded.seconds);
        // The file read back is the replay that was written, to the last bit of every number.
        const race::ReplayRead again = race::loadReplay(path);
        ASSERT_TRUE(again.replay) << again.error;
        EXPECT_EQ(again.replay->input.frames, recorded.input.frames);
        EXPECT_EQ(again.replay->track, recorded.track);
        EXPECT_EQ(again.replay->splits, recorded.splits);
    }
}

// The whole rooftops level, as its scripted route runs it.
TEST_F(Replays, TheRooftopsRoutePlaysBackToTheSameFinish) {
    RecordedRun run(PARKOUR_ASSETS_DIR, data.file("runs"), "level1_timed.json");
    ASSERT_TRUE(run.race.finished());
    EXPECT_EQ(run.race.finished()->splits.size(), 3u);
    const app::ReplayCheck check = app::checkReplayFile(run.race.bestRunPath("level1", "touch"));
    std::cout << "recorded: frame " << run.race.finished()->finishFrame << ", "
              << race::formatRunTime(run.race.finished()->totalSeconds()) << "\nplayed:   " << check.message
              << "\n";
    EXPECT_TRUE(check.same()) << check.message;
    EXPECT_EQ(check.finishFrame, run.race.finished()->finishFrame);
}

// Paused and resumed by taps on the on-screen buttons: the taps are in the replay, so it pauses
// where the run did and finishes in the same frame (about two seconds of frames later than a run
// never paused).
TEST_F(Replays, ARunPausedByTheOnScreenButtonPlaysBackTheSame) {
    Course course(false);
    // The level's route with a tap on the pause button, top left, at 6 s and on Resume two
    // seconds later (the Resume button's centre, the pause menu's top button, in 1280x720
    // reference coordinates); the route's later input waits for the pause.
    auto pausedForTwoSeconds = [](std::vector<ScriptedAction>& actions) {
        for (ScriptedAction& a : actions)
            if (a.time > 6.0) a.time += 2.0;
        actions.push_back({.time = 6.0, .kind = ScriptedAction::Kind::Tap, .vector = {76, 66}});
        actions.push_back({.time = 8.0, .kind = ScriptedAction::Kind::Tap, .vector = {640, 240}});
    };
    RecordedRun run(course.assets.path(), data.file("runs"), "level1_timed.json", /*play=*/false,
                    pausedForTwoSeconds);
    int pausedFrames = 0;
    for (int i = 0; i < 60 * 60 && !run.race.finished(); ++i) {
        run.world.frames(1);
        pausedFrames += run.world.engine().time().paused();
    }
    ASSERT_TRUE(run.race.finished());
    EXPECT_NEAR(pausedFrames, 2 * 60, 3);
    const app::ReplayCheck check =
        app::checkReplayFile(run.race.bestRunPath("level1", "touch"), course.assets.path());
    EXPECT_TRUE(check.same()) << check.message;
    EXPECT_EQ(check.finishFrame, run.race.finished()->finishFrame);
    // The taps are kept to the last bit.
    const race::ReplayRead again = race::loadReplay(run.race.bestRunPath("level1", "touch"));
    ASSERT_TRUE(again.replay) << again.error;
    EXPECT_EQ(again.replay->input.frames, run.race.finished()->input.frames);
}

TEST_F(Replays, RefusesFilesItCannotTrustOrPlayAndSaysWhy) {
    Course course(false);
    RecordedRun run(course.assets.path(), data.file("runs"), "level1_timed.json");
    ASSERT_TRUE(run.race.finished());
    const std::string good = slurp(run.race.bestRunPath("level1", "touch"));
    const std::size_t frames = good.find("\nframes ");
    ASSERT_NE(frames, std::string::npos);

    std::string edited = good;
    edited[frames + 40] = edited[frames + 40] == '1' ? '0' : '1';
    const std::string buildLine =
        good.substr(good.find("build "), good.find('\n', good.find("build ")) - good.find("build "));
    const std::string mapLine =
        good.substr(good.find("map "), good.find('\n', good.find("map ")) - good.find("map "));
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"not a replay", "hello\nworld\n", "cut short or not a replay"},
        {"cut short", good.substr(0, good.size() / 2), "cut short"},
        {"last byte gone", good.substr(0, good.size() - 1), "cut short"},
        {"damaged or edited", edited, "checksum does not match"},
        {"other build", reseal(replaceFirst(good, buildLine, "build 0123456789ab")),
         "recorded by build 0123456789ab"},
        {"changed map", reseal(replaceFirst(good, mapLine, "map level1 00000000deadbeef")),
         "has changed since"},
        {"missing map", reseal(replaceFirst(good, mapLine, "map level9 00000000deadbeef")),
         "map 'level9' is not in this game"},
        {"other player", reseal(replaceFirst(good, "variant touch", "variant robot")),
         "recorded with the robot player"},
        {"newer format", reseal(replaceFirst(good, "parkour-replay 1", "parkour-replay 2")),
         "replay format 2"},
        {"impossible finish", reseal(replaceFirst(good, "\nfinish ", "\nfinish 999999999 ")), "out of range"},
        {"unknown line", reseal(replaceFirst(good, "\nframes ", "\nlaunch rockets\nframes ")),
         "unknown item 'launch'"},
        {"impossible touch", reseal(replaceFirst(good, " p ", " t 0 0 0 0 0 9 p ")), "touch phase"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = data.file(std::string("bad-") + c.name + ".replay");
        data.write(std::string("bad-") + c.name + ".replay", c.text);
        const app::ReplayCheck check = app::checkReplayFile(path, course.assets.path());
        EXPECT_EQ(check.outcome, app::ReplayCheck::Outcome::Refused) << check.message;
        EXPECT_NE(check.message.find(path), std::string::npos) << check.message;
        EXPECT_NE(check.message.find(c.says), std::string::npos) << check.message;
    }
    // Too large to be a replay: not even read.
    const std::string huge = data.file("huge.replay");
    data.write("huge.replay", good);
    std::filesystem::resize_file(huge, race::Replay::kMaxFileBytes + 1);
    const app::ReplayCheck check = app::checkReplayFile(huge, course.assets.path());
    EXPECT_EQ(check.outcome, app::ReplayCheck::Outcome::Refused);
    EXPECT_NE(check.message.find("too large"), std::string::npos) << check.message;
}

TEST_F(Replays, ARunWhoseInputWasChangedDivergesAndSaysSo) {
    Course course(false);
    RecordedRun run(course.assets.path(), data.file("runs"), "level1_timed.json");
    ASSERT_TRUE(run.race.finished());
    const std::string good = slurp(run.race.bestRunPath("level1", "touch"));
    // The first jump of the run never happens: the player runs into the first gap.
    const std::string diverging = reseal(replaceFirst(good, " b Jump 11", ""));
    data.write("diverging.replay", diverging);
    const app::ReplayCheck check = app::checkReplayFile(data.file("diverging.replay"), course.assets.path());
    EXPECT_EQ(check.outcome, app::ReplayCheck::Outcome::Diverged) << check.message;
    EXPECT_NE(check.message.find("diverges"), std::string::npos) << check.message;
}

TEST_F(Replays, TheBestRunIsReplacedOnlyByABetterTime) {
    Course course(false);
    const std::string folder = data.file("runs");
    std::string best;
    {
        RecordedRun clean(course.assets.path(), folder, "level1_timed.json");
        ASSERT_TRUE(clean.race.finishedIsNewBest());
        best = slurp(clean.race.bestRunPath("level1", "touch"));
    }
    {
        // 25 seconds slower: kept as the last run, the best stays.
        RecordedRun slow(course.assets.path(), folder, "level1_kill_zone.json");
        ASSERT_TRUE(slow.race.finished());
        EXPECT_FALSE(slow.race.finishedIsNewBest());
        ASSERT_TRUE(slow.race.best());
        EXPECT_EQ(slurp(slow.race.bestRunPath("level1", "touch")), best);
        EXPECT_NE(slurp(slow.race.lastRunPath("level1", "touch")), best);
    }
    {
        // The same time again is not better either.
        RecordedRun same(course.assets.path(), folder, "level1_timed.json");
        EXPECT_FALSE(same.race.finishedIsNewBest());
    }
    {
        // A damaged best run is reported and replaced by the next finish.
        data.write("runs/best-level1-touch.replay", best.substr(0, 100));
        LogCapture log;
        RecordedRun after(course.assets.path(), folder, "level1_kill_zone.json");
        EXPECT_TRUE(log.contains("the next finish replaces this best run"));
        EXPECT_TRUE(after.race.finishedIsNewBest());
        EXPECT_EQ(slurp(after.race.bestRunPath("level1", "touch")),
                  slurp(after.race.lastRunPath("level1", "touch")));
    }
}

}  // namespace
