#pragma once

// The platform's low-memory warning (a phone asking apps to give memory back; on the desktop
// SDL's SDL_APP_LOWMEMORY). Components subscribe while they live; the window run raises it when
// the system warns, and tests raise it themselves.
//
//     int id = engine.service<eng::LowMemory>().subscribe([this] { freeWhatICan(); });
//     ...
//     engine.service<eng::LowMemory>().unsubscribe(id);

#include <functional>
#include <utility>
#include <vector>

#include "platform/scene/engine.hpp"

namespace eng {

class LowMemory : public Subsystem {
  public:
    using Listener = std::function<void()>;

    explicit LowMemory(Engine& engine) : m_engine(engine) {}

    int subscribe(Listener listener);
    void unsubscribe(int id);
    // Calls every listener subscribed when the warning came (one that unsubscribes another
    // during the call does not stop it from being called this time).
    void raise();
    // Drops what the engine keeps only to load faster later: the prefabs read so far.
    void unloadUnusedAssets();

    int warnings() const { return m_warnings; }
    std::size_t listeners() const { return m_listeners.size(); }

  private:
    Engine& m_engine;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
    int m_warnings = 0;
};

}  // namespace eng
