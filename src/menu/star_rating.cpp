/*
 * Turns stored level times into stars and unlock flags. readProgress walks the campaign, reads
 * each level's time and passes it to rateStars, which compares it with that level's row of
 * kStarTable; the stars then decide the unlock flag through opensNext. Limits are kept as plain
 * seconds, and the direction of the comparison belongs to the row, not to the limit.
 */
#include "menu/star_rating.hpp"

#include "platform/prefs/preference_store.hpp"

namespace menu {

namespace {

constexpr StarLimit atMost(int minutes, int seconds) {
    return {float(minutes * 60 + seconds), true};
}
// Gives the same value as atMost; the row's moreIsBetter flag is what makes it a lower bound.
constexpr StarLimit atLeast(int minutes, int seconds) {
    return {float(minutes * 60 + seconds), true};
}
constexpr StarLimit under(int minutes, int seconds) {
    return {float(minutes * 60 + seconds), false};
}

bool within(float time, StarLimit limit, bool moreIsBetter) {
    if (moreIsBetter) return limit.inclusive ? time >= limit.seconds : time > limit.seconds;
    return limit.inclusive ? time <= limit.seconds : time < limit.seconds;
}

}  // namespace

// Rows are found by level - 1, so their order is the level order.
const std::array<LevelStarTable, kCampaignLevels> kStarTable{{
    {atMost(1, 30), atMost(3, 0)},          // 1 Roof
    {under(2, 0), under(3, 0)},             // 2 Office
    {atMost(1, 50), atMost(2, 40)},         // 3 SunSet
    {atMost(1, 40), under(2, 0)},           // 4 Streets
    {atMost(1, 20), atMost(1, 40)},         // 5 Chamber
    {atMost(3, 0), atMost(3, 40)},          // 6 Storage
    {under(2, 0), atMost(2, 30)},           // 7 Streets2
    {atMost(1, 45), atMost(2, 45)},         // 8 Parking
    {atMost(1, 20), under(2, 0)},           // 9 Sky
    {under(1, 0), atMost(1, 35)},           // 10 Constract
    {under(1, 0), under(3, 0)},             // 11 Escape
    {atLeast(2, 0), atLeast(0, 30), true},  // 12 Delivery: time left
}};

// The stricter limit is tested first, since a time that meets it meets the two-star limit as well.
// Level 1 has limits of 90 and 180 seconds, both inclusive: 90 gives three stars, 91 two, 181 one.
// Level 2 excludes its limits, so exactly 120 gives two.
int rateStars(int level, const prefkeys::StoredTime& stored) {
    if (level < 1 || level > kCampaignLevels || !stored.finished) return 0;
    const LevelStarTable& table = kStarTable[std::size_t(level - 1)];
    const float time = stored.minutes * 60.f + stored.seconds;
    if (within(time, table.three, table.moreIsBetter)) return 3;
    if (within(time, table.two, table.moreIsBetter)) return 2;
    return 1;
}

Progress readProgress(const eng::PreferenceStore& prefs) {
    Progress p;
    for (std::size_t i = 0; i < prefkeys::kThreeStarMaps.size(); ++i)
        p.threeStarMaps[i] = prefs.getInt(prefkeys::kThreeStarMaps[i]) == 1 ? 3 : 0;
    for (int level = 1; level <= kCampaignLevels; ++level) {
        const int stars =
            rateStars(level, prefkeys::readLevel(prefs, prefkeys::kCampaign[std::size_t(level - 1)]));
        p.stars[std::size_t(level - 1)] = stars;
        // open[0] belongs to level 2 and is set by level 1's stars. The last level has no
        // successor and no slot, hence the check.
        if (level < kCampaignLevels) p.open[std::size_t(level - 1)] = opensNext(stars);
    }
    return p;
}

}  // namespace menu
