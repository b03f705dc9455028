#pragma once

// The map menu's rating of a stored best time, and which box it unlocks. Each campaign level
// has two limits: at or under (or strictly under) the three-star limit three stars, within
// the two-star limit two, any other finished time one; a finished level never shows none, and
// a faster time never rates lower than a slower one. The delivery level stores the time left
// on its countdown, so there more is better. Two or three stars open the next box.

#include <array>

#include "services/pref_keys.hpp"

namespace eng {
class PreferenceStore;
}

namespace menu {

struct StarLimit {
    float seconds = 0.f;    // the limit as a total of seconds
    bool inclusive = true;  // the limit itself still earns the stars
};

struct LevelStarTable {
    StarLimit three;
    StarLimit two;
    bool moreIsBetter = false;  // the delivery level: time left
};

inline constexpr int kCampaignLevels = 12;
extern const std::array<LevelStarTable, kCampaignLevels> kStarTable;

// Stars (0 to 3) of campaign level `level` (1 to 12): 0 when not finished.
int rateStars(int level, const prefkeys::StoredTime& stored);
// True when `stars` opens the next box.
inline bool opensNext(int stars) {
    return stars >= 2;
}

// Every rating the menu shows, read from the store: the three-star maps, then the campaign.
struct Progress {
    std::array<int, 4> threeStarMaps{};  // 3 when finished, else 0
    std::array<int, kCampaignLevels> stars{};
    // Unlock flags of levels 2 to 12 (index 0 is level 2, box 6).
    std::array<bool, kCampaignLevels - 1> open{};
};
Progress readProgress(const eng::PreferenceStore& prefs);

}  // namespace menu
