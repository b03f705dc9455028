/*
 * Checks how Localization picks its language, looks up texts and tells its listeners about
 * changes. Most tests build a world, put a Localization with a small in-memory table into it
 * through install, and then read texts or switch language. The chosen language lives in
 * Preferences under "localization", so a test that needs a stored value writes it before
 * installing the service. The later tests cover mapping locale names to table languages, reading
 * the environment, and the contents of the real localization.csv.
 */
#include "platform/services/localization.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/services/csv.hpp"
#include "support/world.hpp"

namespace {

using eng::Localization;

// The empty cells are deliberate: play_btn has no Korean text, and the last two rows have only
// English. The doubled backslash puts a backslash and an n into the table rather than a line
// break, which the service has to convert.
const char* kTable =
    "KEY,English,Russian,French,Korean\n"
    "play_btn,Play,Играть,Jouer,\n"
    "back_btn,Back,Назад,Retour,뒤로\n"
    "only_english,Only English,,,\n"
    "two_lines,First\\nSecond,,,\n";

// Turns off reading the table file, so texts come only from the given string, and passes the
// device language in, so the result does not depend on the machine. The language is settled by the
// time this returns; anything it should find in Preferences must be stored before the call.
Localization& install(test::World& world, std::string system, std::string table = kTable) {
    Localization::Setup setup;
    setup.readTableFile = false;
    setup.table = std::move(table);
    setup.systemLanguage = std::move(system);
    return world.engine().setService(std::make_unique<Localization>(world.engine(), std::move(setup)));
}

TEST(Localization, FirstStartTakesTheDeviceLanguageAndStoresItAtOnce) {
    test::World world;
    auto& loc = install(world, "Russian");
    EXPECT_EQ(loc.language(), "Russian");
    EXPECT_EQ(world.engine().service<eng::Preferences>().getString("localization"), "Russian");
    EXPECT_EQ(loc.text("play_btn"), "Играть");
}

TEST(Localization, DeviceLanguageWithoutTextsStartsInEnglish) {
    test::World world;
    // The table has no Japanese column. The service falls back to English but still reports the
    // language that was asked for.
    auto& loc = install(world, "Japanese");
    EXPECT_EQ(loc.language(), "English");
    EXPECT_EQ(loc.requestedLanguage(), "Japanese");
    EXPECT_EQ(loc.text("play_btn"), "Play");
}

TEST(Localization, AColumnWithNoTextsCountsAsMissing) {
    test::World world;
    // The German column exists, but its only cell is empty, so it is treated like a language that
    // is not in the table.
    auto& loc = install(world, "German", "KEY,English,German\nplay_btn,Play,\n");
    EXPECT_FALSE(loc.hasTexts("German"));
    EXPECT_EQ(loc.language(), "English");
}

TEST(Localization, StoredLanguageWinsOverTheDeviceAndIsNotRewritten) {
    test::World world;
    world.engine().service<eng::Preferences>().setString("localization", "French");
    int writes = 0;
    // Attached after the setup's own write, so the count covers only what installing the service
    // stores.
    world.engine().service<eng::Preferences>().setWriteListener(
        [&](std::string_view, std::string_view) { ++writes; });
    auto& loc = install(world, "Russian");
    EXPECT_EQ(loc.language(), "French");
    EXPECT_EQ(loc.text("back_btn"), "Retour");
    EXPECT_EQ(writes, 0);
}

TEST(Localization, AStoredValueOfTheWrongTypeIsReplacedByTheDeviceLanguage) {
    test::World world;
    // An integer where a string is expected. The device language must replace it in the store too,
    // not just in memory.
    world.engine().service<eng::Preferences>().setInt("localization", 3);
    eng::LogCapture log;
    auto& loc = install(world, "Russian");
    EXPECT_EQ(loc.language(), "Russian");
    EXPECT_EQ(world.engine().service<eng::Preferences>().getString("localization"), "Russian");
    EXPECT_TRUE(log.contains("stored language"));
}

TEST(Localization, APickSurvivesARestart) {
    test::TempDir dir;
    {
        eng::Engine engine(eng::EngineOptions{.dataDir = dir.path()});
        Localization::Setup setup{.readTableFile = false, .table = kTable, .systemLanguage = "English"};
        auto& loc = engine.setService(std::make_unique<Localization>(engine, setup));
        loc.setLanguage("French");
    }
    eng::Engine engine(eng::EngineOptions{.dataDir = dir.path()});
    // The device language differs from both the first run's and the pick, so French can only come
    // from the stored value.
    Localization::Setup setup{.readTableFile = false, .table = kTable, .systemLanguage = "Russian"};
    auto& loc = engine.setService(std::make_unique<Localization>(engine, setup));
    EXPECT_EQ(loc.language(), "French");
    EXPECT_EQ(loc.text("play_btn"), "Jouer");
}

TEST(Localization, SettingALanguageStoresTheLastPickAndNotifiesEveryTime) {
    test::World world;
    auto& loc = install(world, "English");
    std::vector<std::string> seen;
    // Reads a text instead of counting calls, which also proves that the new language is in effect
    // before listeners run.
    loc.addListener([&] { seen.push_back(loc.text("play_btn")); });
    loc.setLanguage("Russian");
    loc.setLanguage("Russian");
    loc.setLanguage("French");
    EXPECT_EQ(seen, (std::vector<std::string>{"Играть", "Играть", "Jouer"}));
    EXPECT_EQ(world.engine().service<eng::Preferences>().getString("localization"), "French");
}

TEST(Localization, ListenersCanRemoveThemselvesWhileNotified) {
    test::World world;
    auto& loc = install(world, "English");
    int first = 0, second = 0;
    int id = 0;
    // The id is known only after addListener returns, so the lambda captures the variable by
    // reference and reads it when it is notified.
    id = loc.addListener([&] {
        ++first;
        loc.removeListener(id);
    });
    loc.addListener([&] { ++second; });
    loc.setLanguage("Russian");
    loc.setLanguage("French");
    EXPECT_EQ(first, 1);
    // The second listener must be called in both rounds, including the one in which the first
    // removes itself during the notification.
    EXPECT_EQ(second, 2);
    EXPECT_EQ(loc.listenerCount(), 1u);
}

TEST(Localization, EmptyCellsFallBackToEnglish) {
    test::World world;
    auto& loc = install(world, "Korean");
    EXPECT_EQ(loc.text("back_btn"), "뒤로");
    // The fallback works per text: the language stays Korean, and only keys with an empty Korean
    // cell show English.
    EXPECT_EQ(loc.text("play_btn"), "Play");
    EXPECT_EQ(loc.text("only_english"), "Only English");
}

TEST(Localization, TextInANamedLanguage) {
    test::World world;
    auto& loc = install(world, "English");
    EXPECT_EQ(loc.text("back_btn", "Russian"), "Назад");
    // A language that is not in the table gives the English text, not the key.
    EXPECT_EQ(loc.text("back_btn", "Klingon"), "Back");
    EXPECT_EQ(loc.language(), "English");
}

TEST(Localization, EscapedLineBreaksBecomeRealOnes) {
    test::World world;
    auto& loc = install(world, "English");
    EXPECT_EQ(loc.text("two_lines"), "First\nSecond");
}

TEST(Localization, MissingKeyShowsTheKeyAndIsLoggedOnce) {
    test::World world;
    auto& loc = install(world, "English");
    eng::LogCapture log;
    EXPECT_EQ(loc.text("no_such_key"), "no_such_key");
    EXPECT_EQ(loc.text("no_such_key"), "no_such_key");
    // Asking in another language must not log again: three lookups of the same key leave one line.
    EXPECT_EQ(loc.text("no_such_key", "Russian"), "no_such_key");
    int mentions = 0;
    for (auto& line : log.lines())
        if (line.message.find("no_such_key") != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1);
}

TEST(Localization, BrokenOrMissingTablesAreLoggedAndShowKeys) {
    test::World world;
    eng::LogCapture log;
    // The quote opened before Play never closes, so it swallows the back_btn row as well.
    auto& loc = install(world, "English", "KEY,English\nplay_btn,\"Play\nback_btn,Back\n");
    EXPECT_GE(log.count(eng::LogLevel::Error), 1);
    EXPECT_FALSE(loc.loadTableFile("/nonexistent/localization.csv"));
    // After the broken table and the failed file load there are no keys at all, so a lookup
    // returns the key itself.
    EXPECT_EQ(loc.keyCount(), 0u);
    EXPECT_EQ(loc.text("play_btn"), "play_btn");
    EXPECT_EQ(loc.language(), "English");
}

TEST(Localization, ReloadingTheTableKeepsTheLanguageAndNotifies) {
    test::World world;
    auto& loc = install(world, "Russian");
    int calls = 0;
    loc.addListener([&] { ++calls; });
    // Replaces the table while Russian is in use: one notification, and the next lookup already
    // gives the new Russian text.
    loc.loadTable("KEY,English,Russian\nplay_btn,Start,Старт\n", "test");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(loc.text("play_btn"), "Старт");
}

struct LocaleCase {
    const char* locale;
    const char* language;
};

class LocaleNames : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleNames, MapToTableLanguages) {
    EXPECT_EQ(Localization::languageFromLocale(GetParam().locale), GetParam().language);
}

