#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/log.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/prefs/preferences.hpp"
#include "support/world.hpp"

using eng::PreferenceStore;

TEST(PreferenceStore, TypesDefaultsAndCase) {
    PreferenceStore s("");
    EXPECT_EQ(s.getInt("Skin"), 0);
    EXPECT_EQ(s.getFloat("sound"), 0.f);
    EXPECT_EQ(s.getString("Mode"), "");
    EXPECT_FALSE(s.hasKey("Skin"));
    s.setInt("Skin", 3);
    s.setFloat("sound", 0.25f);
    s.setString("Mode", "freerun");
    EXPECT_EQ(s.getInt("Skin"), 3);
    EXPECT_EQ(s.getFloat("sound"), 0.25f);
    EXPECT_EQ(s.getString("Mode"), "freerun");
    // Read with another type than it holds: the default.
    EXPECT_EQ(s.getFloat("Skin"), 0.f);
    EXPECT_EQ(s.getString("Skin"), "");
    EXPECT_EQ(s.getInt("Mode"), 0);
    // Keys are case-sensitive.
    EXPECT_FALSE(s.hasKey("mode"));
    // Writing another type replaces the value.
    s.setString("Skin", "x");
    EXPECT_EQ(s.getInt("Skin"), 0);
    s.deleteKey("Skin");
    EXPECT_FALSE(s.hasKey("Skin"));
}

TEST(PreferenceStore, WritesSurviveAReopen) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    {
        PreferenceStore s(path);
        s.setFloat("level1time_s", 35.5f);
        s.setString("Nickname", "Ann \"the runner\"; DROP TABLE prefs;--");
    }
    PreferenceStore s(path);
    EXPECT_EQ(s.getFloat("level1time_s"), 35.5f);
    EXPECT_EQ(s.getString("Nickname"), "Ann \"the runner\"; DROP TABLE prefs;--");
}

TEST(PreferenceStore, ACorruptFileIsMovedAsideAndAFreshStoreUsed) {
    test::TempDir dir;
    std::string path = dir.file("prefs.sqlite");
    dir.write("prefs.sqlite",
              std::string("this is not a database at all, it is garbage") + std::string(5000, 'x'));
    eng::LogCapture log;
    PreferenceStore s(path);
    EXPECT_TRUE(log.contains("moved aside"));
    EXPECT_FALSE(s.hasKey("Skin"));
    s.setInt("Skin", 2);
    EXPECT_EQ(s.getInt("Skin"), 2);
    EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
    PreferenceStore again(path);
    EXPECT_EQ(again.getInt("Skin"), 2);
}

TEST(Preferences, TheServiceOpensTheStoreInTheDataFolderAndTracesWrites) {
    test::TempDir dir;
    {
        eng::Engine engine(eng::EngineOptions{.dataDir = dir.path()});
        EXPECT_EQ(engine.findService<eng::Preferences>(), nullptr);  // opened on first use only
        ASSERT_TRUE(engine.trace().open(dir.file("trace.jsonl")));
        engine.service<eng::Preferences>().setInt("Skin", 4);
    }
    EXPECT_EQ(PreferenceStore(dir.file("prefs.sqlite")).getInt("Skin"), 4);
    std::ifstream trace(dir.file("trace.jsonl"));
    std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"pref_written\""), std::string::npos);
    EXPECT_NE(text.find("\"Skin\""), std::string::npos);
}
