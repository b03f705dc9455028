/*
 * Loads the chosen scene, attaches the route bot to it and turns the bot's run into one line of
 * text. The calls build on each other: startBot needs a scene that is already loaded, and
 * botReport reads both the bot and whatever scene is current when it is called, so it has to run
 * before another scene replaces the one that was played.
 */
#include "app/bot_run.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/runner.hpp"
#include "courses/course_route.hpp"
#include "courses/map_loader.hpp"
#include "courses/route_bot.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"

namespace app {

bool loadScene(eng::Engine& engine, const Options& o) {
    const courses::PlayerVariant player = o.player == "touch"      ? courses::PlayerVariant::Touch
                                          : o.player == "keyboard" ? courses::PlayerVariant::Keyboard
                                                                   : courses::PlayerVariant::AsTheMapSays;
    // Any other player text, a misspelled one included, ends up here and is left to
    // loadStartScene. Past this point a scene name wins over a build index, and kStartScene serves
    // when neither is given.
    if (player == courses::PlayerVariant::AsTheMapSays) return loadStartScene(engine, o);
    std::string name = o.scene.value_or(kStartScene);
    if (!o.scene && o.index) {
        name = engine.scenes().nameOf(*o.index);
        if (name.empty()) {
            eng::Log::error("app", "no scene at build index " + std::to_string(*o.index));
            return false;
        }
    }
    return courses::loadMap(engine, name, player);
}

courses::RouteBot* startBot(eng::Engine& engine) {
    courses::RouteBot* bot = courses::RouteBot::attach(engine);
    // PARKOUR_BOT_LOG=1 logs each route point as the bot reaches it (for shaping a route).
    if (const char* v = std::getenv("PARKOUR_BOT_LOG"); bot && v && *v && *v != '0') bot->logPoints = true;
    if (!bot)
        eng::Log::error("app",
                        "'" + engine.scenes().currentName() +
                            "' has no route or no parkour player: there is nothing for the bot to play");
    return bot;
}

std::string botReport(eng::Engine& engine, const courses::RouteBot& bot) {
    const std::string map = engine.scenes().currentName();
    const std::string player = bot.keyboardController() ? "keyboard" : "touch";
    std::string moves;
    for (courses::Move m : bot.movesMade())
        moves += (moves.empty() ? "" : ", ") + std::string(courses::moveName(m));
    std::string missed;
    // Route points are counted from zero inside and shown from one, so a missed index 4 prints as
    // 5.
    for (int i : bot.movesMissed())
        missed += (missed.empty() ? "" : ", ") + std::to_string(i + 1);
    if (!missed.empty()) moves += " (asked for but not seen at route points " + missed + ")";
    if (bot.outcome() != courses::RouteBot::Outcome::Finished)
        return map + " (" + player + "): not finished: stopped at " + bot.stoppedPoint() + ": " +
               (bot.why().empty() ? "still running when the run ended" : bot.why());
    // The meaning of t depends on the run: on a timed delivery level it is the time left,
    // otherwise the time taken. The lines below that use it have to tell the two apart.
    const double t = bot.runTime();
    const auto* route = engine.scene().findComponent<courses::CourseRoute>();
    // The level's own rating when its clock timed the run; else the route's limits.
    const int stars = bot.timed() ? bot.levelStars() : route ? route->stars(t) : 0;
    // A delivery level's clock stops at the time left; the run took the rest of its countdown.
    const double run = route && route->delivery && bot.timed() ? double(route->time) - t : t;
    // With 120 seconds allowed and 45.5 left on a timed delivery level, run is 74.5 and prints as
    // 1:14.50.
    char time[32];
    std::snprintf(time, sizeof time, "%d:%05.2f", int(run / 60.0), std::fmod(run, 60.0));
    std::string limit =
        route && route->tutorial ? "a tutorial" : "three stars " + (route ? route->threeStars : "");
    if (route && route->delivery) {
        // The level's clock of a delivery level counts down: it stopped at the time left.
        const double left = bot.timed() ? t : route->rated(t);
        char buf[48];
        // The same example gives "0:45.50 left of 2:00, ", which goes in front of the limit text.
        // Without the level's clock, rated() supplies the figure from the time taken.
        std::snprintf(buf, sizeof buf, "%d:%05.2f left of %d:%02d, ", int(left / 60.0), std::fmod(left, 60.0),
                      int(route->time) / 60, int(route->time) % 60);
        limit = buf + limit;
    }
    return map + " (" + player + "): finished in " + time + (bot.timed() ? " on the level's clock" : "") +
           ", " + std::to_string(stars) + " stars (" + limit + "); moves: " + moves;
}

}  // namespace app
