/*
 * Turns a JSON timeline into scripted actions sorted by time. loadInputTimeline() reads a file and
 * hands its text to parseInputTimeline(), which passes each array element to readEntry() and
 * gathers the error texts. A bad entry does not stop the ones after it, while a file that cannot
 * be opened, a syntax error or a top level that is not an array yields no actions.
 * warnUnknownNames() is a separate step, run on a finished timeline once there is an Input that
 * knows its names.
 */
#include "platform/input/input_timeline.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/core/format.hpp"
#include "platform/core/log.hpp"
#include "platform/input/input.hpp"

namespace eng {

namespace {

using json = nlohmann::json;

constexpr std::string_view kChannel = "input";

// Writes `out` before the final check, so callers must not use it when this returns false.
bool readVec2(const json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = Vec2(j[0].get<float>(), j[1].get<float>());
    // Checked after the conversion to float, because a number such as 1e300 is finite as a double
    // but too large for a float.
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// Reads one entry into `out`; returns an error text, empty on success.
std::string readEntry(const json& e, std::vector<ScriptedAction>& out) {
    using K = ScriptedAction::Kind;
    if (!e.is_object()) return "is not an object";
    auto t = e.find("t");
    if (t == e.end() || !t->is_number()) return "has no numeric \"t\"";
    const double time = t->get<double>();
    if (!std::isfinite(time) || time < 0) return "has a negative or invalid \"t\"";

    static constexpr std::string_view kActions[] = {"press", "release",  "axis",       "look",
                                                    "tap",   "pressKey", "releaseKey", "touch"};
    // Counts every action key instead of stopping at the first, so an ambiguous entry is refused
    // rather than half used: {"t": 1, "press": "Jump", "tap": [1, 2]} counts 2.
    int actionCount = 0;
    std::string_view which;
    for (auto name : kActions)
        if (e.contains(std::string(name))) {
            ++actionCount;
            which = name;
        }
    if (actionCount == 0)
        return "has no action (press, release, axis, look, tap, pressKey, releaseKey, touch)";
    if (actionCount > 1) return "has more than one action";
    const json& v = e.at(std::string(which));

    ScriptedAction base;
    base.time = time;
    if (which == "press" || which == "release") {
        base.kind = which == "press" ? K::Press : K::Release;
        // A single name and a list take the same path from here and become one action per name,
        // all with the entry's time. {"t": 2, "press": ["Jump", "Run"]} gives two Press actions at
        // 2, in list order.
        std::vector<std::string> names;
        if (v.is_string()) {
            names.push_back(v.get<std::string>());
        } else if (v.is_array()) {
            for (const auto& n : v) {
                if (!n.is_string()) return "\"" + std::string(which) + "\" list holds a non-string";
                names.push_back(n.get<std::string>());
            }
        } else {
            return "\"" + std::string(which) + "\" is not a button name or a list of them";
        }
        for (auto& n : names) {
            if (n.empty()) return "names an empty button";
            ScriptedAction a = base;
            a.name = std::move(n);
            out.push_back(std::move(a));
        }
        return {};
    }
    if (which == "axis") {
        if (!v.is_object() || v.empty()) return "\"axis\" is not an object of axis values";
        // Collected apart and appended only once every value has passed, so {"Horizontal": 1,
        // "Vertical": "x"} adds nothing at all.
        std::vector<ScriptedAction> axes;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!it.value().is_number()) return "axis \"" + it.key() + "\" is not a number";
            const float value = it.value().get<float>();
            if (!std::isfinite(value)) return "axis \"" + it.key() + "\" is not finite";
            ScriptedAction a = base;
            a.kind = K::Axis;
            a.name = it.key();
            a.value = value;
            axes.push_back(std::move(a));
        }
        out.insert(out.end(), axes.begin(), axes.end());
        return {};
    }
    if (which == "look" || which == "tap") {
        ScriptedAction a = base;
        a.kind = which == "look" ? K::Look : K::Tap;
        if (!readVec2(v, a.vector)) return "\"" + std::string(which) + "\" is not [x, y]";
        out.push_back(a);
        return {};
    }
    if (which == "pressKey" || which == "releaseKey") {
        ScriptedAction a = base;
        a.kind = which == "pressKey" ? K::PressKey : K::ReleaseKey;
        if (!v.is_string()) return "\"" + std::string(which) + "\" is not a key name";
        // The match is exact, including case, and the name "Unknown" is refused like any other
        // unknown name.
        auto key = keyFromName(v.get<std::string>());
        if (!key) return "names an unknown key \"" + v.get<std::string>() + "\"";
        a.key = *key;
        out.push_back(a);
        return {};
    }
    // touch
    ScriptedAction a = base;
    if (!v.is_string()) return "\"touch\" is not down, move, up or cancel";
    const std::string phase = v.get<std::string>();
    if (phase == "down")
        a.kind = K::TouchDown;
    else if (phase == "move")
        a.kind = K::TouchMove;
    else if (phase == "up")
        a.kind = K::TouchUp;
    else if (phase == "cancel")
        a.kind = K::TouchCancel;
    else
        return "\"touch\" is \"" + phase + "\", not down, move, up or cancel";
    auto id = e.find("id");
    // is_number_integer() is also true for unsigned values, and one above the signed 64-bit
    // maximum would change its value in the conversion below. 9223372036854775808 is therefore
    // refused, while negative ids pass.
    if (id == e.end() || !id->is_number_integer() ||
        (id->is_number_unsigned() &&
         id->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())))
        return "touch has no integer \"id\"";
    a.touchId = id->get<std::int64_t>();
    // A cancel is applied by id alone, so it needs no "pos"; the other three phases do.
    if (a.kind != K::TouchCancel) {
        auto pos = e.find("pos");
        if (pos == e.end() || !readVec2(*pos, a.vector)) return "touch has no \"pos\": [x, y]";
    }
    out.push_back(a);
    return {};
}

}  // namespace

