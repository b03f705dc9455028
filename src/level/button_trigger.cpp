/*
 * Entering starts the platform once; staying moves the button a fraction of the remaining way each
 * step.
 */
#include "level/button_trigger.hpp"

#include "level/move_platform.hpp"

void ButtonTrigger::fields(eng::Fields& f) {
    f("platform", platform);
    f("button", button);
    f("speed", speed);
    f("startPos", startPos);
    f("endPos", endPos);
}

void ButtonTrigger::onTriggerEnter(eng::Collider&) {
    if (MovePlatform* p = platform.get()) p->OpenClosePlatform();
}

void ButtonTrigger::onTriggerStay(eng::Collider&) {
    eng::GameObject* b = button.get();
    if (!b) return;
    eng::Transform& t = b->transform();
    // Starts from the current position, so a `speed` below 1 slows toward the end; 1 arrives at
    // once.
    if (!eng::sameVector(t.position(), endPos)) t.setPosition(eng::slerp(t.position(), endPos, speed));
}
