#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/net_run.hpp"

namespace eng {
class Engine;
}

namespace app {

// What the command line asked for.
struct Options {
    // Made out of line: inlined, the many text fields trip the compiler's uninitialised-use guess.
    Options();
    ~Options();
    Options(const Options&);
    Options& operator=(const Options&);

    bool headless = false;
    bool help = false;
    std::optional<std::string> scene;
    std::optional<int> index;
    std::optional<double> seconds;
    std::string input;                      // JSON timeline of input changes
    std::string dump;                       // every object and component at the end
    std::string trace;                      // one JSON line per notable event
    std::string screenshot;                 // the last frame as PNG (windowed or offscreen)
    std::vector<std::string> buildCourses;  // course files to build into scenes, then exit
    bool buildAllCourses = false;           // every course in assets/courses
    bool bot = false;                       // the route bot plays the map
    bool renderPreviews = false;            // render the menu's map pictures, then exit
    std::string player;                     // "touch" or "keyboard": the player variant for the bot run
    std::string replay;                     // a replay to play back (headless: check it and print its finish)
    std::string ghost;                      // a replay raced as the ghost
    std::vector<std::string> errors;
    NetRunOptions net;  // --join / --create: a networked test player
    // --net-latency-ms / --net-jitter-ms / --net-loss: test network conditions, handed to the
    // connection through its environment (PARKOUR_NET_LATENCY_MS...), so every mode gets them.
    std::vector<std::pair<std::string, std::string>> netConditions;
    bool networked() const { return !net.join.empty() || !net.create.empty(); }
};

// The scene the game opens on when the command line names none. The main menu, at build
// index 0, takes this over once it exists.
inline constexpr const char* kStartScene = "Menu";

Options parseOptions(int argc, const char* const* argv);
std::string usage();

// Runs the game as asked; returns the process exit code.
int run(int argc, char** argv);
// The scene the command line asked for (by name or build index), else kStartScene.
bool loadStartScene(eng::Engine& engine, const Options& options);
// Writes every object and component of the running scene to `path`; false (logged) on failure.
bool writeDump(eng::Engine& engine, const std::string& path);

// --headless --replay: plays the replay and prints its finish; 0 same, 6 refused, 7 diverged.
int runReplayCheck(const Options& options);

// The headless run: fixed 1/60 s frames of virtual time, so the same input gives the same run.
int runHeadless(const Options& options);

}  // namespace app
