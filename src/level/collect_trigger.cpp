/*
 * Adds a pickup to the shared counter when an object tagged Player enters, then releases the burst
 * and destroys the collectible.
 */
#include "level/collect_trigger.hpp"

#include "level/collect_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/engine.hpp"

void CollectTrigger::fields(eng::Fields& f) {
    f("particles", particles);
}

void CollectTrigger::onTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player") || gameObject().destroyPending()) return;
    CollectManager* counter = CollectManager::Instance.get();
    // Without a counter the collectible stays where it is and can be picked up later.
    if (!counter) return;
    ++counter->totalCount;
    if (eng::GameObject* burst = particles.get()) {
        // Detached first, because a child would be destroyed together with the collectible.
        burst->transform().setParent(nullptr);
        burst->setActive(true);
    }
    engine().trace().event("collected",
                           {{"name", gameObject().name}, {"total", std::int64_t(counter->totalCount)}});
    scene().destroy(gameObject());
}
