/*
 * Decides when a component wakes, goes live and stops, and forwards other requests to its object,
 * scene or the registry. setEnabled leads to refreshLive, which compares the wanted state with
 * m_live and calls onEnable or onDisable only when they differ.
 */
#include "platform/scene/component.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/registry.hpp"
#include "platform/scene/routine_scheduler.hpp"
#include "platform/scene/scene.hpp"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const {
    return m_gameObject->transform();
}
Scene& Component::scene() const {
    return m_gameObject->scene();
}
Engine& Component::engine() const {
    return m_gameObject->engine();
}
const Time& Component::time() const {
    return scene().time();
}

std::string_view Component::typeName() const {
    return ComponentRegistry::instance().nameOf(*this);
}

void Component::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    refreshLive();
}

// Calls awake the first time the object is active, and onEnable / onDisable whenever the
// component starts or stops taking part in the frame.
void Component::refreshLive() {
    if (!m_gameObject) return;
    GameObject& go = *m_gameObject;
    if (go.m_scene.m_batchDepth > 0 && !m_awoken) return;  // the batch activates it later
    bool active = go.activeInHierarchy() && !m_destroyPending && !go.m_destroyPending;
    if (active && !m_awoken) {
        // Set before the call, so an awake that leads back here does not run twice.
        m_awoken = true;
        awake();
        if (!go.activeInHierarchy() || m_destroyPending) return;  // awake may deactivate
    }
    // m_enabled is read after awake, so a component that disables itself there gets no onEnable.
    bool live = active && m_enabled;
    if (live == m_live) return;
    m_live = live;
    // Tells the scene that a component is still waiting for its start.
    if (live && !m_started) go.m_scene.m_startsPending = true;
    if (live)
        onEnable();
    else
        onDisable();
}

RoutineId Component::startRoutine(Routine routine) {
    // Only the object's state is checked: a disabled component on an active object passes.
    if (!m_gameObject || !m_gameObject->activeInHierarchy()) {
        Log::warn("routine", "routine not started: object '" + (m_gameObject ? m_gameObject->name : "?") +
                                 "' is inactive");
        return {};
    }
    return scene().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineId id) {
    if (id) scene().routines().stop(id);
}

void Component::stopAllRoutines() {
    scene().routines().stopAll(*this);
}

bool Component::routineRunning(RoutineId id) const {
    return id && scene().routines().running(id);
}

}  // namespace eng
