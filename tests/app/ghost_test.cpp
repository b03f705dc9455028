// The ghost: the best run raced as a see-through body from "GO", where the recorded run was;
// switched off by its preference; and the track between its points.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/anim/animation_controller.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/body_animator.hpp"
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
    // At "GO" it stands where the player stands: not drawn, so it does not fill the view.
    run.world.frames(1);
    for (SkinnedMeshRenderer* r : ghost->getComponentsInChildren<SkinnedMeshRenderer>(true))
        EXPECT_FALSE(r->enabled());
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
    // Ahead of the player who fell into the gap: the ghost is further along the course.
    run.world.seconds(4);
    const float player = run.world.scene().findWithTag("Player")->transform().position().z;
    EXPECT_GT(ghost->transform().position().z, player);
    // See-through, also once the body has put on its skin; drawn fully once apart from the
    // player.
    const float apart = distance(ghost->transform().position(),
                                 run.world.scene().findWithTag("Player")->transform().position());
    ASSERT_GT(apart, race::GhostRunner::kClearBeyond);
    EXPECT_FALSE(ghost->getComponentsInChildren<SkinnedMeshRenderer>().empty());
    for (SkinnedMeshRenderer* r : ghost->getComponentsInChildren<SkinnedMeshRenderer>(true)) {
        EXPECT_TRUE(r->enabled());
        for (const Material& m : r->materials()) {
            if (!m.drawsNothing) {
                EXPECT_EQ(m.color, race::GhostRunner::kGhostColor);
            }
        }
    }
}

namespace {

// The animator of the body that is shown (the skin put on), and the state its base layer plays.
Animator* shownBody(GameObject& root) {
    for (Animator* a : root.getComponentsInChildren<Animator>())
        if (a->controller()) return a;
    return nullptr;
}
std::string playing(const Animator& a) {
    return std::string(a.controller()->currentState(0));
}

}  // namespace

TEST(Ghost, BodyPlaysTheMovesOfTheRecordedRun) {
    Course course(false);
    test::TempDir data;
    // The recorded run: what the player's body animator had at each moment, and the moves its
    // body played.
    std::map<float, race::MoveState> played;
    std::set<std::string> playerStates;
    std::vector<race::TrackPoint> best;
    {
        RecordedRun first(course.assets.path(), data.path(), "level1_timed.json", /*play=*/false);
        GameObject* player = first.world.scene().findWithTag("Player");
        ASSERT_NE(player, nullptr);
        for (int i = 0; i < 60 * 60 && !first.race.finished(); ++i) {
            first.world.frames(1);
            if (!first.race.running()) continue;
            const BodyAnimator* body = player->getComponentInChildren<BodyAnimator>();
            ASSERT_NE(body, nullptr);
            played[float(first.race.runTime())] = race::readMoveState(*body->animator());
            playerStates.insert(playing(*body->animator()));
        }
        ASSERT_TRUE(first.race.finished());
        best = first.race.finished()->track;
    }
    // Each track point holds the moves of its moment, and the run has more than standing still.
    int airborne = 0, fast = 0, checked = 0;
    for (const race::TrackPoint& p : best) {
        auto at = played.find(p.time);
        if (at == played.end()) continue;
        EXPECT_EQ(p.move, at->second) << p.time;
        ++checked;
        airborne += !p.move.has(race::MoveState::kGrounded);
        fast += p.move.speed() > 5.f;
    }
    EXPECT_GT(checked, int(best.size()) - 2);
    EXPECT_GT(airborne, 10);
    EXPECT_GT(fast, 100);

    // Raced: the ghost's body gets the recorded moves frame by frame and plays them.
    RecordedRun run(course.assets.path(), data.path(), "level1_timed.json", /*play=*/false);
    while (!run.race.running())
        run.world.frames(1);
    GameObject* ghost = run.race.ghost();
    ASSERT_NE(ghost, nullptr);
    // At "GO" it stands where the player stands: not drawn, so it does not fill the view.
    run.world.frames(1);
    for (SkinnedMeshRenderer* r : ghost->getComponentsInChildren<SkinnedMeshRenderer>(true))
        EXPECT_FALSE(r->enabled());
    EXPECT_EQ(ghost->getComponentInChildren<BodyAnimator>(true), nullptr);
    std::set<std::string> ghostStates;
    for (int i = 0; i < 60 * 60 && !run.race.finished(); ++i) {
        run.world.frames(1);
        Animator* body = shownBody(*ghost);
        ASSERT_NE(body, nullptr);
        const race::MoveState want = race::trackAt(best, float(run.race.runTime())).move;
        const race::MoveState got = race::readMoveState(*body);
        EXPECT_EQ(got.flags, want.flags) << run.race.runTime();
        EXPECT_NEAR(got.forward, want.forward, 1e-5f);
        EXPECT_NEAR(body->getFloat("Speed"), want.speed(), 1e-5f);
        EXPECT_EQ(body->getBool("IsGrounded"), want.has(race::MoveState::kGrounded));
        ghostStates.insert(playing(*body));
    }
    // The same moves as the player's body played (running, jumping, landing...), not a glide
    // in the rest pose.
    EXPECT_GT(ghostStates.size(), 2u);
    EXPECT_EQ(ghostStates, playerStates);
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
