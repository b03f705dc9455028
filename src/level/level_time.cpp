/*
 * Splits, compares and prints level times. The comparisons go by minutes first and look at the
 * seconds only when the minutes are equal, so both sides must be split the same way, with seconds
 * under 60.
 */
#include "level/level_time.hpp"

#include <cmath>

#include "platform/core/format.hpp"

LevelTime LevelTime::fromSeconds(float t) {
    // 125.5 seconds become 2 minutes and 5.5 seconds.
    return {std::floor(t / 60.f), std::fmod(t, 60.f)};
}

namespace {

// At or under the limit, minutes first.
bool within(LevelTime run, LevelTime limit) {
    return run.minutes < limit.minutes || (run.minutes == limit.minutes && run.seconds <= limit.seconds);
}

}  // namespace

int rateStars(LevelTime run, const StarLimits& limits) {
    // The three-star limit goes first, as a run that meets both limits must not stop at two.
    if (within(run, limits.three)) return 3;
    if (within(run, limits.two)) return 2;
    return 1;
}

int rateTimeLeft(LevelTime left, const StarLimits& limits) {
    auto atLeast = [&](LevelTime limit) {
        return left.minutes > limit.minutes ||
               (left.minutes == limit.minutes && left.seconds >= limit.seconds);
    };
    if (atLeast(limits.three)) return 3;
    if (atLeast(limits.two)) return 2;
    return 1;
}

bool betterOrEqual(LevelTime run, LevelTime best, bool delivery) {
    if (!delivery) return within(run, best);
    return run.minutes > best.minutes || (run.minutes == best.minutes && run.seconds >= best.seconds);
}

std::string clockText(float minutes, float seconds, float fraction) {
    return eng::formatText("{0:00} : {1:00} : {2:000}",
                           {double(minutes), std::floor(double(seconds)), std::floor(double(fraction))});
}

std::string countdownText(float minutes, float seconds) {
    return eng::formatText("{0:00} : {1:00} ", {double(minutes), std::floor(double(seconds))});
}

std::string endTimeText(LevelTime time) {
    // Rounding the total before the split lets the carry reach the minutes: 179.5 becomes 180,
    // then 3 minutes and 0 seconds.
    const double whole = std::round(time.totalSeconds());
    const double minutes = std::floor(whole / 60.0);
    return eng::formatText("{0:00} : {1:00}", {minutes, whole - minutes * 60.0});
}
