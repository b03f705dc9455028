#pragma once

// A course file (assets/courses/NAME.json): a map written as a list of pieces laid one after
// another along a track, with a theme that decides how it looks. The course builder turns it
// into the scene assets/scenes/NAME.json (see course_builder.hpp). The pieces and their
// settings are listed in assets/courses/README.md.
//
//   { "scene": "Office", "theme": "office", "seed": 4, "width": 6,
//     "level": { "levelName": "Office", "leveltime": "level2time", "leveltimes": "level2time_s",
//                "three": "< 2:00", "two": "< 3:00" },
//     "pieces": [ { "piece": "roof", "size": [8, 12] }, { "piece": "gap", "length": 3 }, ... ] }

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "courses/moves.hpp"
#include "platform/core/json_value.hpp"
#include "platform/core/math.hpp"

namespace courses {

enum class PieceKind {
    Roof,         // a floor of a size, at a height
    Gap,          // a drop to jump over
    WallRun,      // a drop with a wall along one side to run on
    WallUp,       // a wall ahead to run up; its top is the next floor
    Ledge,        // a ledge to jump at and climb
    Vault,        // a low obstacle on the floor to vault
    Pipe,         // a low duct to slide under
    Pit,          // a narrow pit to wall-jump out of
    Stairs,       // steps up or down
    Platform,     // a drop with a moving platform over it
    Turn,         // a corner: the track turns
    Checkpoint,   // moves the respawn point here
    Collectible,  // a pick-up
    Hint,         // a tutorial hint shown on arrival
    Finish,       // ends the run
    Lanes,        // side-by-side lines through the same stretch (an easy and a harder, faster one)
    Waypoint,     // a route point of its own, for a move the pieces do not imply
    Prop,         // one prop placed by hand
    Bonus,        // a hidden doorway that teleports to a bonus area; its far end brings one back
};

std::string_view pieceKindName(PieceKind kind);

struct Lane;

struct Piece {
    PieceKind kind = PieceKind::Roof;
    std::string id;     // optional; names the piece in messages, lanes and route points
    std::string where;  // "piece 4" or "piece 6, lane 'fast', piece 2"
    std::map<std::string, double, std::less<>> numbers;
    std::map<std::string, eng::Vec3, std::less<>> vectors;  // [x, y] pairs keep z = 0
    std::map<std::string, std::string, std::less<>> texts;
    std::map<std::string, bool, std::less<>> flags;
    std::optional<Move> move;      // replaces the move the piece implies
    std::optional<Move> baseMove;  // the move for the keyboard controller, when it differs
    std::vector<Lane> lanes;

    float number(std::string_view name, float fallback = 0) const;
    bool hasNumber(std::string_view name) const { return numbers.find(name) != numbers.end(); }
    eng::Vec3 vector(std::string_view name, eng::Vec3 fallback = eng::Vec3(0.f)) const;
    bool hasVector(std::string_view name) const { return vectors.find(name) != vectors.end(); }
    std::string text(std::string_view name, std::string fallback = {}) const;
    bool flag(std::string_view name, bool fallback) const;
    // "roof 'start'" or "roof", for messages.
    std::string label() const;
};

struct Lane {
    std::string id;
    float offset = 0;  // metres to the right of the track's centre line
    float width = 0;   // 0: the course's width
    std::vector<Piece> pieces;
};

// A star limit as the menu states it: "<= 1:30" or "< 2:00"; a delivery level's, on the time
// left, ">= 2:00".
struct StarLimit {
    int minutes = 0;
    float seconds = 0;
    bool strict = false;
    bool atLeast = false;  // ">=": the time left must be this much or more
    float totalSeconds() const { return float(minutes) * 60.f + seconds; }
    // Whether a finishing time (a delivery level's: the time left) earns it.
    bool holds(double seconds) const;
};
std::optional<StarLimit> parseStarLimit(std::string_view text);

// The level manager's scene values.
struct LevelSettings {
    std::string levelName;
    std::string leveltime;
    std::string leveltimes;
    std::string achievID;
    std::string leaderID;
    bool tutorial = false;
    bool delivery = false;
    float time = 0;
    std::optional<StarLimit> three;
    std::optional<StarLimit> two;
};

// Optional changes to the theme's sky and sun for one map.
struct SkySettings {
    std::optional<eng::Color> top, horizon, ground, sunColor, ambientSky, ambientGround;
    std::optional<float> fog, sunPitch, sunYaw, sunIntensity, ambient;
};

struct Course {
    std::string file;   // where it was read from, for messages
    std::string scene;  // the scene it becomes
    std::string theme;
    int seed = 1;
    float width = 6;
    eng::Vec3 start{0.f};  // the first piece begins here (its near edge, on the floor)
    float startYaw = 0;    // degrees; 0 runs toward +z
    // The street's height outdoors, the hall floor's indoors (the theme's when absent).
    std::optional<float> ground;
    LevelSettings level;
    SkySettings sky;
    std::vector<Piece> pieces;
};

struct CourseParse {
    std::optional<Course> course;
    // "FILE: piece 4 (roof 'start'): needs "size": [width, length]"; empty when it parsed.
    std::vector<std::string> errors;
};

CourseParse parseCourse(std::string_view text, const std::string& file);
CourseParse readCourseFile(const std::string& path);

}  // namespace courses