InputTimeline parseInputTimeline(std::string_view text, std::string_view origin) {
    InputTimeline timeline;
    // Logs first and then moves the message into the result. The origin goes only into the log
    // line, so the stored errors do not name the file.
    auto fail = [&](std::string message) {
        Log::error(kChannel, std::string(origin) + ": " + message);
        timeline.errors.push_back(std::move(message));
    };
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The parser counts bytes from 1 while textPosition() is given an offset from 0, so byte 5
        // becomes offset 4. Byte 0 is kept as it is, since subtracting from an unsigned zero would
        // wrap to a huge offset.
        fail(textPosition(text, e.byte == 0 ? 0 : e.byte - 1) + ": not valid JSON (" + e.what() +
             "); no scripted input loaded");
        return timeline;
    }
    if (!doc.is_array()) {
        fail("an input timeline is a JSON array of entries; no scripted input loaded");
        return timeline;
    }
    for (std::size_t i = 0; i < doc.size(); ++i) {
        std::string error = readEntry(doc[i], timeline.actions);
        // readEntry() returns the rest of a sentence, which gives lines such as: entry 2 has no
        // numeric "t"; entry skipped. Entries are counted from 0.
        if (!error.empty()) fail("entry " + std::to_string(i) + " " + error + "; entry skipped");
    }
    // Sorted once here, so scheduling a long timeline written in any order stays cheap.
    std::stable_sort(timeline.actions.begin(), timeline.actions.end(),
                     [](const ScriptedAction& a, const ScriptedAction& b) { return a.time < b.time; });
    return timeline;
}

InputTimeline loadInputTimeline(const std::string& path) {
    // Binary mode leaves line endings as stored, so the byte offset of a syntax error matches the
    // file.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        InputTimeline timeline;
        // A file that cannot be opened is reported like a parse failure, through the log and
        // `errors`, so callers need only check ok().
        std::string message = "cannot open the input timeline; no scripted input loaded";
        Log::error(kChannel, path + ": " + message);
        timeline.errors.push_back(std::move(message));
        return timeline;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parseInputTimeline(text.str(), path);
}

std::vector<std::string> warnUnknownNames(const InputTimeline& timeline, const Input& input,
                                          std::string_view origin) {
    using K = ScriptedAction::Kind;
    // Shared by buttons and axes: a name unknown as both is reported once, worded after whichever
    // action comes first in the timeline.
    std::set<std::string> warned;
    std::vector<std::string> unknown;
    for (const auto& a : timeline.actions) {
        const bool button = a.kind == K::Press || a.kind == K::Release;
        // The other kinds carry a key, a vector or a touch id instead of a name, so there is
        // nothing to look up.
        if (!button && a.kind != K::Axis) continue;
        if (button ? input.knowsButton(a.name) : input.knowsAxis(a.name)) continue;
        if (!warned.insert(a.name).second) continue;
        Log::warn(kChannel, std::string(origin) + ": no " + (button ? "button" : "axis") + " is called \"" +
                                a.name + "\"; its entries do nothing");
        unknown.push_back(a.name);
    }
    return unknown;
}

}  // namespace eng
