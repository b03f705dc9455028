/*
 * Starts the flag's descent on the player's touch and moves it a little each frame.
 */
#include "level/flag_trigger.hpp"

#include "platform/core/time.hpp"
#include "platform/physics/collider.hpp"

void FlagTrigger::fields(eng::Fields& f) {
    f("flag", flag);
    f("moveFlag", moveFlag);
}

void FlagTrigger::onTriggerEnter(eng::Collider& other) {
    if (other.gameObject().compareTag("Player")) moveFlag = true;
}

void FlagTrigger::update() {
    eng::GameObject* f = flag.get();
    if (!moveFlag || !f) return;
    f->transform().translate(eng::Vec3(0.f, -kSinkSpeed, 0.f) * time().deltaTime());
    // Tested after the move, so the flag stops slightly below the limit, by less than one frame's
    // step.
    if (f->transform().localPosition().y < kRestHeight) moveFlag = false;
}
