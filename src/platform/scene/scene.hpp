#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

class Engine;
class ObjectFactory;
class RoutineScheduler;
class Time;
class Trace;

// What a scene takes from the engine that runs it.
struct SceneContext {
    Engine& engine;  // handed to components (Component::engine()); the scene itself never uses it
    Time& time;
    RoutineScheduler& routines;
    Trace& trace;
    ObjectFactory& factory;  // prefabs and copies
};

// Every game object of the running game, in creation order. Loading a scene replaces the
// objects that are not kept across loads. Destruction is deferred to the end of the frame.
class Scene {
  public:
    explicit Scene(const SceneContext& context);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return m_engine; }
    Time& time() const { return m_time; }
    RoutineScheduler& routines() const { return m_routines; }

    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // A deep copy of `original` and its children; references inside the copied tree point to
    // the copies. Position and rotation are world values when given.
    GameObject& instantiate(const GameObject& original, std::optional<Vec3> position = {},
                            std::optional<Quat> rotation = {}, Transform* parent = nullptr);
    // assets/prefabs/NAME.json; null (and a log line) when it cannot be read.
    GameObject* instantiatePrefab(std::string_view prefab, std::optional<Vec3> position = {},
                                  std::optional<Quat> rotation = {}, Transform* parent = nullptr);

    // Takes effect at the end of the frame (after `delay` scaled seconds when given).
    void destroy(GameObject& object, double delay = 0);
    void destroy(Component& component);
    // Kept when another scene is loaded.
    void dontDestroyOnLoad(GameObject& object);
    bool persistent(const GameObject& object) const;

    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // "/A/B" from the roots, or a bare name anywhere (the first active match).
    GameObject* find(std::string_view pathOrName) const;
    template <class T>
    T* findComponent(bool includeInactive = false) const {
        for (auto& o : m_objects)
            if (!o->m_destroyPending && (includeInactive || o->activeInHierarchy()))
                if (auto* c = o->getComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : m_objects)
            if (!o->m_destroyPending && (includeInactive || o->activeInHierarchy()))
                for (auto* c : o->getComponents<T>())
                    out.push_back(c);
        return out;
    }

    const std::vector<std::unique_ptr<GameObject>>& objects() const { return m_objects; }
    const std::vector<Transform*>& rootTransforms() const { return m_roots; }
    std::size_t componentCount() const { return m_components.size(); }
    // Goes up whenever a component is added or destroyed, or an object is destroyed or moves to
    // another parent: what a search of the hierarchy found stays true while it stays the same.
    std::uint64_t structureVersion() const { return m_structureVersion; }

    // Objects created inside a batch get their awake and enable calls when the outermost
    // batch ends, once all their fields and references are set (scene loading, copies).
    class Batch {
      public:
        explicit Batch(Scene& s) : m_scene(s) { ++m_scene.m_batchDepth; }
        ~Batch() {
            if (--m_scene.m_batchDepth == 0) m_scene.activateBatch();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

      private:
        Scene& m_scene;
    };

    // --- driven by the engine ---
    void runStarts();
    void runFixedUpdate();
    void runUpdate();
    void runLateUpdate();
    void processDestroys();
    // Destroys every object that is not kept across loads, at once (a scene change).
    void clear();

  private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void componentAdded(Component& c);
    void activateBatch();
    void destroyNow(GameObject& object);
    // Frees what destroyNow removed, in one pass over the scene's lists.
    void sweepRemoved();
    void attachRoot(GameObject& object);
    void detachRoot(GameObject& object);
    // Runs one per-frame step on the live, started components of its list, in creation order,
    // and lets go of those that turn out to leave the step alone.
    template <class F>
    void runStep(std::vector<Component*>& list, unsigned char step, F&& f);
    void forgetComponent(Component* c);
    void dropForgotten();

    Engine& m_engine;
    Time& m_time;
    RoutineScheduler& m_routines;
    Trace& m_trace;
    ObjectFactory& m_factory;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Transform*> m_roots;
    std::vector<Component*> m_components;  // creation order; null once destroyed
    // The components that may take part in each per-frame step: as m_components, less those
    // known to leave the step alone.
    std::vector<Component*> m_fixedUpdaters, m_updaters, m_lateUpdaters;
    std::vector<Component*> m_forgotten;  // destroyed on their own, still to be taken off the lists
    std::uint64_t m_structureVersion = 0;
    bool m_startsPending = false;  // a component went live without having started yet
    std::vector<Handle<Component>> m_pendingActivation;
    std::vector<Handle<GameObject>> m_pendingDestroy;
    std::vector<Handle<Component>> m_pendingComponentDestroy;
    std::vector<std::pair<Handle<GameObject>, double>> m_delayedDestroy;
    std::vector<Handle<GameObject>> m_persistent;
    int m_batchDepth = 0;
    bool m_removedObjects = false;  // destroyNow ran since the last sweep
    bool m_componentHoles = false;  // a component destroyed on its own left a null in the lists
    bool m_clearing = false;
};

}  // namespace eng
