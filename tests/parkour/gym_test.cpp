// The gym scenes load, and a scripted run at two of their stations does what it says.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "parkour_fixture.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/scene/scene_manager.hpp"

using namespace eng;
using namespace pktest;

namespace {

// Plays timed input in whole gym scenes and checks the moves that come out. GymRun loads the
// scene, schedules the timeline and finds the player, leaving parkour null when the scene does not
// load. Two tests carry their timeline inline and count activities; the table test goes through
// playRun, which reads a timeline file, turns trace lines into short tokens and returns them in
// order. The expected tokens are then matched as a subsequence, and the absent ones must not occur
// at all.
struct GymRun {
    test::World world;
    ac_FPParkour* parkour = nullptr;
    GymRun(const char* scene, std::string_view timeline) {
        if (!world.engine().scenes().loadNow(scene)) return;
        const InputTimeline t = parseInputTimeline(timeline, "test");
        EXPECT_TRUE(t.ok());
        script(world).schedule(t.actions);
        parkour = world.scene().findComponent<ac_FPParkour>();
    }
};

TEST(Gym, SideWallRunEndsByTimeAndPushesOff) {
    GymRun run("Gym", R"([ {"t": 1.3, "look": [9, 0]},
        {"t": 1.4, "axis": {"Vertical": 1}}, {"t": 1.4, "press": "Run"},
        {"t": 1.95, "axis": {"Horizontal": 0.5}},
        {"t": 2.0, "press": "Jump"}, {"t": 2.05, "release": "Jump"},
        {"t": 2.6, "axis": {"Horizontal": 0}} ])");
    ASSERT_NE(run.parkour, nullptr);
    EXPECT_NE(dynamic_cast<ac_FPParkourMobile*>(run.parkour), nullptr);  // the phone game's variant
    // Added once the scene has loaded, so it counts only what the trace reports from here on. It
    // is destroyed before run, while the engine still exists.
    ActivityLog log(run.world.engine());
    bool sawRightWall = false;
    double endedAt = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        run.world.frames(1);
        if (run.parkour->IsWallRunning() && run.parkour->IsWallOnRight()) sawRightWall = true;
        // The first stop is the start-up probe's.
        if (endedAt == 0 && log.count("-WallRun") > 1) endedAt = run.world.engine().time().time();
    }
    EXPECT_TRUE(sawRightWall);
    // One start is the start-up probe's, the other comes from the jump scripted at 2.0 s.
    EXPECT_EQ(log.count("+WallRun"), 2);
    // Started about 2.2 s in; the run lasts WallRunDuration.
    EXPECT_NEAR(endedAt, 2.25 + run.parkour->WallRunDuration, 0.1);
}

TEST(Gym, BaseVariantDashesOnATapOnly) {
    GymRun run("GymBase", R"([ {"t": 1.3, "axis": {"Vertical": 1}},
        {"t": 2.0, "press": "Run"}, {"t": 2.15, "release": "Run"},
        {"t": 3.0, "press": "Run"}, {"t": 3.5, "release": "Run"} ])");
    ASSERT_NE(run.parkour, nullptr);
    EXPECT_EQ(dynamic_cast<ac_FPParkourMobile*>(run.parkour), nullptr);
    ActivityLog log(run.world.engine());
    run.world.seconds(4);
    EXPECT_EQ(log.count("+Dash"), 1);
}

// What a run did, one token a move event: "+WallRun", "-Dash", "wallrun_start:right",
// "wallrun_end:time", "hanging"...
std::string field(const std::string& line, const std::string& key) {
    const std::string tag = "\"" + key + "\":\"";
    const auto at = line.find(tag);
    if (at == std::string::npos) return {};
    const auto from = at + tag.size();
    // With the line {"event":"parkour"} and the key event, the 9-character tag is found at 1, the
    // value starts at 10 and its closing quote is at 17, so 7 characters are returned. The tag
    // holds no space after the colon, so the trace must write its pairs without one.
    return line.substr(from, line.find('"', from) - from);
}

