#pragma once

// A level's time as the clock, the store and the rating split it, and the rules that compare
// and show it. Times are float seconds; the split keeps the seconds' fraction.

#include <string>

struct LevelTime {
    float minutes = 0.f;  // whole minutes
    float seconds = 0.f;  // the rest, with its fraction

    // floor(t / 60) and t mod 60 (the seconds take the sign of t).
    static LevelTime fromSeconds(float t);
    double totalSeconds() const { return double(minutes) * 60.0 + double(seconds); }
};

// The level's own star limits: at or under `three` rates three stars, at or under `two` two.
struct StarLimits {
    LevelTime three;
    LevelTime two;
};

// 1 to 3; a finished run never rates zero stars.
int rateStars(LevelTime run, const StarLimits& limits);
// A delivery level's rating of the time left: at or over `three` three stars, at or over `two`
// two (more time left is the better run, as the menu rates it).
int rateTimeLeft(LevelTime left, const StarLimits& limits);

// Whether a run goes into the store over `best`: timed levels keep the smaller time, delivery
// levels the larger time left; an equal time is stored again.
bool betterOrEqual(LevelTime run, LevelTime best, bool delivery);

// The running clock, "MM : SS : mmm". Seconds and milliseconds show whole ones passed, so the
// display never reads "60" seconds or "1000" milliseconds.
std::string clockText(float minutes, float seconds, float fraction);
// The delivery countdown, "MM : SS " (the blank belongs to the format).
std::string countdownText(float minutes, float seconds);
// The end window's time, "MM : SS", rounded to whole seconds as one value (1:59.6 is 02 : 00).
std::string endTimeText(LevelTime time);
