#pragma once

#include <string>

namespace eng {

// The game's data files: $PARKOUR_ASSETS, else assets/ beside the executable's build tree,
// else the source tree's assets/ (set at build time).
std::string defaultAssetsDir();
// The user's data folder for the preference store: $PARKOUR_DATA_DIR, else
// $XDG_DATA_HOME/parkour, else ~/.local/share/parkour. Created when missing.
std::string defaultDataDir();

}  // namespace eng
