// Split times against the best run: the notice at each checkpoint (its text, its colour, its two
// seconds on screen), and the end window's table.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services/localization.hpp"
#include "platform/ui/label.hpp"
#include "race/split_display.hpp"
#include "race_fixture.hpp"

using namespace eng;
using namespace racetest;

TEST(SplitDifference, IsShownInHundredthsGreenWhenAheadRedWhenBehind) {
    struct Case {
        float seconds;
        const char* text;
        bool behind;
    };
    for (const Case& c : std::vector<Case>{{-1.24f, "-1.24", false},
                                           {0.8f, "+0.80", true},
                                           {0.f, "-0.00", false},
                                           {0.004f, "-0.00", false},
                                           {0.006f, "+0.01", true},
                                           {-65.5f, "-65.50", false}}) {
        EXPECT_EQ(race::formatDifference(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(race::differenceColor(c.seconds), c.behind ? race::kBehindColor : race::kAheadColor)
            << c.seconds;
    }
}

namespace {

// What the HUD's split notice showed, frame by frame.
struct NoticeWatch {
    std::vector<std::pair<std::string, Color>> shown;  // one entry per frame it showed a text
    std::string table;

    void play(RecordedRun& run) {
        GameObject* notice = run.world.scene().find("/LevelUI/HUD/Split");
        ASSERT_NE(notice, nullptr);
        auto* label = notice->getComponent<Label>();
        for (int i = 0; i < 60 * 60 && !run.race.finished(); ++i) {
            run.world.frames(1);
            if (!label->text.empty()) shown.emplace_back(label->text, label->color);
        }
        run.world.frames(2);
        GameObject* splits = run.world.scene().find("/LevelUI/EndWindows/LevelEnd/Splits");
        ASSERT_NE(splits, nullptr);
        table = splits->getComponent<Label>()->text;
    }
};

}  // namespace

TEST(Splits, EachCheckpointShowsItsDifferenceToTheBestRunForTwoSeconds) {
    Course course(false);
    test::TempDir data;
    NoticeWatch first, slower;
    {
        RecordedRun run(course.assets.path(), data.path(), "level1_timed.json", /*play=*/false);
        run.world.engine().service<Localization>().setLanguage("Russian");
        first.play(run);
        ASSERT_TRUE(run.race.finishedIsNewBest());
    }
    // No best run yet: the split time itself, in white, for two seconds (the second checkpoint's
    // is cut short by the finish, just after it).
    ASSERT_FALSE(first.shown.empty());
    EXPECT_EQ(first.shown.front().first.find(':'), 1u) << first.shown.front().first;
    EXPECT_EQ(first.shown.front().second, Color(1.f));
    const auto firstSplitFrames = std::count(first.shown.begin(), first.shown.end(), first.shown.front());
    EXPECT_NEAR(double(firstSplitFrames), 2 * 60, 1);
    EXPECT_NE(first.table.find("1   0:0"), std::string::npos) << first.table;
    // In the player's language.
    EXPECT_NE(first.table.find("Финиш   0:"), std::string::npos) << first.table;
    EXPECT_NE(first.table.find("Лучший забег!"), std::string::npos) << first.table;

    {
        RecordedRun run(course.assets.path(), data.path(), "level1_kill_zone.json", /*play=*/false);
        slower.play(run);
        EXPECT_FALSE(run.race.finishedIsNewBest());
        ASSERT_EQ(run.race.splits().size(), 2u);
        ASSERT_TRUE(run.race.splits().back().difference);
        EXPECT_GT(*run.race.splits().back().difference, 25.f);  // the penalty and the way back
    }
    // Behind at the second checkpoint: "+NN.NN" in red.
    ASSERT_FALSE(slower.shown.empty());
    EXPECT_EQ(slower.shown.back().first[0], '+') << slower.shown.back().first;
    EXPECT_EQ(slower.shown.back().second, race::kBehindColor);
    EXPECT_NE(slower.table.find("[ff4d40]+"), std::string::npos) << slower.table;
    EXPECT_NE(slower.table.find("Finish   0:"), std::string::npos) << slower.table;
    EXPECT_EQ(slower.table.find("Best run!"), std::string::npos) << slower.table;
}
