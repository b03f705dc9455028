/*
 * Hands whatever enters the volume to the level manager's respawn and then traces the event;
 * without a manager it logs a warning and moves nothing.
 */
#include "level/spawner_transform.hpp"

#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/engine.hpp"

void SpawnerTransform::onTriggerEnter(eng::Collider& other) {
    GameManager* manager = GameManager::instance.get();
    // Unlike KillZone, this warns on every entry.
    if (!manager) {
        eng::Log::warn("level", "respawn volume '" + gameObject().path() +
                                    "' has no level manager to take a spawn point from");
        return;
    }
    manager->respawn(other.gameObject());
    engine().trace().event("respawn", {{"volume", gameObject().name}});
}
