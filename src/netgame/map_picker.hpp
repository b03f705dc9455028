#pragma once

// The maps a room can be made on, in the order of the room-creation panel's map list: the
// scene each list index loads and the name the panel shows (and the room lists) for it.

#include <string>
#include <string_view>

inline constexpr int kPickerMaps = 14;

// nullptr for an index outside the list.
const char* pickerScene(int index);
const char* pickerMapName(int index);
// The shown name of a scene of the list; a scene not on it is shown by its own name.
std::string pickerMapNameOfScene(std::string_view scene);
