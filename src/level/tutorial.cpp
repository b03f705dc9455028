/*
 * Reacts only when the entering collider's own object is tagged Player; either reference may be
 * unset without stopping the other from being switched.
 */
#include "level/tutorial.hpp"

#include "platform/physics/collider.hpp"

void Tutorial::fields(eng::Fields& f) {
    f("toDeactive", toDeactive);
    f("toActive", toActive);
}

void Tutorial::onTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (eng::GameObject* o = toDeactive.get()) o->setActive(false);
    if (eng::GameObject* o = toActive.get()) o->setActive(true);
}
