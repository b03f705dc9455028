/*
 * Ends the run through the shared level manager on entry; the play mode is read afresh each time,
 * and a missing manager is logged rather than treated as an error.
 */
#include "level/end_trigger.hpp"

#include "level/game_manager.hpp"
#include "level/play_mode.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"

void EndTrigger::onTriggerEnter(eng::Collider&) {
    if (storedPlayMode(engine().service<eng::Preferences>()) == PlayMode::Network) return;
    if (GameManager* manager = GameManager::instance.get())
        manager->GameEnd();
    else
        eng::Log::warn("level", "finish '" + gameObject().path() + "' has no level manager to end the run");
}
