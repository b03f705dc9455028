#pragma once

// A test player for networked play: a headless game that connects to the multiplayer service
// (starting it in-process when nothing answers on this machine, as the game does), creates or
// joins a room and plays its map in real time with an optional input timeline. Several can
// run at once. The trace records the connection, the room, the players created, the maps
// loaded and, at the end, every networked player where this client sees it.

#include <string>

#include "platform/net/room_types.hpp"

namespace app {

struct Options;

struct NetRunOptions {
    std::string join;    // the room to join (retried until it exists)
    std::string create;  // or the room to create, on `map`
    std::string map = "level1";
    std::string password;  // "" for an open room
    std::string name;      // the nickname; "" draws "Player N"
    int skin = 0;
    std::string changeMap;  // a map-change panel value the master picks at `changeMapAt`
    double changeMapAt = -1;
};

// The room a test player creates: listed like the menu's rooms (the map's shown name and the
// password), with room for a crowd.
eng::net::RoomOptions testRoomOptions(const NetRunOptions& options);

// Parses "--change-map VALUE@SECONDS"; false when it does not fit.
bool parseChangeMap(const std::string& text, NetRunOptions& out);

int runNetworkClient(const Options& options);

}  // namespace app
