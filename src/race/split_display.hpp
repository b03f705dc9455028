#pragma once

// The split times of a timed run against the best run: a notice for two seconds at each
// checkpoint ("-1.24" in green when ahead, "+0.80" in red when behind, the bare split time when
// the best run never passed there), and the end window's table of every split.

#include <optional>
#include <string>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace eng {
class Localization;
}

namespace race {

class RaceService;

inline constexpr eng::Color kAheadColor{0.25f, 0.85f, 0.35f, 1.f};
inline constexpr eng::Color kBehindColor{1.f, 0.3f, 0.25f, 1.f};

// "-1.24", "+0.80": a difference to the best run in hundredths; an equal time counts as ahead.
std::string formatDifference(float seconds);
eng::Color differenceColor(float seconds);

// On a Label in the HUD: shows the last split while it is fresh, and nothing otherwise.
class SplitNotice : public eng::Component {
  public:
    float ShowSeconds = 2.f;  // scaled seconds a split stays on screen

    void fields(eng::Fields& f) override;
    void update() override;
};

// On a Label in the level-end window: the run's splits and finish against the best run it raced.
class SplitTable : public eng::Component {
  public:
    void onEnable() override;
    void update() override;

    // The table's text (label markup), from the run just finished, its words in the current
    // language (English without a localization table).
    static std::string text(const RaceService& race, const eng::Localization* words);

  private:
    bool m_filled = false;
};

}  // namespace race
