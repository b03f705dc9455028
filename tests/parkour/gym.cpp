// The gym scenes load, and a scripted run at two of their stations does what it says.

#include <gtest/gtest.h>

#include "parkour_fixture.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/scene/scene_manager.hpp"

using namespace eng;
using namespace pktest;

namespace {

// Loads a scene by name, parses a JSON timeline of key, axis and look actions, hands them to the
// scripted input and finds the scene's parkour player. The tests then step the world and count
// activity starts and stops in the trace. A scene that does not load leaves parkour null, so each
// test asserts on it before using it.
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
    // Declared after run, so it is destroyed first and can still take its listener off the engine.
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
    EXPECT_EQ(log.count("+WallRun"), 2);
    // Started about 2.2 s in; the run lasts WallRunDuration.
    EXPECT_NEAR(endedAt, 2.25 + run.parkour->WallRunDuration, 0.1);
}

// Run is pressed twice while forward is held, for 0.15 s and then for 0.5 s. Only the short press
// may dash, so the count must be exactly one.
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

}  // namespace
