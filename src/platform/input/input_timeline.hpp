#pragma once

// Scripted input timelines for the headless runner and bots: a JSON array of entries, each
// with a time in unscaled seconds and one action:
//
//     [ {"t": 0, "axis": {"Vertical": 1}},
//       {"t": 1.5, "press": "Jump"}, {"t": 2, "release": "Jump"},
//       {"t": 3, "tap": [640, 360]},
//       {"t": 4, "look": [5, 0]},
//       {"t": 5, "pressKey": "Escape"}, {"t": 5.1, "releaseKey": "Escape"},
//       {"t": 6, "touch": "down", "id": 1, "pos": [100, 200]} ]
//
// "press" and "release" also take a list of names; "touch" is down, move, up or cancel.

#include <string>
#include <string_view>
#include <vector>

#include "platform/input/scripted_input.hpp"

namespace eng {

struct InputTimeline {
    std::vector<ScriptedAction> actions;
    // One line per entry that could not be used (already logged); the other entries are kept.
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// `origin` names the text in log lines (a file path). A syntax error is reported with its line
// and column. The actions come sorted by time (entries of equal time keep their order).
InputTimeline parseInputTimeline(std::string_view json, std::string_view origin);
InputTimeline loadInputTimeline(const std::string& path);

class Input;
// Logs a warning for each button or axis name in the timeline that `input` does not know (once
// a name) and returns those names: such entries would silently do nothing.
std::vector<std::string> warnUnknownNames(const InputTimeline& timeline, const Input& input,
                                          std::string_view origin);

}  // namespace eng
