#include "netgame/registration.hpp"

#include "netgame/network_game_manager.hpp"
#include "netgame/network_player.hpp"
#include "netgame/network_ui_handler.hpp"
#include "platform/scene/registry.hpp"

void registerNetgameComponents(eng::ComponentRegistry& registry) {
    registry.add<NetworkGameManager>("NetworkGameManager");
    registry.add<NetworkUIHandler>("NetworkUIHandler");
    registry.add<NetworkPlayer>("NetworkPlayer");
}
