#pragma once

// Play without a network: requests are answered here as the server would answer them, with
// this client the only member, so offline play goes through the same notifications (and the
// same poll) as a room on the service. Changes the server would make and echo to nobody
// else are made on the spot.

#include <string>

#include "platform/net/inbox.hpp"
#include "platform/net/room_types.hpp"

namespace eng::net {

class OfflineRoom {
  public:
    explicit OfflineRoom(Inbox& inbox) : m_inbox(inbox) {}

    void connect(const std::string& region);
    void joinLobby();
    // `self`: the local player as it would be listed; `locked`: the room has a password.
    void create(const CreateRoom& request, const PlayerInfo& self, bool locked);
    void join(const JoinRoom& request, const PlayerInfo& self);
    void leave();
    void disconnect();

    static void setVisible(Room& room, bool visible) { room.isVisible = visible; }
    static void setOpen(Room& room, bool open) { room.isOpen = open; }
    static void setProperties(Room& room, const Properties& properties);
    static void rename(Room& room, const std::string& name);

  private:
    Joined alone(const PlayerInfo& self) const;

    Inbox& m_inbox;
};

}  // namespace eng::net
