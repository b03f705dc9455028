/*
 * Turns race results into label text with colour markup. Two components poll RaceService in
 * update(): one rewrites its label as a split appears and ages, the other fills its label once
 * after the run has finished, then rests until it is enabled again. Both take their signs and
 * colours from the same pair of helpers, which round to hundredths first so that the two agree.
 */
#include "race/split_display.hpp"

#include <cmath>
#include <cstdio>

#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/services/localization.hpp"
#include "platform/ui/label.hpp"
#include "race/race_service.hpp"

namespace race {

namespace {

// Channels of 0..1 are scaled to 0..255, and the added 0.5 makes the truncating cast round:
// kAheadColor gives 64, 217 and 89, so "[40d959]". Alpha is dropped.
std::string markup(eng::Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "[%02x%02x%02x]", int(c.r * 255.f + 0.5f), int(c.g * 255.f + 0.5f),
                  int(c.b * 255.f + 0.5f));
    return buf;
}

std::string coloured(float difference) {
    return markup(differenceColor(difference)) + formatDifference(difference) + "[-]";
}

}  // namespace

std::string formatDifference(float seconds) {
    // Rounding before the sign is chosen keeps a tiny loss from showing as "+0.00": 0.004 gives 0
    // hundredths and prints "-0.00", 0.126 gives 13 and prints "+0.13".
    const long hundredths = std::lround(std::fabs(double(seconds)) * 100.0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%ld.%02ld", seconds > 0.f && hundredths > 0 ? '+' : '-',
                  hundredths / 100, hundredths % 100);
    return buf;
}

eng::Color differenceColor(float seconds) {
    return std::lround(double(seconds) * 100.0) > 0 ? kBehindColor : kAheadColor;
}

void SplitNotice::fields(eng::Fields& f) {
    f("ShowSeconds", ShowSeconds);
}

void SplitNotice::update() {
    eng::Label* label = gameObject().getComponent<eng::Label>();
    if (!label) return;
    const RaceService* race = engine().findService<RaceService>();
    const SplitResult* split = race ? race->lastSplit() : nullptr;
    // A non-null split implies a non-null race, so testing split first covers both dereferences.
    const bool fresh = split && race->running() && time().time() - race->lastSplitTime() < ShowSeconds;
    if (!fresh) {
        if (!label->text.empty()) label->setText("");
        return;
    }
    std::string text;
    if (split->difference) {
        text = formatDifference(*split->difference);
        label->setColor(differenceColor(*split->difference));
    } else {
        text = formatRunTime(split->clock);
        label->setColor({1.f, 1.f, 1.f, 1.f});
    }
    if (label->text != text) label->setText(text);
}

void SplitTable::onEnable() {
    // The next update() then builds the table from the latest finished run.
    m_filled = false;
}

void SplitTable::update() {
    if (m_filled) return;
    eng::Label* label = gameObject().getComponent<eng::Label>();
    const RaceService* race = engine().findService<RaceService>();
    if (!label || !race || !race->finished()) return;
    label->setText(text(*race, engine().findService<eng::Localization>()));
    m_filled = true;
}

std::string SplitTable::text(const RaceService& race, const eng::Localization* words) {
    auto word = [words](std::string_view key, const char* english) {
        return words && words->hasKey(key) ? words->text(key) : std::string(english);
    };
    // Needs a finished run: the result is dereferenced unchecked, and update() tests it before
    // calling here.
    const Replay& run = *race.finished();
    std::string out;
    auto row = [&](const std::string& name, float clock, std::optional<float> difference) {
        out += name + "   " + formatRunTime(clock);
        if (difference) out += "   " + coloured(*difference);
        out += "\n";
    };
    // Numbered in the order passed: the checkpoints' own names are longer than the window has room for.
    int n = 0;
    for (const SplitResult& s : race.splits())
        row(std::to_string(++n), s.clock, s.difference);
    std::optional<float> finish;
    // Without a best run the finish row has no difference. With one, 61.0 against 62.5 gives -1.5,
    // shown as "-1.50" in the ahead colour.
    if (race.best()) finish = run.finishClock - race.best()->finishClock;
    row(word("split_finish", "Finish"), run.finishClock, finish);
    if (race.finishedIsNewBest()) out += markup(kAheadColor) + word("best_run", "Best run!") + "[-]";
    return out;
}

}  // namespace race