// The region matters for Chinese, where CN and TW give different languages, while fr_CA is simply
// French. Encoding suffixes are ignored, and a dash separates as well as an underscore. A language
// without a known name comes back as its bare code, as with "sr", while "C", "POSIX" and an empty
// locale mean English.
INSTANTIATE_TEST_SUITE_P(Cases, LocaleNames,
                         testing::Values(LocaleCase{"ru_RU.UTF-8", "Russian"}, LocaleCase{"en_US", "English"},
                                         LocaleCase{"zh_CN.UTF-8", "ChineseSimplified"},
                                         LocaleCase{"zh_TW", "ChineseTraditional"},
                                         LocaleCase{"de", "German"}, LocaleCase{"ko_KR.UTF-8", "Korean"},
                                         LocaleCase{"fr_CA", "French"}, LocaleCase{"pl_PL", "Polish"},
                                         LocaleCase{"es-419", "Spanish"},
                                         LocaleCase{"pt_BR.utf8", "Portuguese"}, LocaleCase{"C", "English"},
                                         LocaleCase{"POSIX", "English"}, LocaleCase{"ja_JP", "Japanese"},
                                         LocaleCase{"sr@latin", "sr"}, LocaleCase{"", "English"}),
                         [](const auto& info) {
                             // Test names must be unique and may hold only letters, digits and
                             // underscores. The index keeps them unique and the loop replaces
                             // other characters: "ru_RU.UTF-8" becomes "l0_ru_RU_UTF_8", and the
                             // empty locale becomes "l14_".
                             std::string name = std::string("l") + std::to_string(info.index) + "_";
                             for (char c : std::string(info.param.locale))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(Localization, SystemLanguageReadsTheEnvironmentInOrder) {
    // The flag is kept apart from the value because an unset variable and one set to an empty
    // string must be restored differently.
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    };
    std::vector<Saved> saved;
    for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* old = std::getenv(v);
        // Copies the text, since the pointer from getenv may stop being valid once the environment
        // is changed.
        saved.push_back({v, old ? old : "", old != nullptr});
        unsetenv(v);
    }
    EXPECT_EQ(Localization::systemLanguage(), "English");
    // Each step leaves the earlier variables set, so every new result shows that its variable
    // outranks them: LC_ALL over LANG, then LANGUAGE over both. LANGUAGE may hold a list, and its
    // first entry counts.
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Localization::systemLanguage(), "German");
    setenv("LC_ALL", "fr_FR.UTF-8", 1);
    EXPECT_EQ(Localization::systemLanguage(), "French");
    setenv("LANGUAGE", "ru:en", 1);
    EXPECT_EQ(Localization::systemLanguage(), "Russian");
    // The checks above are EXPECTs, which do not end the test, so the environment is restored even
    // when one of them fails.
    for (auto& s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
}

