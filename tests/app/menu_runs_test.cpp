// Whole runs of the game from the main menu, headless, driven by the scripted taps and key
// pushes kept beside this file, each from a store of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/runner.hpp"
#include "platform/prefs/preference_store.hpp"
#include "support/world.hpp"

namespace {

// A file that cannot be opened gives an empty string, so a missing trace shows up as failed
// searches in the tests.
std::string slurpFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The game's data folder points at a temporary one while alive.
class OwnStore {
  public:
    // An unset variable leaves m_old empty, which tells the destructor to remove the variable
    // again instead of leaving it set to an empty path.
    OwnStore() {
        if (const char* old = std::getenv("PARKOUR_DATA_DIR")) m_old = old;
        setenv("PARKOUR_DATA_DIR", m_dir.path().c_str(), 1);
    }
    // This body runs before m_dir is destroyed, so the variable has stopped naming the temporary
    // folder by then.
    ~OwnStore() {
        if (m_old.empty())
            unsetenv("PARKOUR_DATA_DIR");
        else
            setenv("PARKOUR_DATA_DIR", m_old.c_str(), 1);
    }
    eng::PreferenceStore open() const { return eng::PreferenceStore(m_dir.file("prefs.sqlite")); }
    std::string file(const char* name) const { return m_dir.file(name); }

  private:
    test::TempDir m_dir;
    std::string m_old;
};

// The store must be alive during the call, since its constructor set the folder in the
// environment. A non-zero exit is recorded without stopping the test, so the trace is still
// returned for the searches.
std::string run(const OwnStore& store, const char* timeline, double seconds) {
    app::Options o;
    o.headless = true;
    o.seconds = seconds;
    o.input = std::string(PARKOUR_APP_RUNS) + "/" + timeline;
    o.trace = store.file("trace.jsonl");
    EXPECT_EQ(app::runHeadless(o), 0);
    return slurpFile(o.trace);
}

}  // namespace

// Nothing is written to the store beforehand. The searches match exact text, including field
// order, but do not check which event came first.
TEST(MenuRuns, AFreshStoreWalksLanguageAndComicsIntoTheIntroLevel) {
    OwnStore store;
    const std::string trace = run(store, "menu_first_start.json", 5);
    EXPECT_NE(trace.find(R"("event":"language","name":"English")"), std::string::npos);
    EXPECT_NE(trace.find(R"("event":"comic_page","page":6)"), std::string::npos);
    EXPECT_NE(trace.find(R"("key":"ShowComics","value":"1")"), std::string::npos);
    EXPECT_NE(trace.find(R"("event":"scene_loaded","name":"Intro","index":1)"), std::string::npos);
}

TEST(MenuRuns, FromTheMenuLevelOneStartsTimedOnceItsFreeRunIsDone) {
    OwnStore store;
    {
        // The inner block destroys this store before the game starts on the same folder. GDPR is
        // left out so that the notice still appears for the scripted tap.
        eng::PreferenceStore prefs = store.open();
        prefs.setInt("firstStart", 1);
        prefs.setInt("ShowComics", 1);
        prefs.setInt("ChRoof", 1);
    }
    const std::string trace = run(store, "menu_start_level1.json", 3);
    EXPECT_NE(trace.find(R"("key":"GDPR","value":"1")"), std::string::npos);  // the notice answered by a tap
    EXPECT_NE(trace.find(R"("event":"menu_load","index":5,"mode":"single")"), std::string::npos);
    EXPECT_NE(trace.find(R"("event":"level_start","level":"Roof","freerun":false)"), std::string::npos);
}

TEST(MenuRuns, TwoStarsOnLevelOneOpenBoxSix) {
    OwnStore store;
    {
        eng::PreferenceStore prefs = store.open();
        prefs.setInt("firstStart", 1);
        prefs.setInt("GDPR", 1);
        // Here GDPR is set as well, unlike in the test above, so the timeline goes without a tap
        // for it.
        prefs.setInt("Roof", 1);
        prefs.setFloat("level1time", 2);
        prefs.setFloat("level1time_s", 31);
    }
    const std::string trace = run(store, "menu_to_box6.json", 2);
    EXPECT_NE(trace.find(R"("event":"menu_start","box":0,"unlocked_boxes":"6")"), std::string::npos);
    EXPECT_NE(trace.find(R"("event":"menu_box","box":6)"), std::string::npos);
}
