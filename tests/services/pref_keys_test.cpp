/*
 * Checks how typed preference keys guard the values in a store. Tests put raw values in under the
 * key's text name and read them through the typed key, or write through the key and look at the
 * raw store. Wherever a log line matters, the capture starts just before the step under test, so
 * that only the lines of that step are counted.
 */
#include "services/pref_keys.hpp"

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/prefs/preference_store.hpp"

using eng::LogCapture;
using eng::PreferenceStore;

TEST(PrefKeys, AbsentKeysReadTheirDefaults) {
    PreferenceStore prefs("");
    EXPECT_EQ(prefkeys::read(prefs, prefkeys::kSkin), 0);
    EXPECT_FLOAT_EQ(prefkeys::read(prefs, prefkeys::kSensitivity), 0.3f);
    EXPECT_EQ(prefkeys::read(prefs, prefkeys::kController), "Static");
    EXPECT_EQ(prefkeys::read(prefs, prefkeys::kMode), "");
    EXPECT_FALSE(prefkeys::has(prefs, prefkeys::kFirstStart));
}

// Each bad value: the game carries on with the default or the nearest valid value, and says
// so in one log line.
TEST(PrefKeys, BadStoredValuesFallBackWithOneLogLine) {
    struct Case {
        const char* what;
        void (*store)(PreferenceStore&);
        void (*check)(const PreferenceStore&);
    };
    // Numbers on a scale move to the nearest limit: sensitivity -3 reads as 0 and 9 as 3, and
    // jumpX 5000 as 1280. Skin 7 is not moved to a limit but reads as the default 0, as do values
    // of the wrong kind; unknown names read as their key's default. An int under a float key keeps
    // its value, yet is still logged.
    const Case cases[] = {
        {"skin 7", [](PreferenceStore& p) { p.setInt("Skin", 7); },
         [](const PreferenceStore& p) { EXPECT_EQ(prefkeys::read(p, prefkeys::kSkin), 0); }},
        {"skin as text", [](PreferenceStore& p) { p.setString("Skin", "two"); },
         [](const PreferenceStore& p) { EXPECT_EQ(prefkeys::read(p, prefkeys::kSkin), 0); }},
        {"sensitivity -3", [](PreferenceStore& p) { p.setFloat("Sensitivity", -3.f); },
         [](const PreferenceStore& p) { EXPECT_FLOAT_EQ(prefkeys::read(p, prefkeys::kSensitivity), 0.f); }},
        {"sensitivity 9", [](PreferenceStore& p) { p.setFloat("Sensitivity", 9.f); },
         [](const PreferenceStore& p) { EXPECT_FLOAT_EQ(prefkeys::read(p, prefkeys::kSensitivity), 3.f); }},
        {"unknown scheme", [](PreferenceStore& p) { p.setString("Controller", "Joystick9"); },
         [](const PreferenceStore& p) { EXPECT_EQ(prefkeys::read(p, prefkeys::kController), "Static"); }},
        {"unknown mode", [](PreferenceStore& p) { p.setString("Mode", "race"); },
         [](const PreferenceStore& p) { EXPECT_EQ(prefkeys::read(p, prefkeys::kMode), ""); }},
        {"jump button off screen", [](PreferenceStore& p) { p.setFloat("jumpX", 5000.f); },
         [](const PreferenceStore& p) { EXPECT_FLOAT_EQ(prefkeys::read(p, prefkeys::kJumpX), 1280.f); }},
        {"volume as int", [](PreferenceStore& p) { p.setInt("sound", 1); },
         [](const PreferenceStore& p) { EXPECT_FLOAT_EQ(prefkeys::read(p, prefkeys::kSound), 1.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreferenceStore prefs("");
        c.store(prefs);
        LogCapture log;
        // Each check reads its key exactly once, because one line is expected per case.
        c.check(prefs);
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST(PrefKeys, GoodValuesReadAsStoredWithoutLogging) {
    PreferenceStore prefs("");
    prefs.setInt("Skin", 3);
    prefs.setFloat("Sensitivity", 2.5f);
    prefs.setString("Controller", "Dynamic Joystick");
    LogCapture log;
    EXPECT_EQ(prefkeys::read(prefs, prefkeys::kSkin), 3);
    EXPECT_FLOAT_EQ(prefkeys::read(prefs, prefkeys::kSensitivity), 2.5f);
    EXPECT_EQ(prefkeys::read(prefs, prefkeys::kController), "Dynamic Joystick");
    EXPECT_TRUE(log.lines().empty());
}

TEST(PrefKeys, WritesStayInsideTheKeysRange) {
    PreferenceStore prefs("");
    // The limit applies before storing: 7 goes in as 3, as the raw read shows.
    prefkeys::write(prefs, prefkeys::kSensitivity, 7.f);
    EXPECT_FLOAT_EQ(prefs.getFloat("Sensitivity"), 3.f);
    LogCapture log;
    // An unknown name has no nearest valid value, so the write is refused and logged, and the key
    // stays absent.
    prefkeys::write(prefs, prefkeys::kController, "Sideways");
    EXPECT_FALSE(prefs.hasKey("Controller"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PrefKeys, LevelTimesOfTheWrongKindReadAsZero) {
    PreferenceStore prefs("");
    prefs.setInt("Roof", 1);
    prefs.setString("level1time", "fast");
    prefs.setFloat("level1time_s", 12.5f);
    // One level is read from three keys, and each is judged alone: the text under level1time gives
    // 0 minutes, while the finished mark and the 12.5 seconds are still read.
    const prefkeys::StoredTime t = prefkeys::readLevel(prefs, prefkeys::kCampaign[0]);
    EXPECT_TRUE(t.finished);
    EXPECT_FLOAT_EQ(t.minutes, 0.f);
    EXPECT_FLOAT_EQ(t.seconds, 12.5f);
}
