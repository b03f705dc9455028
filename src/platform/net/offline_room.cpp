/*
 * Answers each request by pushing the reply onto the inbox, so its effect shows only once the
 * inbox is read. Changes to properties and names skip the inbox and edit the Room at once.
 */
#include "platform/net/offline_room.hpp"

namespace eng::net {

void OfflineRoom::connect(const std::string& region) {
    m_inbox.push(Welcome{region, 0});
}

void OfflineRoom::joinLobby() {
    m_inbox.push(LobbyJoined{});
    m_inbox.push(RoomList{});
}

// The local player becomes actor 1 and master, whatever number it had before; create and join fill
// in the room's own fields.
Joined OfflineRoom::alone(const PlayerInfo& self) const {
    Joined j;
    j.actor = 1;
    j.master = 1;
    j.players.push_back(PlayerInfo{1, self.name, self.properties});
    return j;
}

void OfflineRoom::create(const CreateRoom& request, const PlayerInfo& self, bool locked) {
    Joined j = alone(self);
    j.created = true;
    // A nameless request still gets a room name to show.
    j.room = request.name.empty() ? "offline room" : request.name;
    j.maxPlayers = request.maxPlayers;
    j.visible = request.visible;
    j.open = request.open;
    j.locked = locked;
    j.properties = request.properties;
    m_inbox.push(std::move(j));
}

void OfflineRoom::join(const JoinRoom& request, const PlayerInfo& self) {
    Joined j = alone(self);
    j.room = request.name;
    m_inbox.push(std::move(j));
}

void OfflineRoom::leave() {
    m_inbox.push(Left{});
}

void OfflineRoom::disconnect() {
    m_inbox.pushDisconnect(DisconnectCause::ClientRequest);
}

void OfflineRoom::setProperties(Room& room, const Properties& properties) {
    // Merges: keys not mentioned keep their values.
    for (auto& [k, v] : properties)
        room.customProperties[k] = v;
}

void OfflineRoom::rename(Room& room, const std::string& name) {
    for (auto& p : room.players)
        if (p.isLocal) p.nickName = name;
}

}  // namespace eng::net
