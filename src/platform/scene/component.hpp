#pragma once

#include <string_view>

#include "platform/scene/fields.hpp"
#include "platform/scene/methods.hpp"
#include "platform/scene/object.hpp"
#include "platform/scene/routine.hpp"

namespace eng {

class GameObject;
class Transform;
class Scene;
class Engine;
class Time;
class Collider;
struct ControllerHit;

// Base of every behaviour. The engine calls the steps below; each runs only while the
// component is enabled and its object is active in the hierarchy (awake runs once, when the
// object is first active, even for a disabled component).
class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *m_gameObject; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    const Time& time() const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Enabled, on an active object, and not destroyed.
    bool isActiveAndEnabled() const { return m_live; }
    bool started() const { return m_started; }
    std::string_view typeName() const;

    template <class T>
    T* getComponent() const;

    // --- life cycle, in the order the engine calls them ---
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The three per-frame steps. These base versions do nothing but tell the scene that the
    // component leaves the step alone, so the scene stops calling it there (a scene holds
    // hundreds of components that never take part in a frame). An override never calls them.
    virtual void fixedUpdate() { m_steps &= ~kFixedUpdateStep; }
    virtual void update() { m_steps &= ~kUpdateStep; }
    virtual void lateUpdate() { m_steps &= ~kLateUpdateStep; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onControllerColliderHit(const ControllerHit&) {}

    // The scene-configurable fields and the operations scene data can bind by name.
    virtual void fields(Fields&) {}
    virtual void methods(Methods&) {}

    // --- routines ---
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool routineRunning(RoutineId id) const;

  private:
    friend class GameObject;
    friend class Scene;
    void refreshLive();

    static constexpr unsigned char kFixedUpdateStep = 1, kUpdateStep = 2, kLateUpdateStep = 4;

    GameObject* m_gameObject = nullptr;
    // The per-frame steps the component may still take part in (a bit goes once it turns out
    // not to override that step).
    unsigned char m_steps = kFixedUpdateStep | kUpdateStep | kLateUpdateStep;
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_live = false;
    bool m_destroyPending = false;
};

}  // namespace eng
