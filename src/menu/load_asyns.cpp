/*
 * Loads the scene at sceneIndex in the background from an object that outlives the scene change.
 * start() begins the load, and update() polls it, reports success or failure, and then removes the
 * object.
 */
#include "menu/load_asyns.hpp"

#include <cstdint>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/trace.hpp"

using namespace eng;

void loadAsyns::fields(Fields& f) {
    f("percent", percent);
    f("sceneIndex", sceneIndex);
}

void loadAsyns::start() {
    // Detached first, so that it does not go down with a parent belonging to the old scene.
    gameObject().transform().setParent(nullptr, true);
    scene().dontDestroyOnLoad(gameObject());
    m_load = engine().scenes().loadAsync(sceneIndex);
}

// Reports on the frame the load completes and goes away on the next one.
void loadAsyns::update() {
    if (m_reported) {
        scene().destroy(gameObject());
        return;
    }
    if (!m_load || !m_load->isDone()) return;
    percent = m_load->progress();
    if (m_load->failed())
        Log::warn("menu", "loading the scene at build index " + std::to_string(sceneIndex) + " failed");
    else
        Log::debug("menu", "Loading complete");
    engine().trace().event(
        "background_load_done",
        {{"index", std::int64_t(sceneIndex)}, {"percent", double(percent)}, {"failed", m_load->failed()}});
    // Released only after the trace has read failed(); from here m_reported alone steers update().
    m_load.reset();
    m_reported = true;
}
