/*
 * Gives the registry a name for each component type of networked play, so that a component can be
 * found by its name. Nothing is created here, so the call must come before anything looks one of
 * these names up.
 */
#include "netgame/registration.hpp"

#include "netgame/change_region.hpp"
#include "netgame/change_sprite.hpp"
#include "netgame/chat_handler.hpp"
#include "netgame/chat_notify.hpp"
#include "netgame/create_room.hpp"
#include "netgame/lobby_canvas.hpp"
#include "netgame/lobby_network.hpp"
#include "netgame/main_canvas_manage.hpp"
#include "netgame/menu_network.hpp"
#include "netgame/network_game_manager.hpp"
#include "netgame/network_menu_logic.hpp"
#include "netgame/network_player.hpp"
#include "netgame/network_ui_handler.hpp"
#include "netgame/player_listing.hpp"
#include "netgame/room_layout_group.hpp"
#include "netgame/room_listing.hpp"
#include "netgame/room_players_panel.hpp"
#include "netgame/ui_remove.hpp"
#include "platform/scene/registry.hpp"

// Each string matches its class name. Renaming a class does not change its string, and changing a
// string breaks whatever still uses the old name. A new component needs its header included above
// and a line here.
void registerNetgameComponents(eng::ComponentRegistry& registry) {
    registry.add<NetworkGameManager>("NetworkGameManager");
    registry.add<NetworkUIHandler>("NetworkUIHandler");
    registry.add<NetworkPlayer>("NetworkPlayer");
    registry.add<ChatHandler>("ChatHandler");
    registry.add<ChatNotify>("ChatNotify");
    registry.add<ChangeRegion>("ChangeRegion");
    registry.add<NetworkMenuLogic>("NetworkMenuLogic");
    registry.add<LobbyNetwork>("LobbyNetwork");
    registry.add<RoomLayoutGroup>("RoomLayoutGroup");
    registry.add<RoomListing>("RoomListing");
    registry.add<CreateRoom>("CreateRoom");
    registry.add<ChangeSprite>("ChangeSprite");
    registry.add<MainCanvasManage>("MainCanvasManage");
    registry.add<LobbyCanvas>("LobbyCanvas");
    registry.add<PlayerListing>("PlayerListing");
    registry.add<RoomPlayersPanel>("RoomPlayersPanel");
    registry.add<MenuNetwork>("MenuNetwork");
    registry.add<UIRemove>("UIRemove");
}
