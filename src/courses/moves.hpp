#pragma once

// The moves a route asks for at its points, by the names course files and scenes use.

#include <optional>
#include <string_view>
#include <vector>

namespace courses {

enum class Move {
    Run,           // keep running toward the point
    Jump,          // take off at the point
    WallRunLeft,   // jump onto the wall on the left and run along it
    WallRunRight,  // the same on the right
    WallRunUp,     // run up the wall ahead and grab its top
    Climb,         // jump at a ledge, hang, pull up
    Vault,         // jump at a low obstacle and vault onto it
    Slide,         // slide along the ground under something low
    WallJump,      // jump from wall to wall up a narrow pit
    DoubleJump,    // jump, then jump again in the air
    Dash,          // a burst forward (in the air over a long gap, or on the ground)
    Wait,          // stop until the moving platform ahead has arrived
};

std::string_view moveName(Move move);
std::optional<Move> moveFromName(std::string_view name);
const std::vector<std::string_view>& moveNames();

}  // namespace courses
