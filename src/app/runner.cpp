/*
 * Turns the command line into Options and carries out the one mode they ask for. parseOptions
 * collects values and complaints without acting on them; run prints the complaints or picks the
 * course builder, the replay check, the network client, the window or the headless loop. The
 * headless loop prepares an engine, steps it in fixed sixtieths of a second and reports what
 * happened. Results come back as exit codes, so scripts can tell the failures apart.
 */
#include "app/runner.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "app/bot_run.hpp"
#include "app/course_tool.hpp"
#include "app/replay_run.hpp"
#include "app/services.hpp"
#include "courses/route_bot.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_file.hpp"

#if __has_include("app/windowed.hpp")
#include "app/preview_tool.hpp"
#include "app/windowed.hpp"
// Set only when the window code is part of the source tree; run uses it to leave out the calls
// that need a window.
#define PARKOUR_HAS_WINDOW 1
#endif

namespace app {

Options::Options() = default;
Options::~Options() = default;
Options::Options(const Options&) = default;
Options& Options::operator=(const Options&) = default;

// Written by hand, apart from the parser: an option added to or changed in parseOptions has to be
// changed here too.
std::string usage() {
    return "usage: parkour [--headless] [--scene NAME | --index N] [--seconds S] [--input FILE]\n"
           "               [--dump FILE] [--trace FILE] [--screenshot FILE.png]\n"
           "               [--replay FILE.replay] [--ghost FILE.replay]\n"
           "  --headless     run without a window or sound, in virtual time (60 frames a second)\n"
           "  --scene NAME   start in assets/scenes/NAME.json (default: the main menu, Menu)\n"
           "  --index N      start in the scene at build index N\n"
           "  --seconds S    stop after S seconds of game time (headless default: 10)\n"
           "  --input FILE   a JSON timeline of input changes, e.g. [{\"t\": 1.5, \"press\": \"Jump\"}]\n"
           "  --dump FILE    write every object and component at the end\n"
           "  --trace FILE   write one JSON line per notable event\n"
           "  --screenshot F render and save the last frame as PNG\n"
           "  --build-course FILE  build a course file (assets/courses/NAME.json) into its scene, then exit\n"
           "  --build-courses      build every course file in assets/courses, then exit\n"
           "  --render-previews    render the menu's map pictures (assets/textures/previews), then exit\n"
           "  --bot          the route bot plays the map and prints its time and stars\n"
           "  --player P     the player for the bot: touch (the phone controller) or keyboard\n"
           "  --replay FILE  watch a recorded run (P pauses, S slows); with --headless check it and print\n"
           "                 its finish (exit 6 refused, 7 diverged)\n"
           "  --ghost FILE   race the run in FILE as the ghost (instead of the best run)\n"
           "  --join ROOM    with --headless: a test player joins ROOM (retried until it exists) and plays\n"
           "                 in real time; --create ROOM makes the room instead, on the --scene map "
           "(level1)\n"
           "  --password P   the room's password    --name N   the nickname    --skin I   skin 0-3\n"
           "  --change-map VALUE@S  the master picks VALUE (Sunset, Roofs...) in the map-change panel at S "
           "s\n"
           "  --net-latency-ms MS  --net-jitter-ms MS  --net-loss SHARE   test a poor connection: each "
           "message\n"
           "                 waits MS +- jitter each way, SHARE (0-1) of the pose stream is lost (default "
           "off)\n";
}

// Never stops at the first mistake: each one is added to errors and parsing goes on, so the player
// sees them together. A value that fails its check is mostly left unset.
Options parseOptions(int argc, const char* const* argv) {
    Options o;
    // Takes i by reference and moves it onto the value, so the loop's own step then goes past it.
    // A flag at the very end gets an error and a null, which the callers test before using it.
    auto needValue = [&](int& i, const char* flag) -> const char* {
        if (i + 1 >= argc) {
            o.errors.push_back(std::string(flag) + " needs a value");
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--scene") {
            if (auto v = needValue(i, "--scene")) o.scene = v;
        } else if (a == "--index") {
            if (auto v = needValue(i, "--index")) {
                int n = -1;
                auto [p, ec] = std::from_chars(v, v + std::strlen(v), n);
                // The whole text has to be a number: "12x" stops at the x, "-1" parses but is
                // below zero, and a value too large for an int sets ec.
                if (ec != std::errc() || *p != '\0' || n < 0)
                    o.errors.push_back("--index needs a build index, not '" + std::string(v) + "'");
                else
                    o.index = n;
            }
        } else if (a == "--seconds") {
            if (auto v = needValue(i, "--seconds")) {
                // Frames are counted in an int: nan, infinity and huge values would not convert.
                constexpr double kMaxSeconds = 1e6;
                char* end = nullptr;
                double s = std::strtod(v, &end);
                // end == v catches text with no number in it and *end catches a tail, as in "5s".
                // strtod accepts "nan" and "inf", so isfinite is needed as well. The largest value
                // allowed makes 60 million frames, which fits an int.
                if (!end || end == v || *end != '\0' || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
                    o.errors.push_back("--seconds needs a number of seconds from 0 to 1000000, not '" +
                                       std::string(v) + "'");
                else
                    o.seconds = s;
            }
        } else if (a == "--input") {
            if (auto v = needValue(i, "--input")) o.input = v;
        } else if (a == "--dump") {
            if (auto v = needValue(i, "--dump")) o.dump = v;
        } else if (a == "--trace") {
            if (auto v = needValue(i, "--trace")) o.trace = v;
        } else if (a == "--replay") {
            if (auto v = needValue(i, "--replay")) o.replay = v;
        } else if (a == "--ghost") {
            if (auto v = needValue(i, "--ghost")) o.ghost = v;
        } else if (a == "--screenshot") {
            if (auto v = needValue(i, "--screenshot")) o.screenshot = v;
        } else if (a == "--build-course") {
            // May be given several times, and each file is added to the list; for the options with
            // a single value the last one wins.
            if (auto v = needValue(i, "--build-course")) o.buildCourses.push_back(v);
        } else if (a == "--build-courses") {
            o.buildAllCourses = true;
        } else if (a == "--join") {
            if (auto v = needValue(i, "--join")) o.net.join = v;
        } else if (a == "--create") {
            if (auto v = needValue(i, "--create")) o.net.create = v;
        } else if (a == "--password") {
            if (auto v = needValue(i, "--password")) o.net.password = v;
        } else if (a == "--name") {
            if (auto v = needValue(i, "--name")) o.net.name = v;
        } else if (a == "--skin") {
            if (auto v = needValue(i, "--skin")) {
                int n = -1;
                auto [p, ec] = std::from_chars(v, v + std::strlen(v), n);
                if (ec != std::errc() || *p != '\0' || n < 0 || n > 3)
                    o.errors.push_back("--skin is 0 to 3, not '" + std::string(v) + "'");
                else
                    o.net.skin = n;
            }
        } else if (a == "--net-latency-ms" || a == "--net-jitter-ms" || a == "--net-loss") {
            // What is kept is the value's text, paired with the name of an environment variable
            // that run sets later; the number is parsed only to check its range.
            if (auto v = needValue(i, a.c_str())) {
                char* end = nullptr;
                const double d = std::strtod(v, &end);
                const double most = a == "--net-loss" ? 1.0 : 10000.0;
                // Written as "not within the range" because NaN fails both comparisons and is
                // refused this way; d < 0 || d > most would let it through.
                if (!end || *end != 0 || !(d >= 0 && d <= most))
                    o.errors.push_back(a + " is a number from 0 to " + (a == "--net-loss" ? "1" : "10000") +
                                       ", not '" + v + "'");
                else
                    o.netConditions.emplace_back(a == "--net-latency-ms"  ? "PARKOUR_NET_LATENCY_MS"
                                                 : a == "--net-jitter-ms" ? "PARKOUR_NET_JITTER_MS"
                                                                          : "PARKOUR_NET_LOSS",
                                                 v);
            }
        } else if (a == "--change-map") {
            if (auto v = needValue(i, "--change-map"))
                if (!parseChangeMap(v, o.net))
                    o.errors.push_back("--change-map wants VALUE@SECONDS, not '" + std::string(v) + "'");
        } else if (a == "--render-previews") {
            o.renderPreviews = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--player") {
            if (auto v = needValue(i, "--player")) {
                o.player = v;
                if (o.player != "touch" && o.player != "keyboard")
                    o.errors.push_back("--player is touch or keyboard, not '" + o.player + "'");
            }
        } else {
            o.errors.push_back("unknown option '" + a + "'");
        }
    }
    // Checks between options wait until all arguments are read, so the order in which they were
    // given does not matter.
    if (o.scene && o.index) o.errors.push_back("give --scene or --index, not both");
    if (!o.net.join.empty() && !o.net.create.empty()) o.errors.push_back("give --join or --create, not both");
    if (o.networked() && !o.headless)
        o.errors.push_back("--join and --create run a headless test player: add --headless");
    // For a test player --scene names the room's map; without it the map stays at its default,
    // level1.
    if (o.networked() && o.scene) o.net.map = *o.scene;
    return o;
}

namespace {

// One test at the end covers opening, writing and flushing, as a failure in any of them stays set
// in the stream. Without the flush, a full disk might show only when the destructor closes the
// file, too late to be reported.
bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
        eng::Log::error("app", "cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace

// The name comes before the index, and with neither the game starts in the menu scene.
bool loadStartScene(eng::Engine& engine, const Options& o) {
    if (o.scene) return engine.scenes().loadNow(*o.scene);
    if (o.index) return engine.scenes().loadNow(*o.index);
    return engine.scenes().loadNow(kStartScene);
}

bool writeDump(eng::Engine& engine, const std::string& path) {
    return writeFile(path, eng::dumpScene(engine.scene()) + "\n");
}

int runReplayCheck(const Options& o) {
    const ReplayCheck check = checkReplayFile(o.replay);
    (check.same() ? std::cout : std::cerr) << check.message << "\n";
    // 0 for the same finish, 7 for a diverged run and 6 for a refused replay, as the usage text
    // promises.
    return check.same() ? 0 : check.outcome == ReplayCheck::Outcome::Diverged ? 7 : 6;
}

// Runs the game without a window in virtual time, as fast as the frames compute. Returns 2 when
// the trace cannot be opened, 3 when the scene or the bot does not start, 4 when the dump cannot
// be written and 6 when the bot does not finish.
int runHeadless(const Options& o) {
    // No window to watch it in: a replay is checked.
    if (!o.replay.empty()) return runReplayCheck(o);
    // A bot run stores timed play and its finishes: not in the player's own store.
    eng::Engine engine(eng::EngineOptions{.memoryPrefs = o.bot});
    installServices(engine, /*headless=*/true);
    // A ghost that is turned away has already been logged, and the run goes on without it.
    if (!o.ghost.empty()) raceGhostFile(engine, o.ghost);
    // Opened before the scene is loaded, so that events from the loading can be recorded too.
    if (!o.trace.empty() && !engine.trace().open(o.trace)) {
        eng::Log::error("app", "cannot write the trace file " + o.trace);
        return 2;
    }
    if (!o.input.empty()) {
        eng::InputTimeline timeline = eng::loadInputTimeline(o.input);
        // Bad entries only cause a warning: those that could be read are still scheduled below.
        if (!timeline.ok()) eng::Log::warn("app", o.input + ": some input entries were skipped (see above)");
        eng::Input& input = engine.service<eng::Input>();
        eng::warnUnknownNames(timeline, input, o.input);
        input.scripted().schedule(timeline.actions);
    }
    if (!loadScene(engine, o)) return 3;
    courses::RouteBot* bot = nullptr;
    // The assignment inside the test is intended: a null from startBot ends the run.
    if (o.bot && !(bot = startBot(engine))) return 3;
    // A bot plays until it finishes or stops (within the longest run it allows).
    const double seconds = o.seconds.value_or(bot ? 1000.0 : 10.0);
    // Adding 0.5 rounds to the nearest frame instead of cutting off: 10 seconds make 600 frames,
    // and 0.01 seconds make 1 rather than 0.
    const int frames = int(seconds * 60.0 + 0.5);
    // Declared outside the loop because the count of frames really played, which a bot may cut
    // short, goes into the run_ended event.
    int frame = 0;
    for (; frame < frames && !(bot && bot->done()); ++frame)
        engine.frame(1.0 / 60.0);
    int code = 0;
    if (bot) {
        std::cout << botReport(engine, *bot) << std::endl;
        if (bot->outcome() != courses::RouteBot::Outcome::Finished) code = 6;
    }
    // A failed dump replaces a bot's 6 with 4; the trace is still finished and closed either way.
    if (!o.dump.empty() && !writeDump(engine, o.dump)) code = 4;
    engine.trace().event("run_ended", {{"frames", std::int64_t(frame)}});
    engine.trace().close();
    return code;
}

// The order of the tests decides which mode wins when several are given: help, then errors,
// building courses, a headless replay check, the network client, and last the window or the
// headless loop.
int run(int argc, char** argv) {
    Options o = parseOptions(argc, argv);
    if (o.help) {
        std::cout << usage();
        return 0;
    }
    if (!o.errors.empty()) {
        for (auto& e : o.errors)
            std::cerr << "parkour: " << e << "\n";
        std::cerr << usage();
        return 1;
    }
    // The 1 replaces a value already in the environment. This is done before any engine exists,
    // since changing the environment while other threads read it is not safe.
    for (const auto& [name, value] : o.netConditions)
        setenv(name.c_str(), value.c_str(), 1);
    // Building courses ends the program here, so options for playing have no effect beside it.
    if (!o.buildCourses.empty() || o.buildAllCourses) return buildCourses(o.buildCourses, o.buildAllCourses);
    if (!o.replay.empty() && !o.input.empty()) {
        std::cerr << "parkour: a replay brings its own input: give --replay or --input, not both\n";
        return 1;
    }
    // Comes before the network test, so a headless replay is checked even when a room is given
    // too.
    if (!o.replay.empty() && o.headless) return runReplayCheck(o);
    if (o.networked()) return runNetworkClient(o);
#ifdef PARKOUR_HAS_WINDOW
    if (o.renderPreviews) return renderPreviews(o);
    // Without the window code this line is gone, and a run that did not ask for --headless goes to
    // runHeadless as well; that is why runHeadless tests for a replay itself.
    if (!o.headless) return runWindowed(o);
#endif
    return runHeadless(o);
}

}  // namespace app
