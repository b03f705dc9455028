/*
 * Looks up the engine's game services and, when none are installed, creates and installs the local
 * provider.
 */
#include "platform/services/game_services.hpp"

#include "platform/services/local_game_services.hpp"

namespace eng {

GameServices& GameServices::of(Engine& engine) {
    if (GameServices* installed = engine.findService<GameServices>()) return *installed;
    return engine.setService<GameServices>(std::make_unique<LocalGameServices>(engine));
}

}  // namespace eng
