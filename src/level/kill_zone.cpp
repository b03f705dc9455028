/*
 * Turns a trigger entry into one of two outcomes: with both flags off, the death of whatever
 * entered; otherwise a respawn through the level manager, followed by extra time unless isFreeRun
 * is set. isFreeRun wins over addExtraTime, so a free run does not kill here.
 */
#include "level/kill_zone.hpp"

#include <utility>

#include "level/game_manager.hpp"
#include "level/level_objects.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void KillZone::fields(Fields& f) {
    f("addExtraTime", addExtraTime);
    f("isFreeRun", isFreeRun);
}

void KillZone::onTriggerEnter(Collider& other) {
    GameObject& entering = other.gameObject();
    if (!isFreeRun && !addExtraTime) {
        if (!killPlayer(entering))
            Log::warn("level", "kill zone '" + gameObject().path() + "': '" + entering.path() +
                                   "' has no damage handler to die with");
        return;
    }
    GameManager* manager = GameManager::instance.get();
    if (!manager) {
        // The exchange sets the flag and returns its old value, so a missing manager is logged on
        // the first entry only.
        if (!std::exchange(m_warned, true))
            Log::warn("level", "kill zone '" + gameObject().path() +
                                   "' has no level manager to take a spawn point from");
        return;
    }
    manager->respawn(entering);
    engine().trace().event("kill_zone", {{"zone", gameObject().name}, {"penalty", !isFreeRun}});
    if (!isFreeRun) manager->AddPlayerExtraTime();
}
