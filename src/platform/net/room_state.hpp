#pragma once

// What a client knows of the service between notifications: its state, the lobby's room
// list, the room it is in with its players and master client, the room's scene count, and
// who hears the room's events. Each message from the service (or from the offline room) is
// applied here and then told to the listener, in the order it came.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/protocol.hpp"
#include "platform/net/room_types.hpp"

namespace eng::net {

// Where requests that a notification makes necessary go (the connection, or nowhere offline).
class Outbound {
  public:
    virtual ~Outbound() = default;
    virtual bool send(const Message& message, bool reliable = true) = 0;
};

using EventReceiver = std::function<void(std::uint8_t code, const Value& content, int sender)>;

class RoomState {
  public:
    explicit RoomState(Outbound& outbound) : m_outbound(outbound) {}

    ClientState state = ClientState::Disconnected;
    std::string region;
    bool inLobby = false;
    std::vector<RoomInfo> roomList;
    std::optional<Room> room;
    // A scene chosen before the room existed; it becomes the room's scene when this client
    // creates the room (and so is its master).
    std::string pendingScene;
    int localActor = 0;
    std::int32_t nextView = 1;
    std::uint32_t sceneEpoch = 0;  // the room's scene changes this client has seen or made

    bool isMasterClient() const { return room && room->masterClient == localActor; }
    const Player* player(int actor) const;
    // The master client's choice of scene, sent to the room; counted as a change once sent.
    void announceScene(const std::string& scene);

    int addEventReceiver(EventReceiver receiver);
    void removeEventReceiver(int id);

    // `syncScene`: the client follows the room's scene (scene notifications go to the listener).
    void apply(Message& message, ClientListener* listener, bool syncScene);
    // The connection is gone: nothing of the service is known any more.
    void disconnected(DisconnectCause cause, ClientListener* listener);
    // Forgets the lobby and the room at once (switching connections), with no notification.
    void forget();

  private:
    void onWelcome(const Welcome& m, ClientListener* l);
    void onRoomList(RoomList& m, ClientListener* l);
    template <class T>
    void collect(std::vector<T>& into, std::vector<T>& part, std::size_t limit);
    void onJoinFailed(const JoinFailed& m, ClientListener* l);
    void onJoined(Joined& m, ClientListener* l, bool syncScene);
    void onLeft(ClientListener* l);
    void applyInRoom(Message& message, ClientListener* l, bool syncScene);
    void onEvent(const Event& m);
    static void onStream(const Stream& m, ClientListener& l);

    Outbound& m_outbound;
    // The first parts of a list too long for one message, until the message that ends it.
    std::vector<RoomSummary> m_listParts;
    std::vector<PlayerInfo> m_joinParts;
    std::vector<std::pair<int, EventReceiver>> m_eventReceivers;
    int m_nextReceiverId = 1;
};

}  // namespace eng::net
