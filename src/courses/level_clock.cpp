/*
 * Finds the scene's GameManager, stores the two preferences that select a timed run, and returns
 * three callbacks that read live values from the manager and its UI controller. They capture a
 * handle instead of the raw pointer, so each one tests it before reading.
 */
#include "courses/level_clock.hpp"

#include "level/game_manager.hpp"
#include "level/play_mode.hpp"
#include "services/pref_keys.hpp"
#include "level/ui_controller.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"

namespace courses {

std::optional<RouteBot::Clock> timedLevelClock(eng::Engine& engine) {
    GameManager* manager = engine.scene().findComponent<GameManager>();
    if (!manager) return std::nullopt;
    eng::Preferences& prefs = engine.service<eng::Preferences>();
    storePlayMode(prefs, PlayMode::Single);
    prefs.setInt(prefkeys::freeRunFlag(manager->levelName), 1);
    eng::Handle<GameManager> gm(manager);
    RouteBot::Clock clock;
    clock.running = [gm] {
        const UIController* ui = gm ? gm->_uiController.get() : nullptr;
        return ui && (!ui->stop || ui->delStop);
    };
    clock.finished = [gm]() -> std::optional<double> {
        // Zero stars means still running. Once stars are set, a missing UI controller gives a time
        // of 0 rather than nullopt, so the run still counts as finished.
        if (!gm || gm->starNumber == 0) return std::nullopt;
        const UIController* ui = gm->_uiController.get();
        return ui ? double(ui->time) : 0.0;
    };
    clock.stars = [gm] { return gm ? gm->starNumber : 0; };
    return clock;
}

}  // namespace courses
