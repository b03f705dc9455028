#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/time.hpp"
#include "platform/scene/routine_scheduler.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/trace.hpp"

namespace eng {

class Engine;

// An engine-wide service (physics world, input, audio, renderer...). Services are created on
// first use by `Engine::service<T>()` with a constructor taking the engine, and hook into the
// frame at the steps they need.
class Subsystem {
  public:
    virtual ~Subsystem() = default;
    // Frame step 1, after each fixed step's fixedUpdate calls (the physics step, triggers).
    virtual void fixedStep() {}
    // Frame step 2: sample devices and scripted input.
    virtual void beginFrame() {}
    // Frame step 6.
    virtual void render() {}
    // After the frame's destroys: tidy up.
    virtual void endFrame() {}
    // All objects of the old scene are gone; the new one is about to be created.
    virtual void sceneCleared() {}
};

struct EngineOptions {
    std::string assetsDir;     // empty: PARKOUR_ASSETS or the source tree's assets/
    std::string dataDir;       // the user's data folder (preferences); empty: PARKOUR_DATA_DIR or XDG
    bool memoryPrefs = false;  // the preference service keeps everything in memory (tests)
    bool headless = true;
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& time() { return m_time; }
    const Time& time() const { return m_time; }
    Scene& scene() { return *m_scene; }
    RoutineScheduler& routines() { return *m_routines; }
    SceneManager& scenes() { return *m_scenes; }
    Trace& trace() { return m_trace; }
    const EngineOptions& options() const { return m_options; }
    const std::string& assetsDir() const { return m_options.assetsDir; }
    std::string assetPath(std::string_view relative) const;

    // Runs one whole frame of `realDelta` seconds, in the documented order.
    void frame(double realDelta);
    void runFrames(int count, double realDelta = 1.0 / 60.0);
    void runSeconds(double seconds, double realDelta = 1.0 / 60.0);

    template <class T>
    T& service() {
        if (T* existing = findService<T>()) return *existing;
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        m_services.push_back({&typeid(T), std::move(owned)});
        ++m_servicesVersion;
        return ref;
    }
    template <class T>
    T* findService() const {
        // A type's description is most often one object, so addresses are compared first: a
        // comparison of descriptions compares their names, as strings, when they come from
        // different libraries (and services are looked up many times a frame).
        const std::type_info& wanted = typeid(T);
        for (auto& [type, s] : m_services)
            if (type == &wanted) return static_cast<T*>(s.get());
        for (auto& [type, s] : m_services)
            if (*type == wanted) return static_cast<T*>(s.get());
        return nullptr;
    }
    // Goes up whenever a service is added or replaced, so a lookup that found nothing need
    // not be repeated until it moves.
    std::uint64_t servicesVersion() const { return m_servicesVersion; }
    // Installs a service made elsewhere (an audio device chosen at start, a renderer).
    template <class T>
    T& setService(std::unique_ptr<T> service) {
        ++m_servicesVersion;
        for (auto& [type, s] : m_services)
            if (*type == typeid(T)) {
                s = std::move(service);
                return static_cast<T&>(*s);
            }
        T& ref = *service;
        m_services.push_back({&typeid(T), std::move(service)});
        return ref;
    }

    // Called between frames by code that must not run inside one (a network client's
    // notifications): runs at the start of the next frame, in the order queued.
    void post(std::function<void()> task) { m_posted.push_back(std::move(task)); }

    void notifySceneCleared();

  private:
    EngineOptions m_options;
    Time m_time;
    Trace m_trace;
    std::vector<std::pair<const std::type_info*, std::unique_ptr<Subsystem>>> m_services;
    std::uint64_t m_servicesVersion = 0;
    std::unique_ptr<RoutineScheduler> m_routines;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<SceneManager> m_scenes;
    std::vector<std::function<void()>> m_posted;
};

}  // namespace eng
