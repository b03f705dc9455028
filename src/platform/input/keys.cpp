/*
 * Translates key and gamepad button codes into names, and key names back into codes. Both
 * directions for keys share one table indexed by the enum value, so the tables must follow the
 * order of the enums in keys.hpp.
 */
#include "platform/input/keys.hpp"

#include <array>

namespace eng {

namespace {

// Key::A is 1 and finds "A"; Key::Num0 is 27 and finds "0". Too many names fail to compile, but a
// missing one leaves an empty name at the end and shifts those after the gap, so edit the enum and
// this table together.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "Unknown",     "A",
    "B",           "C",
    "D",           "E",
    "F",           "G",
    "H",           "I",
    "J",           "K",
    "L",           "M",
    "N",           "O",
    "P",           "Q",
    "R",           "S",
    "T",           "U",
    "V",           "W",
    "X",           "Y",
    "Z",           "0",
    "1",           "2",
    "3",           "4",
    "5",           "6",
    "7",           "8",
    "9",           "F1",
    "F2",          "F3",
    "F4",          "F5",
    "F6",          "F7",
    "F8",          "F9",
    "F10",         "F11",
    "F12",         "Escape",
    "Return",      "Tab",
    "Backspace",   "Space",
    "Up",          "Down",
    "Left",        "Right",
    "LeftShift",   "RightShift",
    "LeftCtrl",    "RightCtrl",
    "LeftAlt",     "RightAlt",
    "Insert",      "Delete",
    "Home",        "End",
    "PageUp",      "PageDown",
    "Minus",       "Equals",
    "LeftBracket", "RightBracket",
    "Semicolon",   "Apostrophe",
    "Comma",       "Period",
    "Slash",       "Backslash",
    "Grave",       "Back",
};

// Has no row for an unknown button: index 0 is already "A".
constexpr std::array<std::string_view, kGamepadButtonCount> kGamepadButtonNames = {
    "A",
    "B",
    "X",
    "Y",
    "Back",
    "Guide",
    "Start",
    "LeftStick",
    "RightStick",
    "LeftShoulder",
    "RightShoulder",
    "DpadUp",
    "DpadDown",
    "DpadLeft",
    "DpadRight",
};

}  // namespace

std::string_view keyName(Key key) {
    const int i = static_cast<int>(key);
    // Also catches Key::Count, which is no key.
    if (i < 0 || i >= kKeyCount) return "Unknown";
    return kKeyNames[static_cast<std::size_t>(i)];
}

std::optional<Key> keyFromName(std::string_view name) {
    // Starts at 1 so that "Unknown" yields nullopt rather than a key. Digits go by "1", not
    // "Num1".
    for (int i = 1; i < kKeyCount; ++i)
        if (kKeyNames[static_cast<std::size_t>(i)] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view gamepadButtonName(GamepadButton button) {
    const int i = static_cast<int>(button);
    if (i < 0 || i >= kGamepadButtonCount) return "Unknown";
    return kGamepadButtonNames[static_cast<std::size_t>(i)];
}

}  // namespace eng