// The shipped table: one column per language of the options screen, English and Russian
// complete, every key once.
TEST(LocalizationAsset, HasEveryLanguageAndCompleteEnglishAndRussian) {
    test::World world;
    std::ifstream in(world.engine().assetPath("localization.csv"), std::ios::binary);
    ASSERT_TRUE(in) << world.engine().assetPath("localization.csv");
    std::stringstream text;
    text << in.rdbuf();
    auto csv = eng::parseCsv(text.str());
    ASSERT_EQ(csv.error, "");
    ASSERT_GT(csv.rows.size(), 10u);
    const std::vector<std::string> languages{"English", "Russian", "ChineseSimplified", "German",    "Korean",
                                             "French",  "Polish",  "Spanish",           "Portuguese"};
    // Skips the key column. The order is compared too, because the loop below takes column 1 as
    // English and column 2 as Russian.
    std::vector<std::string> header(csv.rows[0].begin() + 1, csv.rows[0].end());
    EXPECT_EQ(header, languages);
    std::set<std::string> keys;
    for (std::size_t r = 1; r < csv.rows.size(); ++r) {
        const auto& row = csv.rows[r];
        // Nine languages and the key make ten cells. Ending the test on a short row keeps the
        // indexing below within bounds.
        ASSERT_EQ(row.size(), languages.size() + 1) << "row " << r;
        EXPECT_TRUE(keys.insert(row[0]).second) << "duplicate key " << row[0];
        EXPECT_FALSE(row[1].empty()) << row[0] << " has no English text";
        EXPECT_FALSE(row[2].empty()) << row[0] << " has no Russian text";
    }
    for (const char* key : {"loadingtext", "createGame_btn", "choose_btn", "chosen_btn"})
        EXPECT_TRUE(keys.count(key)) << key;

    // The world's own service rather than one from install, so this checks the engine's normal
    // loading of the table.
    auto& loc = world.engine().service<Localization>();
    loc.setLanguage("ChineseSimplified");
    EXPECT_EQ(loc.language(), "ChineseSimplified");
    // A missing key would come back as itself, so a different text shows that the key was found.
    EXPECT_NE(loc.text("loadingtext"), "loadingtext");
}

}  // namespace
