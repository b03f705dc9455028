#pragma once

// An event that scene data wires to operations by name, and code can listen to:
//
//     "onClick": [{"target": "/Canvas/Menu", "method": "MobileLevelMenu.RestartLevel"}]
//
// A call with an "arg" passes that fixed argument; one without passes the value the event is
// raised with (a slider's new value, a toggle's state), as a bound change handler expects.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/fields.hpp"
#include "platform/scene/game_object.hpp"  // targets are game objects
#include "platform/scene/methods.hpp"

namespace eng {

struct EventCall {
    Ref<GameObject> target;
    std::string method;  // "Type.Method" or "Method"
    std::string arg;     // fixed argument as text; empty passes the raised value

    void fields(Fields& f) {
        f("target", target);
        f("method", method);
        f("arg", arg);
    }
};

// Calls `Type.Method` (or just `Method`, on the first component that has it) on an object.
// Returns false, after logging why, when there is no such operation.
bool invokeMethod(GameObject& target, std::string_view qualifiedName, const MethodArg& arg);

class Event {
  public:
    void invoke(const MethodArg& raised = {});
    // Listeners added from code; not part of scene data.
    int addListener(std::function<void(const MethodArg&)> listener);
    void removeListener(int id);
    void removeAllListeners() { m_listeners.clear(); }

    std::vector<EventCall>& calls() { return m_calls; }
    std::vector<EventCall>& serializedList() { return m_calls; }

  private:
    std::vector<EventCall> m_calls;
    std::vector<std::pair<int, std::function<void(const MethodArg&)>>> m_listeners;
    int m_nextId = 1;
};

}  // namespace eng
