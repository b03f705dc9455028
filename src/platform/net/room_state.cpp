/*
 * Turns service messages into client state and listener calls. The apply method handles
 * connection, lobby and join messages, and passes the rest to applyInRoom only while a room
 * exists. Long lists gather in m_listParts or m_joinParts until a RoomList or Joined message ends
 * them. State is updated before the listener hears of it, so a callback that reads this object
 * sees the new values. Events go to the registered receivers and not to the listener.
 */
#include "platform/net/room_state.hpp"

#include <algorithm>
#include <iterator>

#include "platform/core/log.hpp"

namespace eng::net {
namespace {

// Both flags are worked out here by comparing actor numbers. The master flag is a snapshot, which
// MasterChanged later rewrites for the whole list.
Player toPlayer(const PlayerInfo& info, int localActor, int master) {
    return Player{info.actor, info.name, info.properties, info.actor == localActor, info.actor == master};
}

}  // namespace

// The result points into room->players, so it must not be kept across a join, a departure or the
// loss of the room. Null means no room or no such actor.
const Player* RoomState::player(int actor) const {
    if (!room) return nullptr;
    for (auto& p : room->players)
        if (p.actorNumber == actor) return &p;
    return nullptr;
}

// Needs a room. The local scene changes even when send returns false, but the epoch moves only
// when it returns true: 4 becomes 5 on a send and stays 4 otherwise.
void RoomState::announceScene(const std::string& scene) {
    room->scene = scene;
    // The server counts the change the same way when it gets it (the channel is ordered).
    if (m_outbound.send(LoadScene{scene})) ++sceneEpoch;
}

// Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
// newer receiver.
int RoomState::addEventReceiver(EventReceiver receiver) {
    m_eventReceivers.emplace_back(m_nextReceiverId, std::move(receiver));
    return m_nextReceiverId++;
}

// Only blanks the slot, because onEvent may be walking the vector by index at this moment. An
// unknown id changes nothing.
void RoomState::removeEventReceiver(int id) {
    for (auto& [rid, r] : m_eventReceivers)
        if (rid == id) r = nullptr;  // compacted after delivery, so removal inside a receiver is safe
}

// Leaves pendingScene, region and the event receivers alone, so a scene chosen before switching
// connections is still there for the next room.
void RoomState::forget() {
    m_listParts.clear();
    m_joinParts.clear();
    state = ClientState::Disconnected;
    room.reset();
    inLobby = false;
    roomList.clear();
    localActor = 0;
}

// Unlike forget alone, this also drops the pending scene. The listener comes last and finds the
// state already Disconnected.
void RoomState::disconnected(DisconnectCause cause, ClientListener* listener) {
    forget();
    pendingScene.clear();
    if (listener) listener->onDisconnected(cause);
}

// The message is not const because its lists are moved out of it. With a null listener the state
// is still kept up to date.
void RoomState::apply(Message& message, ClientListener* l, bool syncScene) {
    if (auto* w = std::get_if<Welcome>(&message)) return onWelcome(*w, l);
    if (auto* e = std::get_if<ErrorReply>(&message)) {
        Log::warn("net", "service: " + std::string(errorName(e->code)) + " " + e->text);
        if (l) l->onError(e->code, e->text);
        return;
    }
    if (std::holds_alternative<LobbyJoined>(message)) {
        inLobby = true;
        if (l) l->onJoinedLobby();
        return;
    }
    if (auto* m = std::get_if<RoomListPart>(&message)) {
        if (inLobby) collect(m_listParts, m->rooms, Limits::kMaxListedRooms);
        return;
    }
    if (auto* m = std::get_if<RoomList>(&message)) return onRoomList(*m, l);
    if (auto* m = std::get_if<PlayerListPart>(&message)) {
        // Parts count only while a join is under way; at other times they would end up in the
        // player list of a later join.
        if (state == ClientState::Joining) collect(m_joinParts, m->players, Limits::kMaxPlayersListed);
        return;
    }
    if (auto* m = std::get_if<JoinFailed>(&message)) return onJoinFailed(*m, l);
    if (auto* m = std::get_if<Joined>(&message)) return onJoined(*m, l, syncScene);
    if (std::holds_alternative<Left>(message)) return onLeft(l);
    if (room) applyInRoom(message, l, syncScene);
    // Anything else is room traffic that crossed our leaving.
}

// A Welcome that arrives when already on the master notifies again, while one in any other later
// state is ignored. An empty region keeps the one already known.
void RoomState::onWelcome(const Welcome& m, ClientListener* l) {
    if (state != ClientState::Connecting && state != ClientState::ConnectedToMaster) return;
    state = ClientState::ConnectedToMaster;
    if (!m.region.empty()) region = m.region;
    if (l) l->onConnectedToMaster();
}

// Appends part to into, up to limit entries in total. With a limit of 100, 90 entries held and 20
// arriving, 110 is too many, so part is cut to 10 and the total ends at 100.
template <class T>
void RoomState::collect(std::vector<T>& into, std::vector<T>& part, std::size_t limit) {
    if (into.size() + part.size() > limit) {
        Log::warn("net",
                  "the service sent a list longer than " + std::to_string(limit) + "; the rest is ignored");
        // The inner min keeps this unsigned subtraction from wrapping if into were already over
        // the limit.
        part.resize(limit - std::min(limit, into.size()));
    }
    into.insert(into.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
}

void RoomState::onRoomList(RoomList& m, ClientListener* l) {
    if (!inLobby) {
        m_listParts.clear();
        return;
    }
    collect(m_listParts, m.rooms, Limits::kMaxListedRooms);
    // Taking the parts out leaves the member empty, so the next list starts from nothing.
    const std::vector<RoomSummary> rooms = std::exchange(m_listParts, {});
    roomList.clear();
    for (auto& r : rooms)
        roomList.push_back(
            RoomInfo{r.name, r.playerCount, r.maxPlayers, r.visible, r.open, r.locked, r.properties});
    if (l) l->onRoomListUpdate(roomList);
}

// Dropping the pending scene keeps it from being announced in some later room. The message's
// create flag picks which failure the listener hears.
void RoomState::onJoinFailed(const JoinFailed& m, ClientListener* l) {
    m_joinParts.clear();
    if (state == ClientState::Joining) state = ClientState::ConnectedToMaster;
    pendingScene.clear();
    if (l) m.create ? l->onCreateRoomFailed(m.code, m.text) : l->onJoinRoomFailed(m.code, m.text);
}

// The room is built completely, then the state changes, then a pending scene is announced, and
// only then is the listener told. A Joined message that no join is waiting for is dropped along
// with its parts.
void RoomState::onJoined(Joined& m, ClientListener* l, bool syncScene) {
    if (state != ClientState::Joining) {
        m_joinParts.clear();
        return;
    }
    // Earlier parts come first and this message's players last, which keeps the order in which
    // they were sent.
    collect(m_joinParts, m.players, Limits::kMaxPlayersListed);
    m.players = std::exchange(m_joinParts, {});
    Room r;
    r.name = m.room;
    r.maxPlayers = m.maxPlayers;
    r.isVisible = m.visible;
    r.isOpen = m.open;
    r.locked = m.locked;
    r.customProperties = m.properties;
    r.scene = m.scene;
    r.masterClient = m.master;
    for (auto& p : m.players)
        r.players.push_back(toPlayer(p, m.actor, m.master));
    room = std::move(r);
    localActor = m.actor;
    // View numbering starts again for each room.
    nextView = 1;
    sceneEpoch = m.sceneEpoch;
    state = ClientState::InRoom;
    inLobby = false;
    roomList.clear();
    // Remembers the scene the service reported, since announceScene may replace it. If the service
    // says "A" and the master announces "B", the comparison at the end fails and no load is
    // requested.
    const std::string sceneBefore = room->scene;
    if (syncScene && !pendingScene.empty() && isMasterClient() && room->scene != pendingScene)
        announceScene(pendingScene);
    pendingScene.clear();
    if (m.created && l) l->onCreatedRoom();
    // Callbacks may change or drop the room, which is why it is tested again below.
    if (l) l->onJoinedRoom();
    // A joiner plays the room's scene; a creator has loaded its own already.
    if (syncScene && room && !sceneBefore.empty() && sceneBefore == room->scene && l)
        l->onLoadScene(room->scene);
}

// InRoom is accepted as well as Leaving, so a Left message that was not asked for also returns the
// client to the master. The state is read again after onLeftRoom because that callback may have
// changed it.
void RoomState::onLeft(ClientListener* l) {
    m_joinParts.clear();
    room.reset();
    localActor = 0;
    if (state == ClientState::Leaving || state == ClientState::InRoom) state = ClientState::ConnectedToMaster;
    if (l) l->onLeftRoom();
    // Back on the master: the same notification as after a connect, so a menu rejoins the lobby.
    if (l && state == ClientState::ConnectedToMaster) l->onConnectedToMaster();
}

void RoomState::applyInRoom(Message& message, ClientListener* l, bool syncScene) {
    if (auto* pj = std::get_if<PlayerJoined>(&message)) {
        // A player already listed is not added or announced twice.
        if (player(pj->player.actor)) return;
        room->players.push_back(toPlayer(pj->player, localActor, room->masterClient));
        if (l) l->onPlayerEnteredRoom(room->players.back());
    } else if (auto* pl = std::get_if<PlayerLeft>(&message)) {
        auto& ps = room->players;
        auto it =
            std::find_if(ps.begin(), ps.end(), [&](const Player& p) { return p.actorNumber == pl->actor; });
        if (it == ps.end()) return;
        // Copied before the erase, which destroys or overwrites the element; the listener then
        // hears of a player who is no longer in the list.
        Player gone = *it;
        ps.erase(it);
        if (l) l->onPlayerLeftRoom(gone);
    } else if (auto* mc = std::get_if<MasterChanged>(&message)) {
        room->masterClient = mc->actor;
        for (auto& p : room->players)
            p.isMasterClient = p.actorNumber == mc->actor;
        // An actor missing from the list still becomes masterClient, but there is no player to
        // report.
        if (const Player* p = player(mc->actor); p && l) l->onMasterClientSwitched(*p);
    } else if (auto* pc = std::get_if<PlayerChanged>(&message)) {
        for (auto& p : room->players)
            if (p.actorNumber == pc->player.actor) {
                p.nickName = pc->player.name;
                // The table is replaced whole, not merged, so a property absent from the message
                // disappears.
                p.customProperties = pc->player.properties;
                if (l) l->onPlayerPropertiesUpdate(p);
            }
    } else if (auto* rc = std::get_if<RoomChanged>(&message)) {
        room->isVisible = rc->visible;
        room->isOpen = rc->open;
        room->customProperties = rc->properties;
        if (l) l->onRoomPropertiesUpdate();
    } else if (auto* ls = std::get_if<LoadScene>(&message)) {
        room->scene = ls->scene;
        // Takes the service's count as it is, where announceScene adds one to its own.
        sceneEpoch = ls->epoch;
        if (syncScene && l) l->onLoadScene(ls->scene);
    } else if (auto* in = std::get_if<Instantiate>(&message)) {
        if (l)
            l->onInstantiate(
                InstantiateInfo{in->actor, in->prefab, in->position, in->rotation, in->group, in->viewIds});
    } else if (auto* r = std::get_if<Rpc>(&message)) {
        if (l) l->onRpc(r->actor, r->viewId, r->method, r->args);
    } else if (auto* ev = std::get_if<Event>(&message)) {
        onEvent(*ev);
    } else if (auto* s = std::get_if<Stream>(&message)) {
        if (l) onStream(*s, *l);
    } else if (auto* b = std::get_if<StreamBatch>(&message)) {
        if (l)
            for (auto& stream : b->streams)
                onStream(stream, *l);
    }
}

void RoomState::onStream(const Stream& m, ClientListener& l) {
    for (auto& e : m.entries)
        l.onStream(m.actor, e.viewId, e.data);
}

// The count is fixed first, so a receiver added during delivery does not hear this event. The
// second bound covers a list that shrinks during a callback.
void RoomState::onEvent(const Event& m) {
    const std::size_t count = m_eventReceivers.size();
    for (std::size_t i = 0; i < count && i < m_eventReceivers.size(); ++i) {
        auto receiver = m_eventReceivers[i].second;  // a copy: the receiver may remove itself
        if (receiver) receiver(m.code, m.content, m.actor);
    }
    // Blank slots go only after the loop, since erasing inside it would shift the indexes.
    std::erase_if(m_eventReceivers, [](auto& e) { return !e.second; });
}

}  // namespace eng::net
