#pragma once

// Everything the game remembers between scenes and launches, each key spelled once here with
// its type, its default and the values it may hold. Components read and write the store
// through these descriptors; a stored value of the wrong type or out of range is logged (one
// line per read) and replaced by the default or the nearest valid value, so a damaged store
// never stops the game.
//
//     const int skin = prefkeys::read(prefs, prefkeys::kSkin);   // 0..3, whatever is stored
//     prefkeys::write(prefs, prefkeys::kSensitivity, 1.2f);

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace eng {
class PreferenceStore;
}

namespace prefkeys {

struct IntKey {
    std::string_view name;
    int fallback = 0;
    int min = 0;
    int max = 1;
    // Out of range: the nearest valid value, or (for a choice such as a skin) the default.
    bool nearest = true;
    constexpr operator std::string_view() const { return name; }
};

struct FloatKey {
    std::string_view name;
    float fallback = 0.f;
    float min = 0.f;
    float max = 1.f;
    constexpr operator std::string_view() const { return name; }
};

// A text key; with `allowed` empty any text is valid.
struct StringKey {
    std::string_view name;
    std::string_view fallback;
    std::span<const std::string_view> allowed;
    constexpr operator std::string_view() const { return name; }
};

// --- the play mode handed from the menu to the level ---
inline constexpr std::string_view kModeSingle = "single";
inline constexpr std::string_view kModeFreeRun = "freerun";
inline constexpr std::string_view kModeNetwork = "network";
inline constexpr std::array<std::string_view, 4> kModeValues{"", kModeSingle, kModeFreeRun, kModeNetwork};
inline constexpr StringKey kMode{"Mode", "", kModeValues};

// --- the touch control scheme: the options screen's words and the in-level list's words ---
inline constexpr std::string_view kSchemeStatic = "Static";
inline constexpr std::string_view kSchemeDynamic = "Dynamic";
inline constexpr std::string_view kSchemeLookPad = "LookPad";
inline constexpr std::string_view kSchemeGamepad = "Gamepad";
inline constexpr std::string_view kControllerStatic = "Static Joystick";
inline constexpr std::string_view kControllerDynamic = "Dynamic Joystick";
inline constexpr std::string_view kControllerTouchPad = "Touch Pad";
inline constexpr std::array<std::string_view, 7> kControllerValues{
    kSchemeStatic,     kSchemeDynamic,     kSchemeLookPad,     kSchemeGamepad,
    kControllerStatic, kControllerDynamic, kControllerTouchPad};
inline constexpr StringKey kController{"Controller", kSchemeStatic, kControllerValues};

// --- settings ---
inline constexpr FloatKey kSound{"sound", 1.f, 0.f, 1.f};               // master volume
inline constexpr FloatKey kSensitivity{"Sensitivity", 0.3f, 0.f, 3.f};  // look sensitivity
inline constexpr IntKey kSkin{"Skin", 0, 0, 3, false};                  // chosen player skin
inline constexpr IntKey kFPSLock{"FPSLock", 0, 0, 1};                   // 1: capped at 30 frames a second
inline constexpr IntKey kGamepad{"Gamepad", 0, 0, 1};                   // 1: the gamepad toggle is on
// Jump and dash button positions in canvas space (the 1280x720 reference screen).
inline constexpr FloatKey kJumpX{"jumpX", 0.f, 0.f, 1280.f};
inline constexpr FloatKey kJumpY{"jumpY", 0.f, 0.f, 720.f};
inline constexpr FloatKey kDashX{"dashX", 0.f, 0.f, 1280.f};
inline constexpr FloatKey kDashY{"dashY", 0.f, 0.f, 720.f};
inline constexpr StringKey kNickname{"Nickname", "", {}};
// Written and read by the localization service itself.
inline constexpr StringKey kLocalization{"localization", "", {}};
// Left by old versions; the menu deletes them.
inline constexpr std::string_view kObsoleteFloatX = "floatX";
inline constexpr std::string_view kObsoleteFloatY = "floatY";

// --- one-time flags of the first start, the dialogs and the end of the game (1 once done) ---
inline constexpr IntKey kGameEnd{"gameEnd"};
inline constexpr IntKey kFirstStart{"firstStart"};
inline constexpr IntKey kShowComics{"ShowComics"};
inline constexpr IntKey kShowCinderhop{"ShowCinderhop"};
inline constexpr IntKey kGDPR{"GDPR"};
inline constexpr IntKey kUpdate{"update"};
inline constexpr IntKey kShowReview{"showReview"};

// --- progress of the levels ---
// A campaign level's keys: completion flag (int, 1 once finished), best time's minutes and
// seconds (floats; the delivery level stores the time left), free-run flag "Ch" + flag.
struct LevelKeys {
    std::string_view flag;
    std::string_view minutes;
    std::string_view seconds;
};
inline constexpr std::array<LevelKeys, 12> kCampaign{{
    {"Roof", "level1time", "level1time_s"},
    {"Office", "level2time", "level2time_s"},
    {"SunSet", "level3time", "level3time_s"},
    {"Streets", "level4time", "level4time_s"},
    {"Chamber", "level5time", "level5time_s"},
    {"Storage", "level6time", "level6time_s"},
    {"Streets2", "level7time", "level7time_s"},
    {"Parking", "level8time", "level8time_s"},
    {"Sky", "level9time", "level9time_s"},
    {"Constract", "level10time", "level10time_s"},
    {"Escape", "level11time", "level11time_s"},
    {"Delivery", "level12time", "level12time_s"},
}};
// Maps whose stars all light once finished, whatever the time.
inline constexpr std::array<std::string_view, 4> kThreeStarMaps{"Intro", "Area", "Zone", "Towers"};

// The free-run completion flag of a level: "Ch" + its completion flag.
inline std::string freeRunFlag(std::string_view levelFlag) {
    return "Ch" + std::string(levelFlag);
}

// A level's stored best time, in the store's own terms (minutes and seconds as floats).
struct StoredTime {
    bool finished = false;  // the completion flag is 1
    float minutes = 0.f;
    float seconds = 0.f;
};
// Absent keys read as not finished and 0:00; a time that is negative, not a number or of the
// wrong type reads 0 with a log line.
StoredTime readLevel(const eng::PreferenceStore& prefs, const LevelKeys& level);

// --- typed access with the fallback rules above ---
int read(const eng::PreferenceStore& prefs, const IntKey& key);
float read(const eng::PreferenceStore& prefs, const FloatKey& key);
std::string read(const eng::PreferenceStore& prefs, const StringKey& key);
// True when the key is stored with its own type (an absent or mistyped key is not there).
bool has(const eng::PreferenceStore& prefs, std::string_view key);
// Writes the value clamped into the key's range (a string outside its words is refused and
// logged).
void write(eng::PreferenceStore& prefs, const IntKey& key, int value);
void write(eng::PreferenceStore& prefs, const FloatKey& key, float value);
void write(eng::PreferenceStore& prefs, const StringKey& key, std::string_view value);

}  // namespace prefkeys
