/*
 * Picks a skin number once at start, from the run's granted skin or else the stored one, and
 * switches the matching body model on.
 */
#include "player/change_player_skin.hpp"

#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "player/once_game_skin.hpp"
#include "services/pref_keys.hpp"

void ChangePlayerSkin::start() {
    const OnceGameSkin& run = engine().service<OnceGameSkin>();
    if (run.SkinRewarded)
        show(run.ChosenSkin);
    else if (prefkeys::has(engine().service<eng::Preferences>(), prefkeys::kSkin))
        show(prefkeys::read(engine().service<eng::Preferences>(), prefkeys::kSkin));
}

void ChangePlayerSkin::show(int skin) {
    // Without this, falling back to skin 0 would index an empty list.
    if (playerObject.empty()) return;
    // With three models, -1, 3 and a number whose slot is unassigned all become 0.
    if (skin < 0 || std::size_t(skin) >= playerObject.size() || !playerObject[std::size_t(skin)]) {
        eng::Log::warn("player", "skin " + std::to_string(skin) + " has no model here; skin 0 is shown");
        skin = 0;
    }
    for (auto& model : playerObject)
        if (model) model->setActive(false);
    if (auto& chosen = playerObject[std::size_t(skin)]) chosen->setActive(true);
}
