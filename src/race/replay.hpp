#pragma once

// A replay: the input of one timed run, frame by frame, with what it takes to play it again
// (the map, the player variant, the build, the settings that change movement, the clock's
// starting state) and what it must come to (the finish frame and the stored time), plus the
// splits at the checkpoints and the player's track for a ghost.
//
// On disk it is a small text file, one item a line, numbers as exact hexadecimal floats, ended
// by a checksum line so that a truncated, damaged or hand-edited file is known as such:
//
//     parkour-replay 1
//     build 3f2a9c1
//     map level1 MAP_FILE_HASH
//     variant touch
//     setting s Mode single
//     start TIME UNSCALED FIXED ACCUMULATOR FRAMES SCALE SCALE_BEFORE_PAUSE PAUSED
//     finish FRAME CLOCK MINUTES SECONDS
//     split Checkpoint1 CLOCK
//     track T X Y Z YAW MOVE_BITS FORWARD STRAFE VERTICAL WALL_ANGLE
//     frames N
//     DELTA [b NAME HELD PRESSED] [a NAME VALUE] [m NAME VALUE] [k KEY HELD PRESSED]
//           [p X Y] [c MOUSE_BUTTON HELD PRESSED] [t FINGER X Y DX DY PHASE] [i POINTER_MODE] ...
//     end CHECKSUM
//
// A frame line starts with its delta or "=" for the one before; names are %-escaped.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/input/input_recording.hpp"
#include "platform/input/keys.hpp"
#include "race/move_state.hpp"

namespace race {

struct Split {
    std::string checkpoint;  // the checkpoint object's name
    float clock = 0.f;       // the level clock when it was passed (seconds)
    bool operator==(const Split&) const = default;
};

// Where the player was and what its body did, for a ghost: `time` is scaled seconds since
// "GO". (Files from before the body's moves were kept have none: the ghost stands then.)
struct TrackPoint {
    float time = 0.f;
    eng::Vec3 position{0.f};
    float yaw = 0.f;
    MoveState move;
    bool operator==(const TrackPoint&) const = default;
};

// A preference the run depends on, as stored: 'i' int, 'f' float, 's' string.
struct Setting {
    char type = 's';
    std::string key;
    std::string value;  // the int or float as text (exact), or the string
    bool operator==(const Setting&) const = default;
};

struct Replay {
    static constexpr int kVersion = 1;
    // Above this a file is not even read: an hour of frames with look input fits in well
    // under it.
    static constexpr std::size_t kMaxFileBytes = 32u << 20;
    static constexpr std::size_t kMaxSplits = 256;
    static constexpr std::size_t kMaxSettings = 64;
    static constexpr std::size_t kMaxNameLength = 64;

    std::string build;
    std::string map;
    std::string mapHash;  // of the map's scene file
    std::string variant;
    std::vector<Setting> settings;
    // The frame (from the scene's start) in which the finish was reached, and the clock then.
    std::int64_t finishFrame = 0;
    float finishClock = 0.f;
    float minutes = 0.f, seconds = 0.f;  // the stored time
    std::vector<Split> splits;
    std::vector<TrackPoint> track;
    eng::InputRecording input;

    float totalSeconds() const { return minutes * 60.f + seconds; }
};

// The replay as text, ready to be written.
std::string writeReplay(const Replay& replay);

struct ReplayRead {
    std::optional<Replay> replay;
    std::string error;  // "FILE: what is wrong" when `replay` is empty
};
// `origin` names the text in errors (the file's path).
ReplayRead parseReplay(std::string_view text, std::string_view origin);
ReplayRead loadReplay(const std::string& path);

// A short hash of some text (FNV-1a, 16 hex digits).
std::string contentHash(std::string_view text);

// "1:02.345", as the replay messages and the split table show a time.
std::string formatRunTime(float seconds);

}  // namespace race
