#pragma once

// Playing a replay again, headless and as fast as it goes: the check that a replay is the run
// it says it is (same finish frame, same stored time), and what `--headless --replay FILE` and
// `--ghost FILE` rest on.

#include <cstdint>
#include <string>

#include "race/replay.hpp"

namespace eng {
class Engine;
}

namespace app {

struct ReplayCheck {
    enum class Outcome {
        Same,      // finished in the recorded frame with the recorded time
        Diverged,  // finished otherwise, or not at all
        Refused,   // not playable here: bad file, other build, changed or missing map, other player
    };
    Outcome outcome = Outcome::Refused;
    std::string message;  // one line for the player, naming the file
    std::int64_t finishFrame = -1;
    float minutes = 0.f, seconds = 0.f;
    bool same() const { return outcome == Outcome::Same; }
};

// Reads and plays `path` in an engine of its own (preferences in memory, nothing written).
// Sets `engine` up to play `replay` from its first frame (settings, clock, input, the map with its
// player), nothing saved; "" when it is under way, else why it cannot be played (naming `origin`).
// The caller runs the frames with the replay's deltas.
std::string startReplay(eng::Engine& engine, const race::Replay& replay, const std::string& origin);

// `assetsDir` empty: the game's own assets.
ReplayCheck checkReplayFile(const std::string& path, const std::string& assetsDir = {});
ReplayCheck checkReplay(const race::Replay& replay, const std::string& origin,
                        const std::string& assetsDir = {});

// --ghost FILE: the replay in `path`, checked first, becomes the run the ghost follows. A
// replay that is refused or diverges is not raced (logged); false then.
bool raceGhostFile(eng::Engine& engine, const std::string& path);

}  // namespace app
