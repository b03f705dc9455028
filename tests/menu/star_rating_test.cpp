#include "menu/star_rating.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/prefs/preference_store.hpp"

namespace {

prefkeys::StoredTime finished(float minutes, float seconds) {
    return {true, minutes, seconds};
}

}  // namespace

// Both sides of both limits of every level, as the limits read: "<=" keeps the limit itself,
// "<" does not. Level 12 rates the time left, so there more is better.
TEST(StarRating, BothSidesOfEveryLimit) {
    struct Case {
        int level;
        float minutes, seconds;
        int stars;
    };
    const Case cases[] = {
        {1, 1, 30, 3},     {1, 1, 30.5f, 2},  {1, 3, 0, 2},      {1, 3, 0.5f, 1},    //  <= 1:30, <= 3:00
        {2, 1, 59.5f, 3},  {2, 2, 0, 2},      {2, 2, 59.5f, 2},  {2, 3, 0, 1},       //  < 2:00, < 3:00
        {3, 1, 50, 3},     {3, 1, 50.5f, 2},  {3, 2, 40, 2},     {3, 2, 40.5f, 1},   //  <= 1:50, <= 2:40
        {4, 1, 40, 3},     {4, 1, 40.5f, 2},  {4, 1, 59.5f, 2},  {4, 2, 0, 1},       //  <= 1:40, < 2:00
        {5, 1, 20, 3},     {5, 1, 20.5f, 2},  {5, 1, 40, 2},     {5, 1, 40.5f, 1},   //  <= 1:20, <= 1:40
        {6, 3, 0, 3},      {6, 3, 0.5f, 2},   {6, 3, 40, 2},     {6, 3, 40.5f, 1},   //  <= 3:00, <= 3:40
        {7, 1, 59.5f, 3},  {7, 2, 0, 2},      {7, 2, 30, 2},     {7, 2, 30.5f, 1},   //  < 2:00, <= 2:30
        {8, 1, 45, 3},     {8, 1, 45.5f, 2},  {8, 2, 45, 2},     {8, 2, 45.5f, 1},   //  <= 1:45, <= 2:45
        {9, 1, 20, 3},     {9, 1, 20.5f, 2},  {9, 1, 59.5f, 2},  {9, 2, 0, 1},       //  <= 1:20, < 2:00
        {10, 0, 59.5f, 3}, {10, 1, 0, 2},     {10, 1, 35, 2},    {10, 1, 35.5f, 1},  //  < 1:00, <= 1:35
        {11, 0, 59.5f, 3}, {11, 1, 0, 2},     {11, 2, 59.5f, 2}, {11, 3, 0, 1},      //  < 1:00, < 3:00
        {12, 2, 0, 3},     {12, 1, 59.5f, 2}, {12, 0, 30, 2},    {12, 0, 29.5f, 1},  //  >= 2:00, >= 0:30 left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.minutes) + ":" +
                     std::to_string(c.seconds));
        EXPECT_EQ(menu::rateStars(c.level, finished(c.minutes, c.seconds)), c.stars);
    }
}

// The literal rules' gaps and reversals come out monotone.
TEST(StarRating, FasterNeverRatesLowerAndAFinishedLevelNeverShowsNone) {
    EXPECT_EQ(menu::rateStars(1, finished(2, 15)), 2);  // the literal rules showed no stars
    EXPECT_EQ(menu::rateStars(1, finished(2, 31)), 2);
    EXPECT_EQ(menu::rateStars(1, finished(1, 15)), 3);
    EXPECT_EQ(menu::rateStars(5, finished(1, 40.5f)), 1);  // between the old 40 and 41 s rules
    EXPECT_EQ(menu::rateStars(11, finished(3, 20)), 1);    // the old rules gave three
    EXPECT_EQ(menu::rateStars(11, finished(1, 20)), 2);
    for (int level = 1; level <= menu::kCampaignLevels; ++level) {
        int previous = 3;
        for (float t = 0.f; t <= 600.f; t += 0.5f) {
            const float left = level == 12 ? 600.f - t : t;  // level 12: less time left is worse
            const int stars =
                menu::rateStars(level, finished(std::floor(left / 60.f), std::fmod(left, 60.f)));
            ASSERT_GE(stars, 1) << "level " << level << " at " << left;
            ASSERT_LE(stars, previous) << "level " << level << " at " << left;
            previous = stars;
        }
    }
}

TEST(StarRating, UnfinishedLevelsShowNoStarsWhateverTheirTime) {
    EXPECT_EQ(menu::rateStars(3, {false, 2, 35}), 0);
    EXPECT_EQ(menu::rateStars(0, finished(1, 0)), 0);
    EXPECT_EQ(menu::rateStars(13, finished(1, 0)), 0);
}

TEST(StarRating, ProgressUnlocksOnTwoOrThreeStars) {
    eng::PreferenceStore prefs("");
    menu::Progress fresh = menu::readProgress(prefs);
    for (int s : fresh.stars)
        EXPECT_EQ(s, 0);
    for (bool o : fresh.open)
        EXPECT_FALSE(o);

    prefs.setInt("Roof", 1);
    prefs.setFloat("level1time", 2);
    prefs.setFloat("level1time_s", 31);  // two stars: level 2 opens
    prefs.setInt("Office", 1);
    prefs.setFloat("level2time", 3);
    prefs.setFloat("level2time_s", 10);  // one star: level 3 stays shut
    prefs.setInt("Intro", 1);
    const menu::Progress p = menu::readProgress(prefs);
    EXPECT_EQ(p.stars[0], 2);
    EXPECT_TRUE(p.open[0]);
    EXPECT_EQ(p.stars[1], 1);
    EXPECT_FALSE(p.open[1]);
    EXPECT_EQ(p.threeStarMaps[0], 3);
    EXPECT_EQ(p.threeStarMaps[1], 0);
}

// The finish reward stores 0:01: three stars on levels 1 to 11, one on the delivery level.
TEST(StarRating, TheFinishRewardsOneSecond) {
    for (int level = 1; level <= 11; ++level)
        EXPECT_EQ(menu::rateStars(level, finished(0, 1)), 3) << level;
    EXPECT_EQ(menu::rateStars(12, finished(0, 1)), 1);
}
