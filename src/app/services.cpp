#include "app/services.hpp"

#include "app/registration.hpp"

#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/net/network_service.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/registry.hpp"
#include "platform/services/local_game_services.hpp"
#include "platform/services/localization.hpp"
#include "platform/ui/achievements_panel.hpp"
#include "race/race_service.hpp"
#include "server/embedded.hpp"
#include "services/pref_keys.hpp"

namespace app {

void installServices(eng::Engine& engine, bool) {
    // Scene files name component types; they must all be known before the first scene loads.
    registerGameComponents(eng::ComponentRegistry::instance());
    // Input first: services sample in the order they were made, and the interface reads
    // this frame's touches after input has taken them.
    engine.service<eng::Input>();
    // The sound device opens now rather than at the first sound (headless: the silent one).
    auto& audio = engine.service<eng::Audio>();
    auto& prefs = engine.service<eng::Preferences>();
    if (prefkeys::has(prefs, prefkeys::kSound)) audio.setMasterVolume(prefkeys::read(prefs, prefkeys::kSound));
    // The start language is chosen (and stored) before the first label asks for a text.
    engine.service<eng::Localization>();
    // Achievements and best scores are kept on this machine, shown on a plain panel.
    auto services = std::make_unique<eng::LocalGameServices>(engine);
    services->setPresenter([&engine](const std::vector<eng::AchievementProgress>& list) {
        eng::showAchievementsPanel(engine.scene(), list);
    });
    engine.setService<eng::GameServices>(std::move(services));
    // When no multiplayer service answers at the configured address on this machine, the game
    // starts one in-process on loopback.
    engine.service<eng::net::NetworkService>().setLocalServerFactory(server::embeddedServerFactory());
    // Timed runs become replays in the data folder; the best of each map is raced as a ghost.
    engine.service<race::RaceService>();
}

}  // namespace app
