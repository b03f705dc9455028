/*
 * Exercises rooms from creation to the last player leaving: lobby lists, join rules, password
 * limits, the master role and the tables players carry. Most tests run clients against a server
 * through Loopback, where a call such as joinRoom starts a request and its answer comes later, so
 * net.until has to see the result before it is checked. A Recorder keeps each peer's notifications
 * as text lines, and old lines stay in it. Tests that need many peers, exact messages or a
 * transport that refuses feed a ServiceDriver directly and read back what the service sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "loopback_fixture.hpp"
#include "server/service.hpp"
#include "service_fixture.hpp"

using eng::net::ErrorCode;
using eng::net::RoomOptions;
using test::Loopback;

namespace {

// Returns a pointer into rec.lastList, or null when the name is not there. The pointer is good
// only while that list stays unchanged, so look the room up again after another wait.
const eng::net::RoomInfo* listed(const test::Recorder& rec, const std::string& name) {
    for (auto& r : rec.lastList)
        if (r.name == name) return &r;
    return nullptr;
}

// Sixteen properties near the size limit: some 4.5 KB of room list, or of player, each.
eng::net::Properties bulkyTable(std::vector<std::string>* keys = nullptr) {
    // Keys are 28 characters long for k below 10 and 29 from there on, values 240, so the text
    // alone is 454 + 3840 = 4294 bytes a table. When keys is given, the names are appended to it,
    // so that a caller can ask for the whole table to be listed.
    eng::net::Properties table;
    for (int k = 0; k < 16; ++k) {
        const std::string key = "key" + std::to_string(k) + std::string(24, 'k');
        table[key] = std::string(240, 'v');
        if (keys) keys->push_back(key);
    }
    return table;
}

// The password goes in as a custom property and o.password stays unset. "Password" is also among
// the keys asked for in the lobby, while "Secret" is not, so a test can tell a key held back by
// the filter from one held back although it was asked for.
RoomOptions gameRoom(std::uint8_t maxPlayers, const std::string& map, const std::string& password) {
    RoomOptions o;
    o.maxPlayers = maxPlayers;
    o.customRoomProperties = {{"Map", map}, {"Password", password}, {"Secret", 7}};
    o.customRoomPropertiesForLobby = {"Map", "Password"};
    return o;
}

}  // namespace

TEST(Rooms, LobbyListsRoomsWithTheListedPropertiesAndNeverThePassword) {
    Loopback net;
    auto& host = net.add("Host");
    auto& watcher = net.add("Watcher");
    ASSERT_TRUE(host.client->createRoom("Open", gameRoom(5, "Roofs", "")));
    ASSERT_TRUE(net.until([&] { return host.client->inRoom(); }));
    auto& host2 = net.add("Host2");
    ASSERT_TRUE(host2.client->createRoom("Private", gameRoom(3, "Office", "hunter2")));
    // The two rooms are created one after the other and may arrive in different lists, so the wait
    // is for one list that holds both.
    ASSERT_TRUE(net.until([&] { return listed(watcher.rec, "Open") && listed(watcher.rec, "Private"); }));

    const auto* open = listed(watcher.rec, "Open");
    EXPECT_EQ(open->playerCount, 1);
    EXPECT_EQ(open->maxPlayers, 5);
    EXPECT_FALSE(open->locked);
    EXPECT_EQ(open->customProperties.at("Map").asString(), "Roofs");
    EXPECT_EQ(open->customProperties.count("Secret"), 0u) << "only lobby-listed keys are listed";
    const auto* priv = listed(watcher.rec, "Private");
    // The "Password" property alone locks the room: "hunter2" does so here, while the empty text
    // left "Open" unlocked.
    EXPECT_TRUE(priv->locked);
    EXPECT_EQ(priv->customProperties.at("Map").asString(), "Office");
    EXPECT_EQ(priv->customProperties.count("Password"), 0u);
    // Room members do not get it either.
    ASSERT_TRUE(net.until([&] { return host2.client->inRoom(); }));
    EXPECT_EQ(host2.client->currentRoom()->customProperties.count("Password"), 0u);
    EXPECT_TRUE(host2.client->currentRoom()->locked);
    // The lobby filter does not apply to members: "Secret" was not asked for in the lobby, yet it
    // reaches them with its value 7.
    EXPECT_EQ(host2.client->currentRoom()->customProperties.at("Secret").asInt(), 7);
}

TEST(Rooms, APasswordPropertyIsNeverStoredOrListedWhoeverSendsItAndWhen) {
    Loopback net;
    auto& watcher = net.add("Watcher");
    auto& member = net.add("Member", "eu", "1.20", false);
    // A client of its own making, which does not keep the key out as the game's client does.
    test::RawPeer raw(net.port());
    // The raw peer is made outside net, so each wait for its traffic has to poll it as well.
    auto got = [&](auto probe) {
        return net.until([&] {
            raw.poll();
            return probe();
        });
    };
    ASSERT_TRUE(got([&] { return raw.connected; }));
    raw.send(eng::net::Hello{eng::net::kProtocolVersion, "1.20", "eu", "Raw"});
    // "Password" is sent both as a property and as a key to list, and no client code stands in
    // between, so it is the server that has to drop it in both places.
    raw.send(eng::net::CreateRoom{
        "Raw", 5, true, true, {{"Password", "in clear"}, {"Map", "Roofs"}}, {"Password", "Map"}, {}, {}});
    ASSERT_TRUE(got([&] { return raw.count<eng::net::Joined>() == 1; }));
    ASSERT_TRUE(member.client->joinRoom("Raw"));
    ASSERT_TRUE(net.until([&] { return member.client->inRoom(); }));
    EXPECT_EQ(member.client->currentRoom()->customProperties.count("Password"), 0u);
    EXPECT_EQ(member.client->currentRoom()->customProperties.count("Map"), 1u);
    // "Mode" travels in the same message as "Password". Once the member sees "Mode", the change
    // has been applied, so the missing "Password" is a result and not a look taken too early.
    raw.send(eng::net::SetRoom{-1, -1, {{"Password", "set later"}, {"Mode", "race"}}});
    ASSERT_TRUE(got([&] { return member.client->currentRoom()->customProperties.count("Mode") == 1; }));
    EXPECT_EQ(member.client->currentRoom()->customProperties.count("Password"), 0u);
    ASSERT_TRUE(net.until([&] { return listed(watcher.rec, "Raw") != nullptr; }));
    EXPECT_EQ(listed(watcher.rec, "Raw")->customProperties.count("Password"), 0u);
    EXPECT_EQ(listed(watcher.rec, "Raw")->customProperties.count("Map"), 1u);
    // The sender's own replies are searched too: neither the answer to its creation nor a later
    // room change may echo the key.
    for (auto& m : raw.replies) {
        if (auto* j = std::get_if<eng::net::Joined>(&m)) {
            EXPECT_EQ(j->properties.count("Password"), 0u);
        }
        if (auto* c = std::get_if<eng::net::RoomChanged>(&m)) {
            EXPECT_EQ(c->properties.count("Password"), 0u);
        }
    }
}

TEST(Rooms, ListUpdatesAreBatched) {
    Loopback net;
    auto& watcher = net.add("Watcher");
    // The watcher may already have had lists before the rooms exist, so the check counts from
    // here.
    const int before = watcher.rec.listUpdates;
    std::vector<Loopback::Peer*> hosts;
    for (int i = 0; i < 4; ++i)
        hosts.push_back(&net.add("H" + std::to_string(i), "eu", "1.20", false));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(hosts[i]->client->createRoom("R" + std::to_string(i)));
    ASSERT_TRUE(net.until([&] { return watcher.rec.lastList.size() == 4; }));
    EXPECT_LT(watcher.rec.listUpdates - before, 4) << "four creations in one instant, fewer list messages";
}

TEST(Rooms, CreateAndJoinShareThePlayersAndTheirNames) {
    Loopback net;
    auto& a = net.add("Anna");
    auto& b = net.add("Boris");
    a.client->localPlayerProperties()["skin"] = 1;
    b.client->localPlayerProperties()["skin"] = 3;
    ASSERT_TRUE(net.room(a, "Zaprun#1", {&b}));
    // The joiner comes in through a join, so "created" is recorded once for the creator and not at
    // all for the joiner.
    EXPECT_EQ(a.rec.with("created").size(), 1u);
    EXPECT_TRUE(a.rec.has("entered:Boris"));
    EXPECT_FALSE(b.rec.has("created"));
    EXPECT_TRUE(b.client->currentRoom() && b.client->currentRoom()->name == "Zaprun#1");
    EXPECT_TRUE(a.client->isMasterClient());
    EXPECT_FALSE(b.client->isMasterClient());
    // Each client keeps its own view of the others, looked up by actor number. The assertion on
    // null must come before the fields are read.
    const auto* seen = a.client->player(b.client->localActor());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->nickName, "Boris");
    EXPECT_EQ(seen->customProperties.at("skin").asInt(), 3) << "the joiner's table travels with its join";
    EXPECT_EQ(b.client->player(a.client->localActor())->nickName, "Anna");
}

TEST(Rooms, DuplicateNameIsRefused) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    ASSERT_TRUE(net.room(a, "Same", {}));
    // True says that the request went out, not that the room exists; the refusal comes later as a
    // notification.
    ASSERT_TRUE(b.client->createRoom("Same"));
    ASSERT_TRUE(net.until([&] { return !b.rec.with("createFailed").empty(); }));
    EXPECT_EQ(b.rec.with("createFailed")[0], "createFailed:name taken");
    EXPECT_FALSE(b.client->inRoom());
}

// One row describes a room and one try at it: password is what the room is created with, attempt
// what the joiner sends. expected is compared with a whole Recorder line, so refusals carry their
// "joinFailed:" prefix. listed tells whether the joiner sees the room in the lobby before trying.
struct JoinCase {
    const char* what;
    std::uint8_t maxPlayers;
    bool open, visible;
    const char* password;
    const char* attempt;
    const char* expected;  // "joined" or the refusal
    bool listed;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's description in place of
// its raw bytes, so it has to stay in the namespace of JoinCase.
void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.what;
}

class JoinRules : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinRules, DecideWhoGetsIn) {
    const JoinCase& c = GetParam();
    Loopback net;
    auto& host = net.add("Host");
    auto& first = net.add("First");
    auto& joiner = net.add("Joiner");
    RoomOptions o;
    o.maxPlayers = c.maxPlayers;
    o.isOpen = c.open;
    o.isVisible = c.visible;
    o.password = c.password;
    ASSERT_TRUE(host.client->createRoom("Room", o));
    ASSERT_TRUE(net.until([&] { return host.client->inRoom(); }));
    // The host holds one seat and First takes the other, so the joiner meets a full room. In rows
    // with more seats First stays outside.
    if (c.maxPlayers == 2) {  // fill the second seat
        ASSERT_TRUE(first.client->joinRoom("Room", c.password));
        ASSERT_TRUE(net.until([&] { return first.client->inRoom(); }));
    }
    // A hidden room is missing from the list from the start, so there is no change to wait for. A
    // fixed pause gives a list time to arrive before its absence is checked.
    net.settle(0.15);
    EXPECT_EQ(listed(joiner.rec, "Room") != nullptr, c.listed) << c.what;
    ASSERT_TRUE(joiner.client->joinRoom("Room", c.attempt));
    // Either outcome ends the wait, so a row that expects a refusal but gets in fails on the
    // comparison below and not on a timeout.
    ASSERT_TRUE(net.until([&] { return joiner.client->inRoom() || !joiner.rec.with("joinFailed").empty(); }));
    const std::string outcome = joiner.client->inRoom() ? "joined" : joiner.rec.with("joinFailed")[0];
    EXPECT_EQ(outcome, c.expected) << c.what;
}

// Test names are built from the index, as in "case0", because GoogleTest does not accept the
// spaces in the descriptions. The pair "pw" and "PW" shows that case counts.
INSTANTIATE_TEST_SUITE_P(
    Rooms, JoinRules,
    ::testing::Values(
        JoinCase{"open room", 5, true, true, "", "", "joined", true},
        JoinCase{"full room stays listed", 2, true, true, "", "", "joinFailed:room full", true},
        JoinCase{"closed room", 5, false, true, "", "", "joinFailed:room closed", true},
        JoinCase{"hidden room is joinable by name", 5, true, false, "", "", "joined", false},
        JoinCase{"right password", 5, true, true, "pw", "pw", "joined", true},
        JoinCase{"wrong password", 5, true, true, "pw", "PW", "joinFailed:wrong password", true},
        JoinCase{"empty attempt", 5, true, true, "pw", "", "joinFailed:wrong password", true},
        JoinCase{"text sent to an open room is ignored", 5, true, true, "", "x", "joined", true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Rooms, MissingRoomIsRefused) {
    Loopback net;
    auto& a = net.add("A");
    ASSERT_TRUE(a.client->joinRoom("Nowhere"));
    ASSERT_TRUE(net.until([&] { return !a.rec.with("joinFailed").empty(); }));
    EXPECT_EQ(a.rec.with("joinFailed")[0], "joinFailed:room not found");
}

TEST(Rooms, PasswordGuessingIsSlowedDown) {
    server::Options o;
    o.passwordTriesPer10s = 3;
    Loopback net(o);
    auto& host = net.add("Host");
    auto& guesser = net.add("Guesser");
    RoomOptions ro;
    ro.password = "right";
    ASSERT_TRUE(net.room(host, "Vault", {}, ro));
    // Tries 0 to 2 are wrong and use up the limit of 3; try 3 sends the right text and must still
    // be refused.
    for (int i = 0; i < 4; ++i) {
        // Earlier refusals stay recorded, so a new answer shows as a higher count; testing for a
        // non-empty list would pass on an old one.
        const std::size_t before = guesser.rec.with("joinFailed").size();
        ASSERT_TRUE(guesser.client->joinRoom("Vault", i == 3 ? "right" : "wrong"));
        ASSERT_TRUE(net.until(
            [&] { return guesser.rec.with("joinFailed").size() > before || guesser.client->inRoom(); }));
    }
    EXPECT_EQ(guesser.rec.with("joinFailed").back(), "joinFailed:rate limited")
        << "even the right text after 3 misses";
    EXPECT_FALSE(guesser.client->inRoom());
}

namespace {

// One try at a locked room: "joined" or the refusal's name.
std::string tryPassword(Loopback& net, Loopback::Peer& p, const std::string& room, const std::string& text) {
    const std::size_t before = p.rec.with("joinFailed").size();
    EXPECT_TRUE(p.client->joinRoom(room, text));
    EXPECT_TRUE(net.until([&] { return p.rec.with("joinFailed").size() > before || p.client->inRoom(); }));
    // The newest refusal is at the back, behind those of earlier tries by the same peer.
    return p.client->inRoom() ? "joined" : p.rec.with("joinFailed").back();
}

}  // namespace

TEST(Rooms, PasswordGuessesCountPerAddressWhateverTheSession) {
    server::Options o;
    o.passwordTriesPer10s = 3;
    o.passwordTriesPerAddressPer10s = 5;
    Loopback net(o);
    auto& host = net.add("Host");
    RoomOptions ro;
    ro.password = "right";
    ASSERT_TRUE(net.room(host, "Vault", {}, ro));
    // New sessions one after another, each under its own limit, then two side by side: all
    // from this machine's one address.
    std::vector<std::string> outcomes;
    // Two sessions with two misses each make 4, Third's miss makes 5, and Fourth's try is the
    // sixth. No session goes past 2 misses, below its own limit of 3, so the refusal can come only
    // from the count per address, which has to outlast the disconnects.
    for (int session = 0; session < 2; ++session) {
        auto& guesser = net.add("Guesser" + std::to_string(session));
        for (int i = 0; i < 2; ++i)
            outcomes.push_back(tryPassword(net, guesser, "Vault", "wrong"));
        guesser.client->disconnect();
    }
    auto& third = net.add("Third");
    auto& fourth = net.add("Fourth");
    outcomes.push_back(tryPassword(net, third, "Vault", "wrong"));
    outcomes.push_back(tryPassword(net, fourth, "Vault", "right"));
    const std::string wrong = "joinFailed:wrong password", limited = "joinFailed:rate limited";
    EXPECT_EQ(outcomes, (std::vector<std::string>{wrong, wrong, wrong, wrong, wrong, limited}))
        << "the sixth try from one address is refused, even with the right text";
}

TEST(Rooms, MasterRoleGoesToTheLongestStayingPlayer) {
    Loopback net;
    auto& a = net.add("A");
    auto& b = net.add("B");
    auto& c = net.add("C");
    ASSERT_TRUE(net.room(a, "Room", {&b, &c}));
    ASSERT_TRUE(a.client->leaveRoom());
    // B's own state and the notice to C reach two different clients, so both are waited for.
    ASSERT_TRUE(net.until([&] { return b.client->isMasterClient() && c.rec.has("master:B"); }));
    EXPECT_FALSE(c.client->isMasterClient());
    EXPECT_TRUE(a.rec.has("leftRoom"));
    EXPECT_EQ(a.rec.count("connected"), 2) << "back on the master after leaving";
    // Notices come in order: the leaver first, then the hand-over.
    auto lines = c.rec.lines;
    auto gone = std::find(lines.begin(), lines.end(), "gone:A");
    auto master = std::find(lines.begin(), lines.end(), "master:B");
    // A missing "gone:A" would leave gone at the end and fail this check as well; "master:B" is
    // known to be there from the wait above.
    EXPECT_LT(gone, master);
    // The master switch lets the new master hide the room; the others may not.
    EXPECT_FALSE(c.client->setRoomVisible(false));
    EXPECT_TRUE(b.client->setRoomVisible(false));
    ASSERT_TRUE(net.until([&] { return !c.client->currentRoom()->isVisible; }));
}

TEST(Rooms, HidingTheRoomTakesItOffTheLobbyList) {
    Loopback net;
    auto& host = net.add("Host");
    auto& watcher = net.add("Watcher");
    ASSERT_TRUE(net.room(host, "Game", {}));
    // Without first seeing the room listed, the wait for its absence below could pass before any
    // list had named it.
    ASSERT_TRUE(net.until([&] { return listed(watcher.rec, "Game"); }));
    ASSERT_TRUE(host.client->setRoomVisible(false));
    ASSERT_TRUE(net.until([&] { return !listed(watcher.rec, "Game"); }));
}

TEST(Rooms, AnEmptyRoomIsGone) {
    Loopback net;
    auto& host = net.add("Host");
    ASSERT_TRUE(net.room(host, "Brief", {}));
    ASSERT_TRUE(net.server().core().findRoom("eu", "1.20", "Brief"));
    host.client->leaveRoom();
    ASSERT_TRUE(net.until([&] { return host.rec.has("leftRoom"); }));
    // Asked of the server directly and without a further wait: by the time the host is told that
    // it left, the room must already be removed.
    EXPECT_FALSE(net.server().core().findRoom("eu", "1.20", "Brief"));
}

TEST(Rooms, ANameChangedWhileTheConnectionOpensIsTheOneOthersSee) {
    Loopback net;
    auto& host = net.add("Host");
    ASSERT_TRUE(net.room(host, "Room", {}));
    // This client is built by hand and not through net.add, so that the test can hold its message
    // queue. It connects to net's server by port, and each wait below has to poll it.
    eng::net::ServiceSettings s;
    s.address = "127.0.0.1";
    s.port = net.port();
    s.embeddedServer = false;
    eng::net::Client late(s);
    test::Recorder rec;
    late.setListener(&rec);
    late.setNickName("Player 17");
    // The greeting goes out with the first name; the welcome is held, so the client is still
    // connecting when the player types another name.
    late.setMessageQueueRunning(false);
    ASSERT_TRUE(late.connectUsingSettings("1.20"));
    // A pending notification shows that an answer has arrived but is held back, which is the
    // moment the name has to change. Changing it before connecting, or after the queue runs again,
    // would test something else.
    ASSERT_TRUE(net.until([&] {
        late.poll();
        return late.pendingNotifications() > 0;
    }));
    late.setNickName("Typed");
    late.setMessageQueueRunning(true);
    ASSERT_TRUE(net.until([&] {
        late.poll();
        return rec.has("connected");
    }));
    ASSERT_TRUE(late.joinRoom("Room"));
    ASSERT_TRUE(net.until([&] {
        late.poll();
        return !host.rec.with("entered:").empty();
    }));
    EXPECT_EQ(host.rec.with("entered:"), std::vector<std::string>{"entered:Typed"});
}

TEST(Rooms, AJoinCarriesThePlayersWholeTableNotWhatItSetForAnEarlierRoom) {
    Loopback net;
    auto& first = net.add("First");
    auto& second = net.add("Second");
    auto& p = net.add("P");
    p.client->localPlayerProperties() = {{"skin", 1}, {"team", "red"}};
    ASSERT_TRUE(net.room(first, "One", {&p}));
    ASSERT_TRUE(p.client->leaveRoom());
    // The client has to be out of the first room before it can be taken into the second.
    ASSERT_TRUE(net.until([&] { return p.rec.has("leftRoom"); }));
    // The lobby's join path: the table is cleared and filled with the skin alone.
    p.client->localPlayerProperties().clear();
    p.client->localPlayerProperties()["skin"] = 3;
    ASSERT_TRUE(net.room(second, "Two", {&p}));
    const auto* seen = second.client->player(p.client->localActor());
    ASSERT_NE(seen, nullptr);
    // The whole table is compared, so a "team" left over from room One fails here as surely as the
    // old skin value 1 would.
    EXPECT_EQ(seen->customProperties, (eng::net::Properties{{"skin", 3}}));
}

TEST(Rooms, LeavingWhileARefusedJoinIsOnItsWayStillEndsInTheLeftNotification) {
    Loopback net;
    auto& p = net.add("P");
    ASSERT_TRUE(p.client->joinRoom("Nowhere"));
    // There is no wait after joinRoom, so the refusal is still to come when leaving is asked for,
    // and the client has to handle it while already on its way out.
    ASSERT_TRUE(p.client->leaveRoom());
    ASSERT_TRUE(net.until([&] { return p.rec.has("leftRoom"); }));
    EXPECT_EQ(p.client->state(), eng::net::ClientState::ConnectedToMaster);
    EXPECT_TRUE(p.rec.with("error:").empty());
    EXPECT_TRUE(p.client->createRoom("Next")) << "the client is not stuck leaving";
}

TEST(Rooms, BulkyListedPropertiesCannotPushTheListPastWhatClientsAccept) {
    test::ServiceDriver net;
    std::vector<std::string> keys;
    const eng::net::Properties bulky = bulkyTable(&keys);
    // Eighty rooms of 4294 bytes come to some 343 KB of property text, which is what forces the
    // list into parts. The peers use ids 1 to 80, clear of the watcher's 1000.
    for (server::PeerId p = 1; p <= 80; ++p) {
        net.connect(p);
        net.feed(p, eng::net::CreateRoom{"Room " + std::to_string(p), 5, true, true, bulky, keys, {}, {}});
    }
    ASSERT_EQ(net.service().stats().rooms, 80u);
    const server::PeerId watcher = 1000;
    net.connect(watcher);
    net.feed(watcher, eng::net::JoinLobby{});
    // The list comes in parts, each within what the transport and the clients take, the last
    // one a RoomList; together they hold every room.
    std::vector<eng::net::RoomSummary> rooms;
    bool last = false;
    for (auto& bytes : net.bytesTo(watcher)) {
        EXPECT_LE(bytes.size(), eng::net::Limits::kMaxServerMessage);
        auto m = eng::net::decode(bytes, eng::net::Direction::ToClient);
        ASSERT_TRUE(m) << "a part a client would refuse";
        if (auto* part = std::get_if<eng::net::RoomListPart>(&*m)) {
            // A part that follows the closing RoomList would be missed by a client that takes the
            // list as complete, so it fails here.
            EXPECT_FALSE(last);
            rooms.insert(rooms.end(), part->rooms.begin(), part->rooms.end());
        } else if (auto* l = std::get_if<eng::net::RoomList>(&*m)) {
            rooms.insert(rooms.end(), l->rooms.begin(), l->rooms.end());
            last = true;
        }
    }
    EXPECT_TRUE(last);
    ASSERT_EQ(rooms.size(), 80u);
    // The full 16 properties show that the list was made to fit by splitting it, not by trimming
    // the room's table.
    EXPECT_EQ(rooms[0].properties.size(), 16u);
}

TEST(Rooms, APeerTheTransportRefusesAReliableMessageForIsLetGo) {
    test::ServiceDriver net;
    net.connect(1);
    net.connect(2);
    net.feed(1, eng::net::CreateRoom{"Room", 5, true, true, {}, {}, {}, {}});
    net.feed(2, eng::net::JoinRoom{"Room", {}, {}});
    ASSERT_EQ(net.service().findRoom("eu", "1.20", "Room")->players, 2);
    // From here the driver turns down what is sent to peer 2, whose join has already gone through.
    net.refuse = 2;
    // The room's change does not reach peer 2, which would go on seeing the room as it was.
    net.feed(1, eng::net::SetRoom{-1, -1, {{"Map", "Office"}}});
    EXPECT_EQ(net.disconnected, (std::vector<std::pair<server::PeerId, ErrorCode>>{{2, ErrorCode::None}}));
    EXPECT_EQ(net.service().findRoom("eu", "1.20", "Room")->players, 1);
    EXPECT_EQ(net.received<eng::net::PlayerLeft>(1).size(), 1u) << "the others hear that it is gone";
    // A pose the transport does not take is only lost, like one lost on the way.
    net.refuse = 0;
    // Peer 3 takes the place of the one let go. It joins while nothing is refused, and the record
    // of disconnects is emptied because it still names peer 2.
    net.connect(3);
    net.feed(3, eng::net::JoinRoom{"Room", {}, {}});
    net.refuse = 3;
    net.disconnected.clear();
    net.feed(1, eng::net::Stream{0, {{1001, eng::net::Bytes(28, 1)}}});
    EXPECT_TRUE(net.disconnected.empty());
    EXPECT_EQ(net.service().findRoom("eu", "1.20", "Room")->players, 2);
}

TEST(Rooms, PasswordGuessesCountPerRoomWhateverTheAddress) {
    server::Options o;
    o.passwordTriesPerRoomPer10s = 6;
    test::ServiceDriver net(o);
    net.connect(1);
    net.feed(1, eng::net::CreateRoom{"Vault", 5, true, true, {}, {}, net.seal(1, "right"), {}});
    // Three guessers from three addresses, each well within its own limits.
    for (server::PeerId p = 10; p < 13; ++p) {
        net.connect(p);
        net.feed(p, eng::net::JoinRoom{"Vault", net.seal(p, "wrong"), {}});
        net.feed(p, eng::net::JoinRoom{"Vault", net.seal(p, "wrong"), {}});
    }
    net.connect(13);
    // This peer has not missed before, so nothing but the room's own count can turn the right
    // password away.
    net.feed(13, eng::net::JoinRoom{"Vault", net.seal(13, "right"), {}});
    std::vector<ErrorCode> refusals;
    for (auto& f : net.received<eng::net::JoinFailed>(13))
        refusals.push_back(f.code);
    EXPECT_EQ(refusals, std::vector<ErrorCode>{ErrorCode::RateLimited})
        << "six misses at one room hold it shut for a while, whoever tries";
    // The creator is still alone, so none of the tries got in.
    EXPECT_EQ(net.service().findRoom("eu", "1.20", "Vault")->players, 1);
    EXPECT_EQ(net.received<eng::net::JoinFailed>(10).size(), 2u);
}
