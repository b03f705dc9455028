// The ghost: the best run raced as a see-through body from "GO", where the recorded run was;
// switched off by its preference; and the track between its points.

#include <gtest/gtest.h>

#include "platform/render/skinned_mesh_renderer.hpp"
#include "race/ghost.hpp"
#include "race_fixture.hpp"

using namespace eng;
using namespace racetest;

TEST(GhostTrack, IsFollowedBetweenItsPointsAndHeldAtItsEnds) {
    const std::vector<race::TrackPoint> track = {
        {0.f, {0, 0, 0}, 350.f}, {1.f, {2, 0, 4}, 10.f}, {2.f, {2, 2, 4}, 90.f}};
    struct Case {
        float time;
        Vec3 position;
        float yaw;
    };
    for (const Case& c : std::vector<Case>{{-1.f, {0, 0, 0}, 350.f},
                                           {0.5f, {1, 0, 2}, 360.f},  // through north, not round
                                           {1.5f, {2, 1, 4}, 50.f},
                                           {9.f, {2, 2, 4}, 90.f}}) {
        const race::TrackPoint p = race::trackAt(track, c.time);
        EXPECT_NEAR(distance(p.position, c.position), 0.f, 1e-5f) << c.time;
        EXPECT_NEAR(p.yaw, c.yaw, 1e-4f) << c.time;
    }
    EXPECT_EQ(race::trackAt({}, 1.f).position, Vec3(0.f));
}

TEST(Ghost, StartsOnGoAndRunsWhereTheBestRunRan) {
    Course course(false);
    test::TempDir data;
    std::vector<race::TrackPoint> best;
    {
        RecordedRun first(course.assets.path(), data.path(), "level1_timed.json");
        ASSERT_TRUE(first.race.finished());
        EXPECT_EQ(first.race.ghost(), nullptr);  // nothing to race the first time
        best = first.race.finished()->track;
    }
    RecordedRun run(course.assets.path(), data.path(), "level1_kill_zone.json", /*play=*/false);
    // The countdown: no ghost yet.
    while (!run.race.running()) {
        EXPECT_EQ(run.world.scene().find("/Ghost"), nullptr);
        run.world.frames(1);
        ASSERT_LT(run.world.engine().time().time(), 5.0);
    }
    GameObject* ghost = run.race.ghost();
    ASSERT_NE(ghost, nullptr);
    // Frame by frame, on the recorded track: at every recorded point exactly.
    int onPoints = 0;
    for (int i = 0; i < 6 * 60; ++i) {
        run.world.frames(1);
        const float t = float(run.race.runTime());
        const Vec3 at = ghost->transform().position();
        EXPECT_NEAR(distance(at, race::trackAt(best, t).position), 0.f, 1e-4f) << t;
        for (const race::TrackPoint& p : best)
            if (std::abs(p.time - t) < 1e-6f) {
                EXPECT_NEAR(distance(at, p.position), 0.f, 1e-4f) << t;
                ++onPoints;
            }
    }
    EXPECT_GT(onPoints, 60);
    // See-through, also once the body has put on its skin.
    EXPECT_FALSE(ghost->getComponentsInChildren<SkinnedMeshRenderer>().empty());
    for (SkinnedMeshRenderer* r : ghost->getComponentsInChildren<SkinnedMeshRenderer>())
        for (const Material& m : r->materials()) {
            if (!m.drawsNothing) {
                EXPECT_EQ(m.color, race::GhostRunner::kGhostColor);
            }
        }
    // Ahead of the player who fell into the gap: the ghost is further along the course.
    run.world.seconds(4);
    const float player = run.world.scene().findWithTag("Player")->transform().position().z;
    EXPECT_GT(ghost->transform().position().z, player);
}

TEST(Ghost, StaysAwayWhenSwitchedOff) {
    Course course(false);
    test::TempDir data;
    { RecordedRun first(course.assets.path(), data.path(), "level1_timed.json"); }
    RecordedRun run(course.assets.path(), data.path(), "level1_timed.json", /*play=*/false);
    race::setGhostEnabled(run.world.engine(), false);
    run.world.seconds(5);
    ASSERT_TRUE(run.race.running());
    EXPECT_EQ(run.race.ghost(), nullptr);
    EXPECT_EQ(run.world.scene().find("/Ghost"), nullptr);
}
