#include "platform/scene/engine.hpp"

#include <filesystem>

#include "platform/core/log.hpp"
#include "platform/core/paths.hpp"

namespace eng {

Engine::Engine(EngineOptions options) : m_options(std::move(options)) {
    if (m_options.assetsDir.empty()) m_options.assetsDir = defaultAssetsDir();
    if (m_options.dataDir.empty() && !m_options.memoryPrefs) m_options.dataDir = defaultDataDir();
    m_trace.setClock([this] { return m_time.time(); });
    m_routines = std::make_unique<RoutineScheduler>(m_time);
    m_scenes = std::make_unique<SceneManager>(*this);
    m_scene = std::make_unique<Scene>(SceneContext{*this, m_time, *m_routines, m_trace, *m_scenes});
    m_scenes->loadBuildList();
}

Engine::~Engine() {
    // Objects go first, while the services their components talk to still exist.
    m_scene.reset();
    m_routines.reset();
    while (!m_services.empty())
        m_services.pop_back();
}

std::string Engine::assetPath(std::string_view relative) const {
    return (std::filesystem::path(m_options.assetsDir) / std::string(relative)).string();
}

void Engine::notifySceneCleared() {
    for (auto& [type, s] : m_services)
        s->sceneCleared();
}

// One frame. The game's rules rely on this order.
void Engine::frame(double realDelta) {
    // Work handed over between frames (network notifications), in the order it came.
    if (!m_posted.empty()) {
        auto tasks = std::move(m_posted);
        m_posted.clear();
        for (auto& task : tasks)
            task();
    }

    const int steps = m_time.beginFrame(realDelta);
    m_scene->runStarts();

    // 1. Fixed steps owed by scaled time: fixedUpdate, then the physics step and triggers.
    for (int i = 0; i < steps; ++i) {
        m_time.beginFixedStep();
        m_scene->runFixedUpdate();
        for (std::size_t s = 0; s < m_services.size(); ++s)
            m_services[s].second->fixedStep();
        m_time.endFixedStep();
    }

    // 2. Input: pressed and released edges belong to this frame.
    for (std::size_t s = 0; s < m_services.size(); ++s)
        m_services[s].second->beginFrame();

    // 3. Start for components that have not started, then every update.
    m_scene->runStarts();
    m_scene->runUpdate();

    // 4. Routines waiting for the next frame, for seconds or for a condition.
    m_routines->resumeFrameWaits();

    // 5. Late updates (cameras follow what moved).
    m_scene->runLateUpdate();

    // 6. Render.
    for (std::size_t s = 0; s < m_services.size(); ++s)
        m_services[s].second->render();

    // 7. Routines waiting for the end of the frame.
    m_routines->resumeEndOfFrameWaits();

    // 8. Deferred destruction, then a pending scene change.
    m_scene->processDestroys();
    m_routines->collect();
    m_scenes->advance();
    for (std::size_t s = 0; s < m_services.size(); ++s)
        m_services[s].second->endFrame();
}

void Engine::runFrames(int count, double realDelta) {
    for (int i = 0; i < count; ++i)
        frame(realDelta);
}

void Engine::runSeconds(double seconds, double realDelta) {
    int frames = int(seconds / realDelta + 0.5);
    runFrames(frames, realDelta);
}

}  // namespace eng
