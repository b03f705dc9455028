/*
 * Moves the object that enters to the position of `pos` and then reports the bonus achievement,
 * which can also be triggered on its own by method name.
 */
#include "level/end_mario.hpp"

#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/game_services.hpp"

void EndMario::fields(eng::Fields& f) {
    f("pos", pos);
}

void EndMario::methods(eng::Methods& m) {
    m("GetAcvhiev", &EndMario::GetAcvhiev);
}

void EndMario::onTriggerEnter(eng::Collider& other) {
    if (eng::GameObject* target = pos.get())
        other.gameObject().transform().setPosition(target->transform().position());
    else
        eng::Log::warn("level", "bonus exit '" + gameObject().path() + "' has no pos to put players back at");
    // Reported even when `pos` is missing: the warning concerns only the move, and the passage
    // still counts.
    GetAcvhiev();
}

void EndMario::GetAcvhiev() {
    eng::GameServices& services = eng::GameServices::of(engine());
    if (services.signedIn()) services.reportProgress(kBonusAchievement, 100.0);
}
