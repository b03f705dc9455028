/*
 * Moves the level manager's respawn point on entry, reports the checkpoint to the manager, then
 * destroys the linked object and itself.
 */
#include "level/checkpoint_trigger.hpp"

#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void CheckpointTrigger::fields(Fields& f) {
    f("toDest", toDest);
}

void CheckpointTrigger::onTriggerEnter(Collider&) {
    // Taken already this frame (its destruction waits for the frame's end).
    if (gameObject().destroyPending()) return;
    GameManager* manager = GameManager::instance.get();
    if (!manager) {
        // Returning here leaves the checkpoint in place, so a later entry can still take it once a
        // manager exists.
        Log::warn("level",
                  "checkpoint '" + gameObject().path() + "' has no level manager to move the spawn point of");
        return;
    }
    manager->spawnPosition = transform().position();
    engine().trace().event("checkpoint", {{"name", gameObject().name}});
    manager->checkpointReached(gameObject().name);
    if (GameObject* extra = toDest.get()) scene().destroy(*extra);
    scene().destroy(gameObject());
}
