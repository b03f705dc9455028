/*
 * Covers number patterns, composite texts and the clock that turns frame times into fixed steps.
 * The two formatters round differently: a pattern takes 2.5 up to 3, while roundedText takes
 * halves to the even digit.
 */
#include <gtest/gtest.h>

#include "platform/core/format.hpp"
#include "platform/core/time.hpp"

using namespace eng;

TEST(Format, NumberPatterns) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // Zeros before the point set a minimum width, so 1234 under "00" stays whole. The sign is not
    // counted: -4.6 rounds to -5 and prints as -05.
    const Case cases[] = {
        {59.6, "00", "60"}, {5, "00", "05"}, {7, "000", "007"}, {123.4, "000", "123"},   {1234, "00", "1234"},
        {0.4, "0", "0"},    {2.5, "0", "3"}, {0, "00", "00"},   {3.14159, "0.0", "3.1"}, {-4.6, "00", "-05"},
    };
    for (auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

TEST(Format, CompositeTexts) {
    EXPECT_EQ(formatText("{0:00} : {1:00} : {2:000}", {1.0, 5.25, 7.0}), "01 : 05 : 007");
    EXPECT_EQ(formatText("{0:0}:{1:00}", {0.0, 0.0}), "0:00");
    // Fields are rounded separately with no carry, so 59.6 shows as 60 and the minutes stay at 02.
    EXPECT_EQ(formatText("{0:00} : {1:00} ", {2.0, 59.6}), "02 : 60 ");
    EXPECT_EQ(formatText("{0} joined {{room}}", {std::string("Ann")}), "Ann joined {room}");
    EXPECT_EQ(formatText("{0}", {1.2}), "1.2");
    EXPECT_EQ(formatText("{3}", {1.0}), "");
}

TEST(Format, RoundedTextRoundsHalfToEven) {
    EXPECT_EQ(roundedText(2.25f, 1), "2.2");
    EXPECT_EQ(roundedText(1.25f, 1), "1.2");
    EXPECT_EQ(roundedText(1.25f, 2), "1.25");
    EXPECT_EQ(roundedText(0.3f, 2), "0.3");
    EXPECT_EQ(roundedText(3.f, 1), "3");
}

TEST(Time, FixedStepsFollowScaledTimeAndPauseRemembersTheScale) {
    Time t;
    EXPECT_EQ(t.beginFrame(0.02), 1);
    EXPECT_EQ(t.beginFrame(0.1), 5);
    t.setTimeScale(0.5f);
    // 0.04 s at half scale is 0.02 s, one step.
    EXPECT_EQ(t.beginFrame(0.04), 1);
    t.setPaused(true);
    EXPECT_EQ(t.timeScale(), 0.f);
    double before = t.time();
    EXPECT_EQ(t.beginFrame(1.0 / 3.0), 0);
    EXPECT_EQ(t.time(), before);
    EXPECT_GT(t.unscaledTime(), before);
    t.setPaused(false);
    EXPECT_EQ(t.timeScale(), 0.5f);
    // A third of a second at the restored scale of 0.5 is about 0.167 s, which holds 8 whole steps
    // of 0.02 s.
    EXPECT_EQ(t.beginFrame(10.0), 8);  // a long hitch counts as a third of a second
}
