// The local game services: nothing is reported while signed out, progress never goes back,
// each board keeps its best score in its own order, and everything lives in the store.

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/services/local_game_services.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Casting to a reference makes a different implementation throw std::bad_cast instead of yielding
// a null pointer.
LocalGameServices& local(test::World& w) {
    return dynamic_cast<LocalGameServices&>(GameServices::of(w.engine()));
}

TEST(LocalGameServices, ReportsWhileSignedOutDoNothing) {
    test::World w;
    LocalGameServices& s = local(w);
    // Starts as true, so finding it false proves that the callback ran, with a refusal, before
    // reportProgress returned.
    bool answered = true;
    s.reportProgress("first", 100.0, [&](bool ok) { answered = ok; });
    EXPECT_FALSE(answered);
    s.reportScore(1200, "board");
    EXPECT_TRUE(s.achievements().empty());
    EXPECT_FALSE(s.bestScore("board"));
    EXPECT_FALSE(w.engine().service<eng::Preferences>().hasKey("services.score.board"));
}

TEST(LocalGameServices, ProgressOnlyGrowsAndSurvivesARestart) {
    test::TempDir data;
    {
        // The inner scope destroys the first world before the second one opens the same data
        // folder, which stands in for a restart.
        test::World w(EngineOptions{.dataDir = data.path()});
        LocalGameServices& s = local(w);
        bool ok = false;
        s.signIn([&](bool signedIn) { ok = signedIn; });
        EXPECT_TRUE(ok);
        s.reportProgress("bonus", 40.0);
        // A lower report after a higher one is ignored, so 40 remains. For level1, a report above
        // 100 followed by exactly 100 still leaves it unlocked.
        s.reportProgress("bonus", 25.0);
        s.reportProgress("level1", 250.0);
        s.reportProgress("level1", 100.0);
    }
    test::World again(EngineOptions{.dataDir = data.path()});
    LocalGameServices& s = local(again);
    // Nothing signs in on the second world, so this state can only come from the stored data.
    EXPECT_TRUE(s.signedIn());
    const auto list = s.achievements();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, "bonus");
    EXPECT_EQ(list[0].percent, 40.0);
    EXPECT_FALSE(list[0].unlocked());
    EXPECT_EQ(list[1].id, "level1");
    EXPECT_TRUE(list[1].unlocked());
}

TEST(LocalGameServices, BoardsKeepTheirBestScoreInTheirOrder) {
    test::World w;
    LocalGameServices& s = local(w);
    s.signIn();
    // No order is set for this board, so the smallest score wins by default: 75500 replaces 90000,
    // and 81000 does not replace it.
    for (std::int64_t score : {90000, 75500, 81000})
        s.reportScore(score, "times");
    EXPECT_EQ(s.bestScore("times"), std::int64_t(75500));
    s.setScoreOrder("left", ScoreOrder::LargerIsBetter);
    for (std::int64_t score : {30000, 45000, 12000})
        s.reportScore(score, "left");
    EXPECT_EQ(s.bestScore("left"), std::int64_t(45000));
    // Two to the power of 40 does not fit in 32 bits, so this fails if a score is narrowed on its
    // way to or from the store.
    s.reportScore(std::int64_t(1) << 40, "big");
    EXPECT_EQ(s.bestScore("big"), std::int64_t(1) << 40);
}

TEST(LocalGameServices, BadIdsAndBrokenStoredScoresAreRefusedWithALogLine) {
    test::World w;
    LocalGameServices& s = local(w);
    s.signIn();
    LogCapture log;
    bool ok = true;
    s.reportProgress("", 100.0, [&](bool r) { ok = r; });
    EXPECT_FALSE(ok);
    s.reportProgress("nan", std::nan(""));
    s.reportScore(5, std::string(200, 'x'));
    EXPECT_TRUE(s.achievements().empty());
    // One warning for each refused report: the empty id, the NaN percentage and the 200-character
    // board name.
    EXPECT_GE(log.count(LogLevel::Warning), 3);

    // Written straight to the store, past reportScore, to plant a value that starts with digits
    // but is not a number as a whole.
    w.engine().service<eng::Preferences>().setString("services.score.times", "12ab");
    EXPECT_FALSE(s.bestScore("times"));
    EXPECT_TRUE(log.contains("not a number"));
    // With no readable best score there is nothing to compare against, so the first valid report
    // is taken as the best.
    s.reportScore(99000, "times");
    EXPECT_EQ(s.bestScore("times"), std::int64_t(99000));
}

TEST(LocalGameServices, TheAchievementsScreenGoesToItsPresenter) {
    test::World w;
    LocalGameServices& s = local(w);
    s.signIn();
    s.reportProgress("bonus", 100.0);
    std::vector<AchievementProgress> shown;
    // Copies the list, so it can be checked after showAchievementsUI has returned.
    s.setPresenter([&](const std::vector<AchievementProgress>& list) { shown = list; });
    s.showAchievementsUI();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].id, "bonus");
}

}  // namespace
