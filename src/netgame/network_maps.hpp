#pragma once

// The maps of networked play: the map-change panel's names for the scenes rooms load, and the
// scene a room actually loads for a name (a map whose scene file is missing falls back to a
// named placeholder, with a log line, so the room stays usable).

#include <optional>
#include <string>
#include <string_view>

namespace eng {
class Engine;
}

// "Sunset" -> "NightRoof"; nothing for a value outside the map-change table.
std::optional<std::string> mapChangeScene(std::string_view popupValue);
// The twelve popup values, in the panel's order.
const std::string_view* mapChangeValues(std::size_t& count);

inline constexpr const char* kPlaceholderMap = "level1";
// `scene` when its file exists, else the placeholder (logged).
std::string playableMap(eng::Engine& engine, const std::string& scene);
