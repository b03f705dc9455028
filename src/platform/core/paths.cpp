/*
 * Picks the asset and data folders by trying sources in a fixed order, with environment variables
 * first; one set to an empty string counts as unset.
 */
#include "platform/core/paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef PARKOUR_SOURCE_ASSETS
#define PARKOUR_SOURCE_ASSETS "assets"
#endif

namespace eng {

namespace fs = std::filesystem;

std::string defaultAssetsDir() {
    if (const char* env = std::getenv("PARKOUR_ASSETS"); env && *env) return env;
    std::error_code ec;
    // This link exists on Linux; where it cannot be read, the built-in path is used.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's folder and stops before the root; the nearest folder
        // holding assets/scenes wins.
        for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (fs::exists(dir / "assets" / "scenes", ec)) return (dir / "assets").string();
        }
    }
    return PARKOUR_SOURCE_ASSETS;
}

std::string defaultDataDir() {
    fs::path dir;
    if (const char* env = std::getenv("PARKOUR_DATA_DIR"); env && *env)
        dir = env;
    else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        dir = fs::path(xdg) / "parkour";
    else if (const char* home = std::getenv("HOME"); home && *home)
        dir = fs::path(home) / ".local" / "share" / "parkour";
    else
        dir = fs::temp_directory_path() / "parkour";
    std::error_code ec;
    // The error code keeps a failed creation from throwing; the path is returned either way.
    fs::create_directories(dir, ec);
    return dir.string();
}

}  // namespace eng
