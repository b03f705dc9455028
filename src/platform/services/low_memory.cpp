/*
 * Hands out ids for low-memory listeners and, when a warning is raised, counts, logs and traces it
 * before calling them.
 */
#include "platform/services/low_memory.hpp"

#include <algorithm>

#include "platform/core/log.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/trace.hpp"

namespace eng {

int LowMemory::subscribe(Listener listener) {
    int id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void LowMemory::unsubscribe(int id) {
    std::erase_if(m_listeners, [id](const auto& l) { return l.first == id; });
}

void LowMemory::raise() {
    ++m_warnings;
    Log::warn("memory", "the system is low on memory");
    m_engine.trace().event("low_memory", {});
    auto listeners = m_listeners;  // a listener may unsubscribe (or destroy another) meanwhile
    // An empty std::function throws when called, so such an entry is skipped.
    for (auto& [id, listener] : listeners)
        if (listener) listener();
}

void LowMemory::unloadUnusedAssets() {
    // Not called by raise(); a listener or other caller has to ask for it.
    m_engine.scenes().dropCachedPrefabs();
}

}  // namespace eng
