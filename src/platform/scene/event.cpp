/*
 * Raises events in two stages: calls wired in scene data go through invokeMethod, which looks for
 * the named operation on the target's components, and then the listeners added from code receive
 * the raised value.
 */
#include "platform/scene/event.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

void Event::invoke(const MethodArg& raised) {
    // Copies: a handler may rewire the event it is called from.
    auto calls = m_calls;
    for (auto& call : calls) {
        GameObject* target = call.target.get();
        if (!target) continue;  // a missing scene reference is skipped
        invokeMethod(*target, call.method, call.arg.empty() ? raised : MethodArg(call.arg));
    }
    // Copied only after the wired calls have run, so a listener added by one of them is already
    // heard this time, while one removed by another listener during the loop still runs.
    auto listeners = m_listeners;
    for (auto& [id, listener] : listeners)
        listener(raised);
}

bool invokeMethod(GameObject& target, std::string_view qualified, const MethodArg& arg) {
    std::string_view type, method = qualified;
    // The last dot splits the name: "MobileLevelMenu.RestartLevel" gives type MobileLevelMenu and
    // method RestartLevel. Without a dot the type stays empty and no component is ruled out by its
    // type.
    if (auto dot = qualified.rfind('.'); dot != std::string_view::npos) {
        type = qualified.substr(0, dot);
        method = qualified.substr(dot + 1);
    }
    for (auto& c : target.components()) {
        if (!type.empty() && c->typeName() != type) continue;
        MethodLookup lookup(method);
        c->methods(lookup);
        if (lookup.found()) {
            lookup.invoker()(*c, arg);
            return true;
        }
    }
    Log::warn("scene", "'" + target.path() + "' has no operation '" + std::string(qualified) + "'");
    return false;
}

int Event::addListener(std::function<void(const MethodArg&)> listener) {
    int id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void Event::removeListener(int id) {
    std::erase_if(m_listeners, [id](auto& l) { return l.first == id; });
}

}  // namespace eng
