#pragma once

// What a course lays out, before it is dressed and written as a scene: solid blocks, trigger
// volumes, moving platforms, props and the route, all in world space.

#include <optional>
#include <string>
#include <vector>

#include "courses/moves.hpp"
#include "platform/core/math.hpp"

namespace courses {

// What a block is for; the theme picks its look from this.
enum class Role {
    Roof,       // a walking surface out in the open (a roof, a street, a yard)
    Floor,      // a walking surface indoors
    Building,   // the body under a roof, down to the street
    Wall,       // a wall beside or around the track
    RunWall,    // a wall to run along
    ClimbWall,  // a wall to run up, or a ledge's face
    Obstacle,   // something low to vault
    Duct,       // the low thing to slide under
    Step,       // stairs
    Platform,   // a moving platform
    Trim,       // edges, caps, seams: small pieces that break a surface up
    Dirt,       // stains and patches lying on a surface
    Ground,     // the street far below, or the hall's floor
    Ceiling,    // an indoor ceiling
    Glass,      // see-through panels
    Accent,     // the finish, markers and signs
};

struct Block {
    std::string name;
    eng::Vec3 centre{0.f};
    eng::Vec3 size{1.f};
    float yaw = 0;   // degrees about the up axis
    float lean = 0;  // degrees about its own forward axis (a wall's top toward +x is negative)
    float tilt = 0;  // degrees about its own right axis (its top toward -z is negative)
    Role role = Role::Roof;
    bool solid = true;        // has a collider
    bool visible = true;      // drawn (a prop may stand in for it)
    bool castShadows = true;  // indoor ceilings let the sun through, so rooms are not black
    float tint = 1.f;         // brightness variation of the theme's colour
    bool dress = true;        // the dresser may add trims, stains and props to it
    float track = 0;          // a walking surface: the width of the running lane on it
    std::string group;        // the scene object it goes under ("Course/Piece_04_gap")
};

enum class VolumeKind {
    KillZone,
    Respawn,
    Checkpoint,
    Collectible,
    Hint,
    Finish,
    Button,
    Teleport,
    BonusExit
};

struct Volume {
    VolumeKind kind = VolumeKind::KillZone;
    eng::Vec3 position{0.f};  // the object's position (a checkpoint's respawn point)
    eng::Vec3 centre{0.f};    // the box's centre relative to the position, in the object's axes
    eng::Vec3 size{1.f};
    float yaw = 0;
    std::string text;       // hint text
    std::string key;        // hint localization key
    int platform = -1;      // button: index into Blueprint::movers
    eng::Vec3 target{0.f};  // teleport, bonus exit: where it puts whoever enters
    std::string piece;      // which piece made it, for names
};

// A block that MovePlatform carries to `end` (the block's centre starts at its own centre).
struct Mover {
    int block = -1;
    eng::Vec3 end{0.f};
    float speed = 1.5f;
    bool waitsForButton = false;  // stays where it starts until its floor button is stepped on
};

struct RoutePoint {
    eng::Vec3 position{0.f};  // where the move begins (feet height)
    eng::Vec3 end{0.f};       // where it should bring the player
    Move move = Move::Run;
    std::optional<Move> baseMove;
    float yaw = 0;  // the track's heading there
    std::string piece;
};

struct PropPlacement {
    std::string kind;
    eng::Vec3 position{0.f};  // on the floor it stands on
    float yaw = 0;
    int seed = 0;
    bool solid = true;
    bool lit = false;
    // For kinds shaped by the scene (buildings, strips, patches): size and look.
    eng::Vec3 size{0.f};
    std::string texture;
    eng::Color color{1.f};
    eng::Vec2 tiling{1.f, 1.f};
    std::string group;  // the scene object it goes under
};

// A walkable top, for telling whether a route point lies on the course.
struct Surface {
    eng::Vec3 centre{0.f};  // top centre
    eng::Vec2 half{0.f};    // half extents along the block's own x and z
    float yaw = 0;
};

struct Blueprint {
    std::vector<Block> blocks;
    std::vector<Volume> volumes;
    std::vector<Mover> movers;
    std::vector<PropPlacement> props;
    std::vector<RoutePoint> route;
    std::vector<Surface> surfaces;
    std::vector<std::string> groups;  // piece groups in course order
    eng::Vec3 start{0.f};
    float startYaw = 0;
    eng::Vec3 finish{0.f};
    eng::Vec3 boundsMin{1e9f}, boundsMax{-1e9f};
    float lowestFloor = 1e9f;
    float highestFloor = -1e9f;
    void grow(eng::Vec3 p);
};

}  // namespace courses
