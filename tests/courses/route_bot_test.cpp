// The route bot on small courses: it follows the route through the input service on both
// player variants, makes the moves it is asked for, and when a course cannot be finished says
// at which route point it stopped.

#include <gtest/gtest.h>

#include "course_fixture.hpp"
#include "courses/map_loader.hpp"
#include "courses/route_bot.hpp"
#include "platform/core/json_value.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_file.hpp"
#include "support/world.hpp"

using namespace courses;
using namespace coursetest;

namespace {

struct BotRun {
    test::World world;
    RouteBot* bot = nullptr;

    BotRun(const std::string& pieces, PlayerVariant player) {
        CourseBuild b = build(pieces);
        if (!b.ok()) return;
        int players = 0;
        for (eng::JsonValue& o : *b.scene["objects"].mutableItems())
            if (o["name"].asString() == "Player") {
                o["prefab"] = player == PlayerVariant::Touch ? "ParkourPlayer" : "ParkourPlayerBase";
                ++players;
            }
        EXPECT_EQ(players, 1);
        auto data = eng::parseSceneText(eng::writeJson(b.scene), "small.json", &world.engine().scenes());
        if (!data || !world.engine().scenes().loadNow("Small", *data)) return;
        bot = RouteBot::attach(world.engine());
    }
    // Plays until the bot is done (or `limit` seconds).
    void play(double limit = 60) {
        for (int i = 0; i < int(limit * 60) && bot && !bot->done(); ++i)
            world.frames(1);
    }
};

// A roof, a gap, a ledge to climb, a low wall to vault, then the finish: 40 m of track.
const char* kShort = R"({"piece": "roof", "size": [6, 14]}, {"piece": "gap", "length": 3},
    {"piece": "roof", "size": [6, 8]}, {"piece": "ledge", "height": 2.4, "length": 4},
    {"piece": "roof", "size": [6, 4]}, {"piece": "vault"}, {"piece": "roof", "size": [6, 4]}, {"piece": "finish"},
    {"piece": "roof", "size": [6, 6]})";

}  // namespace

TEST(RouteBot, FinishesASmallCourseMakingEachMoveOnBothPlayers) {
    for (PlayerVariant player : {PlayerVariant::Touch, PlayerVariant::Keyboard}) {
        SCOPED_TRACE(player == PlayerVariant::Touch ? "touch" : "keyboard");
        BotRun run(kShort, player);
        ASSERT_NE(run.bot, nullptr);
        EXPECT_EQ(run.bot->keyboardController(), player == PlayerVariant::Keyboard);
        run.play();
        ASSERT_EQ(run.bot->outcome(), RouteBot::Outcome::Finished)
            << run.bot->stoppedPoint() << ": " << run.bot->why();
        EXPECT_EQ(run.bot->movesMade(), (std::vector<Move>{Move::Jump, Move::Climb, Move::Vault}));
        EXPECT_TRUE(run.bot->movesMissed().empty());
        // 39 m from the spawn to the finish at the run's 12.4 m/s is 3.1 s; the climb and the
        // vault take about a second and a half more between them.
        EXPECT_GT(run.bot->runTime(), 3.5);
        EXPECT_LT(run.bot->runTime(), 7.0);
    }
}

TEST(RouteBot, SaysAtWhichRoutePointACourseCannotBeFinished) {
    // A gap no jump clears, not even by catching the far ledge: the bot falls after taking off.
    BotRun run(
        R"({"piece": "roof", "size": [6, 14]}, {"piece": "gap", "length": 14}, {"piece": "roof", "size": [6, 8]},
        {"piece": "finish"})",
        PlayerVariant::Touch);
    ASSERT_NE(run.bot, nullptr);
    run.play();
    EXPECT_EQ(run.bot->outcome(), RouteBot::Outcome::Stopped);
    // Off the course, or put back by a kill zone when the game has them.
    EXPECT_NE(run.bot->why().find("fell"), std::string::npos) << run.bot->why();
    EXPECT_NE(run.bot->why().find("after route point 1 (jump, piece 2 (gap))"), std::string::npos)
        << run.bot->why();

    // Shelving put across the track by mistake, too tall to climb: no progress toward the
    // finish, and the bot says which point it was going for.
    BotRun blocked(
        R"({"piece": "roof", "size": [6, 14]}, {"piece": "prop", "kind": "shelf", "offset": [0, -4]},
        {"piece": "roof", "size": [6, 4]}, {"piece": "finish"})",
        PlayerVariant::Keyboard);
    ASSERT_NE(blocked.bot, nullptr);
    blocked.play();
    EXPECT_EQ(blocked.bot->outcome(), RouteBot::Outcome::Stopped);
    EXPECT_NE(blocked.bot->why().find("made no progress"), std::string::npos) << blocked.bot->why();
    EXPECT_EQ(blocked.bot->stoppedAt(), 0);
    EXPECT_NE(blocked.bot->stoppedPoint().find("route point 1 (run, piece 4 (finish))"), std::string::npos)
        << blocked.bot->stoppedPoint();
}
