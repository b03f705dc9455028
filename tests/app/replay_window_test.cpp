// Watching a replay in the window (drawn offscreen when there is no display): the run plays
// from its file to the finish frame it was recorded with, and nothing is written to the
// player's own settings.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/windowed.hpp"
#include "race_fixture.hpp"

using namespace eng;
using namespace racetest;

namespace {

// Sets an environment variable for the scope and puts the old value back after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

TEST(ReplayWindow, PlaysTheRecordedRunToItsFinishFrame) {
    Course course(false);
    test::TempDir data;
    race::Replay recorded;
    std::string path;
    {
        RecordedRun run(course.assets.path(), data.file("runs"), "level1_timed.json");
        ASSERT_TRUE(run.race.finished());
        recorded = *run.race.finished();
        path = run.race.bestRunPath("level1", "touch");
    }
    const std::string store = data.file("player");
    std::filesystem::create_directories(store);
    ScopedEnv assets("PARKOUR_ASSETS", course.assets.path());
    ScopedEnv folder("PARKOUR_DATA_DIR", store);
    ScopedEnv size("PARKOUR_WINDOW", "256x144");
    app::Options o;
    o.replay = path;
    o.seconds = double(recorded.finishFrame + 10) / 60.0;  // just past the finish
    o.screenshot = data.file("last.png");
    o.trace = data.file("trace.jsonl");
    const int code = app::runWindowed(o);
    if (code == 5) GTEST_SKIP() << "no window and no offscreen GL on this machine";
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(o.screenshot));
    const std::string trace = slurp(o.trace);
    EXPECT_NE(trace.find("\"finish_frame\":" + std::to_string(recorded.finishFrame)), std::string::npos)
        << trace.substr(0, 2000);
    // The replay's settings stayed in memory: the player's store was not even created.
    EXPECT_TRUE(std::filesystem::is_empty(store));
}
