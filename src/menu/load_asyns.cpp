#include "menu/load_asyns.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_manager.hpp"

using namespace eng;

void loadAsyns::fields(Fields& f) {
    f("percent", percent);
    f("sceneIndex", sceneIndex);
}

void loadAsyns::start() {
    m_load = engine().scenes().loadAsync(sceneIndex);
}

// Seen only when this object outlives the switch (kept across loads) or the load waits for
// its activation: otherwise the new scene replaces it as the load completes.
void loadAsyns::update() {
    if (!m_load || !m_load->isDone()) return;
    percent = m_load->progress();
    if (m_load->failed())
        Log::warn("menu", "loading the scene at build index " + std::to_string(sceneIndex) + " failed");
    else
        Log::debug("menu", "Loading complete");
    m_load.reset();
}