std::vector<std::string> playRun(const char* scene, const std::string& file, double seconds) {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "runs" / file);
    std::stringstream text;
    text << in.rdbuf();
    GymRun run(scene, text.str());
    std::vector<std::string> tokens;
    if (!run.parkour) return tokens;
    const int id = run.world.engine().trace().addListener([&](const std::string& line) {
        const std::string event = field(line, "event");
        if (event == "activity_start" || event == "activity_stop") {
            tokens.push_back((event == "activity_start" ? "+" : "-") + field(line, "name"));
        } else if (event == "parkour") {
            std::string t = field(line, "what");
            // The extras follow in this fixed order, each only if present: what "wallrun_end" with
            // reason "time" becomes "wallrun_end:time". The expected tokens in the table must be
            // spelled the same way.
            for (const char* extra : {"side", "reason"})
                if (auto v = field(line, extra); !v.empty()) t += ":" + v;
            tokens.push_back(t);
        }
    });
    run.world.seconds(seconds);
    // The listener writes to tokens by reference, and tokens is destroyed before run because it is
    // declared later. It has to be gone before the return, or an event sent while the world shuts
    // down would reach a dead vector.
    run.world.engine().trace().removeListener(id);
    return tokens;
}

// `expected` must appear in this order (other tokens may come between); `absent` never.
struct ScriptedRun {
    const char* scene;
    const char* file;
    double seconds;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
};

TEST(Gym, ScriptedRunsAtEveryStation) {
    const ScriptedRun runs[] = {
        {"Gym", "startup_block.json", 3, {"+WallRun", "-WallRun", "wallrun_blocked"}, {"wallrun_end:time"}},
        {"Gym", "side_wall_run.json", 6, {"wallrun_start:right", "wallrun_end:time"}, {}},
        {"Gym", "wall_ahead.json", 6, {"wallrun_start:ahead", "wallrun_end:time"}, {}},
        {"GymBase", "dash_tap_base.json", 5, {"+Run", "+Dash", "-Dash", "+Run", "-Run", "+Run", "+Dash"}, {}},
        {"Gym", "vault.json", 6, {"+LedgeGrab", "ledge_vault", "-LedgeGrab", "climb_end"}, {"hanging"}},
        {"Gym", "hang_climb.json", 6, {"ledge_hang", "hanging", "climb_end"}, {"ledge_drop"}},
        {"Gym", "hang_drop.json", 6, {"ledge_hang", "hanging", "-LedgeGrab", "ledge_drop"}, {"climb_end"}},
        {"Gym", "wall_hang.json", 8, {"+WallHang", "-WallRun", "losing_grip", "-WallHang"}, {}},
        {"GymBase",
         "wall_jump_base.json",
         9,
         {"walljump", "-WallJump", "walljump", "-WallJump"},
         {"doublejump"}},
        {"Gym",
         "touch_double_jump_dash_slide.json",
         8,
         {"doublejump", "dash", "slide_start", "slide_end"},
         {}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.file);
        const auto tokens = playRun(r.scene, r.file, r.seconds);
        std::string all;
        for (auto& t : tokens)
            all += t + " ";
        // This cursor only moves forward, which is what makes the order count: each search begins
        // where the last match ended.
        std::size_t at = 0;
        for (const auto& e : r.expected) {
            while (at < tokens.size() && tokens[at] != e)
                ++at;
            EXPECT_LT(at, tokens.size()) << "missing " << e << " in: " << all;
            // Steps past the match so that a repeated token needs a second occurrence: the three
            // "+Run" of the dash run must be three separate starts. After a miss the cursor stays
            // at the end, so the later tokens are reported missing too.
            if (at < tokens.size()) ++at;
        }
        for (const auto& a : r.absent)
            EXPECT_EQ(std::count(tokens.begin(), tokens.end(), a), 0) << a << " in: " << all;
    }
}

}  // namespace
