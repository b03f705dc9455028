#pragma once

// The preference keys and values the level reads and writes, each spelled once. The level's
// own progress keys (completion flag, best time) are named by each level's scene data.

#include <string>
#include <string_view>

namespace prefkeys {

// The play mode handed from the menu to the level.
inline constexpr std::string_view kMode = "Mode";
inline constexpr std::string_view kModeSingle = "single";
inline constexpr std::string_view kModeFreeRun = "freerun";
inline constexpr std::string_view kModeNetwork = "network";

// The touch control scheme, as the in-level menu's list names it.
inline constexpr std::string_view kController = "Controller";
inline constexpr std::string_view kControllerStatic = "Static Joystick";
inline constexpr std::string_view kControllerDynamic = "Dynamic Joystick";
inline constexpr std::string_view kControllerTouchPad = "Touch Pad";

// The free-run completion flag of a level: "Ch" + its completion flag.
inline std::string freeRunFlag(std::string_view levelName) {
    return "Ch" + std::string(levelName);
}

}  // namespace prefkeys
