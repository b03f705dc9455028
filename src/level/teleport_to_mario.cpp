/*
 * Moves the object of whichever collider enters the trigger to the target's position, without
 * filtering by tag; with no target set it only logs a warning.
 */
#include "level/teleport_to_mario.hpp"

#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"

void TeleportToMario::fields(eng::Fields& f) {
    f("marioLevel", marioLevel);
}

void TeleportToMario::onTriggerEnter(eng::Collider& other) {
    if (eng::GameObject* target = marioLevel.get())
        other.gameObject().transform().setPosition(target->transform().position());
    else
        eng::Log::warn("level", "teleport '" + gameObject().path() + "' has no marioLevel to send anyone to");
}
