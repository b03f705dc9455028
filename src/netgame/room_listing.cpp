/*
 * Fills one row of the room list and turns a press into a join request. The row keeps the room's
 * raw name beside its labels, since joining uses that name; a locked row opens the lobby's
 * password window first, and EnterPassword then joins with the text.
 */
#include "netgame/room_listing.hpp"

#include "netgame/lobby_network.hpp"
#include "netgame/plain_text.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void RoomListing::fields(Fields& f) {
    f("_roomName", _roomName);
    f("_mapName", _mapName);
    f("playersCount", playersCount);
    f("locked", locked);
}

void RoomListing::methods(Methods& m) {
    m("PressJoin", &RoomListing::PressJoin);
}

void RoomListing::awake() {
    if (GameObject* o = locked.get()) o->setActive(false);
}

void RoomListing::SetRoomNameText(const std::string& name, const std::string& map, int players, int limit) {
    RoomName = name;
    MapName = map;
    PlayerCount = players;
    // The label may differ from RoomName after plainText, so never join by what it shows.
    if (Label* l = _roomName.get()) l->setText(plainText(name, 40));
    if (Label* l = _mapName.get()) l->setText(plainText(map, 24));
    if (Label* l = playersCount.get()) l->setText(std::to_string(players) + "/" + std::to_string(limit));
}

void RoomListing::SetRoomPasswored() {
    if (GameObject* o = locked.get()) o->setActive(true);
    b_locked = true;
}

void RoomListing::PressJoin() {
    LobbyNetwork* lobby = LobbyNetwork::of(engine());
    if (!lobby) return;
    if (b_locked) {
        lobby->OpenPasswordWindow(*this);
        return;
    }
    lobby->JoinRoom();
    engine().service<net::NetworkService>().client().joinRoom(RoomName);
}

void RoomListing::EnterPassword(const std::string& text) {
    LobbyNetwork* lobby = LobbyNetwork::of(engine());
    if (!lobby) return;
    lobby->JoinRoom();
    // The lobby is told of the attempt first; a false result here is then reported through
    // PasswordError.
    if (!engine().service<net::NetworkService>().client().joinRoom(RoomName, text)) lobby->PasswordError();
}
