/*
 * Answers lookups over two parallel tables joined by position: index 5 is "NightRoof" among the
 * scenes and "Sunset" among the names.
 */
#include "netgame/map_picker.hpp"

namespace {
// Both tables must keep the same order. A list shorter than kPickerMaps still compiles and leaves
// null pointers at its end, which the search below would then compare with.
constexpr const char* kScenes[kPickerMaps] = {"level1",    "area",    "area2",        "Towers",  "Office",
                                              "NightRoof", "Street",  "Chamber",      "Storage", "MainStreet",
                                              "Parking",   "Roofs_2", "Constraction", "Escape"};
constexpr const char* kNames[kPickerMaps] = {"Roofs",   "Area",        "Zone",         "Towers",  "Office",
                                             "Sunset",  "Streets",     "Chamber",      "Storage", "Streets_2",
                                             "Parking", "Skyscrapper", "Constraction", "Escape"};
}  // namespace

const char* pickerScene(int index) {
    return index >= 0 && index < kPickerMaps ? kScenes[index] : nullptr;
}

const char* pickerMapName(int index) {
    return index >= 0 && index < kPickerMaps ? kNames[index] : nullptr;
}

std::string pickerMapNameOfScene(std::string_view scene) {
    // The match is exact, including case: "area2" gives "Zone", while "Area" is no scene here and
    // comes back unchanged.
    for (int i = 0; i < kPickerMaps; ++i)
        if (scene == kScenes[i]) return kNames[i];
    return std::string(scene);
}
