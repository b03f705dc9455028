/*
 * Translates the map-change panel's names into scene names through one fixed table, and separately
 * swaps a scene the engine does not have for the placeholder. The list of panel names is derived
 * from that same table, so a row edited there changes both the lookup and the list.
 */
#include "netgame/network_maps.hpp"

#include <array>
#include <utility>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"

namespace {

// The row order is the order callers receive from mapChangeValues. The size is written out, here
// and in kValues, so a new row means raising both.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kMapChange{{
    {"Roofs", "level1"},
    {"Area", "area"},
    {"Zone", "area2"},
    {"Towers", "Towers"},
    {"Office", "Office"},
    {"Sunset", "NightRoof"},
    {"Streets", "Street"},
    {"Chamber", "Chamber"},
    {"Storage", "Storage"},
    {"Streets_2", "MainStreet"},
    {"Parking", "Parking"},
    {"Skyscrapper", "Roofs_2"},
}};

// Built at compile time and kept for the whole run, so the pointer handed out by mapChangeValues
// stays valid and callers must not free it.
constexpr std::array<std::string_view, 12> kValues = [] {
    std::array<std::string_view, 12> v{};
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = kMapChange[i].first;
    return v;
}();

}  // namespace

std::optional<std::string> mapChangeScene(std::string_view popupValue) {
    for (const auto& [value, scene] : kMapChange)
        if (value == popupValue) return std::string(scene);
    return std::nullopt;
}

const std::string_view* mapChangeValues(std::size_t& count) {
    count = kValues.size();
    return kValues.data();
}

std::string playableMap(eng::Engine& engine, const std::string& scene) {
    if (engine.scenes().hasScene(scene)) return scene;
    eng::Log::warn("netgame", "the map '" + scene + "' is not built yet; the room plays '" +
                                  std::string(kPlaceholderMap) + "' in its place");
    // Returned without a check of its own, so this scene has to be present in every build.
    return kPlaceholderMap;
}
