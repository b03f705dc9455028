/*
 * Runs real clients and a server over loopback and checks how connections begin, are refused and
 * end. A Loopback pumps its server and added clients on the test's thread, and their recorders
 * turn notifications into lines that the conditions wait for. A RawPeer is outside that pump, so
 * each condition that waits on one must poll it as well. Raw peers send what a Client would not,
 * such as junk bytes, floods or a wrong first message, and the checks then look at both the
 * offender's fate and the other players.
 */
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "loopback_fixture.hpp"
#include "platform/net/host.hpp"
#include "platform/net/protocol.hpp"
#include "server/embedded.hpp"

using test::Loopback;
namespace net = eng::net;

TEST(Connection, RegionAndGameVersionEachMakeTheirOwnLobby) {
    Loopback lb;
    auto& host = lb.add("Host", "eu", "1.20");
    auto& sameLobby = lb.add("Same", "eu", "1.20");
    auto& otherVersion = lb.add("Version", "eu", "0.5");
    auto& otherRegion = lb.add("Region", "kr", "1.20");
    EXPECT_EQ(host.client->region(), "eu");
    EXPECT_EQ(otherRegion.client->region(), "kr");
    ASSERT_TRUE(lb.room(host, "Here", {}));
    // Once a client of the same region and version has the list, the extra pumping gives a wrong
    // delivery time to show up. Checking the two others at once could pass merely because nothing
    // had arrived yet.
    ASSERT_TRUE(lb.until([&] { return sameLobby.rec.lastList.size() == 1; }));
    lb.settle();
    EXPECT_TRUE(otherVersion.rec.lastList.empty());
    EXPECT_TRUE(otherRegion.rec.lastList.empty());
    // An empty list alone would not prove separation, so the join by exact name shows that the
    // lookup is kept apart by region too.
    ASSERT_TRUE(otherRegion.client->joinRoom("Here"));
    ASSERT_TRUE(lb.until([&] { return !otherRegion.rec.with("joinFailed").empty(); }));
    EXPECT_EQ(otherRegion.rec.with("joinFailed")[0], "joinFailed:room not found");
}

TEST(Connection, RegionSwitchGoesThroughTheDisconnectNotification) {
    Loopback lb;
    auto& p = lb.add("Switcher", "ru", "1.20");
    auto& host = lb.add("Host", "usw", "0.5");
    ASSERT_TRUE(lb.room(host, "West", {}));
    p.client->disconnect();
    // Disconnecting is observable because nothing has pumped since the call. The notification
    // comes out of a later poll, and the new connection is requested only after it.
    EXPECT_EQ(p.client->state(), net::ClientState::Disconnecting);
    ASSERT_TRUE(lb.until([&] { return p.rec.has("disconnected:client request"); }));
    EXPECT_EQ(p.client->region(), "none");
    ASSERT_TRUE(p.client->connectToRegion("usw", "0.5"));
    // Recorder lines are not cleared between connections, and add() already left one "connected"
    // here. Waiting for a count of 2 is what proves the second connection; has() would be true at
    // once.
    ASSERT_TRUE(lb.until([&] { return p.rec.count("connected") == 2; }));
    EXPECT_EQ(p.client->region(), "usw");
    EXPECT_EQ(p.client->gameVersion(), "0.5");
    ASSERT_TRUE(p.client->joinLobby());
    ASSERT_TRUE(lb.until([&] { return p.rec.lastList.size() == 1 && p.rec.lastList[0].name == "West"; }));
    EXPECT_FALSE(p.client->connectToRegion("mars", "0.5"));
}

TEST(Connection, RequestsInTheWrongStateAreNotSent) {
    net::Client idle;
    EXPECT_FALSE(idle.createRoom("x"));
    EXPECT_FALSE(idle.joinRoom("x"));
    EXPECT_FALSE(idle.joinLobby());
    EXPECT_FALSE(idle.leaveRoom());
    EXPECT_FALSE(idle.raiseEvent(0, net::Value(1)));
    EXPECT_FALSE(idle.rpc(1, "M", {}, net::RpcTarget::All, false));
    EXPECT_EQ(idle.region(), "none");
    Loopback lb;
    auto& p = lb.add("P");
    EXPECT_FALSE(p.client->createRoom(std::string(100, 'r'))) << "a name over the limit fails before sending";
    EXPECT_FALSE(p.client->setRoomVisible(false)) << "not in a room";
}

TEST(Connection, NothingListeningGivesConnectFailed) {
    // A port that was just free: bind, read it, close.
    std::uint16_t port = 0;
    {
        auto probe = net::Host::open({.listen = true});
        ASSERT_TRUE(probe);
        port = probe->port();
    }

    net::ServiceSettings s;
    s.port = port;
    s.connectTimeout = 0.2;
    s.embeddedServer = false;
    net::Client c(s);
    test::Recorder rec;
    c.setListener(&rec);
    ASSERT_TRUE(c.connectUsingSettings("1.20"));
    // Stops at the first notification. 200 rounds of 5 ms give at least a second, five times the
    // connect timeout of 0.2 s, so a late report still lands inside the loop.
    for (int i = 0; i < 200 && rec.lines.empty(); ++i) {
        c.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Comparing the whole list also proves that no "connected" line came before the failure.
    EXPECT_EQ(rec.lines, std::vector<std::string>{"disconnected:connect failed"});

    // The same with the embedded service allowed: it starts in-process and answers.
    s.embeddedServer = true;
    net::Client game(s);
    test::Recorder grec;
    game.setListener(&grec);
    game.setLocalServerFactory(server::embeddedServerFactory());
    ASSERT_TRUE(game.connectUsingSettings("1.20"));
    for (int i = 0; i < 400 && grec.lines.empty(); ++i) {
        game.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(grec.lines, std::vector<std::string>{"connected"});
    EXPECT_TRUE(game.runsLocalServer());
    ASSERT_TRUE(game.createRoom("Local"));
    // The test services no server of its own here; polling the client is all it does to bring the
    // room about.
    for (int i = 0; i < 400 && !game.inRoom(); ++i) {
        game.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(game.inRoom());
}

using test::RawPeer;

TEST(Connection, MalformedMessagesGetAnErrorAndNeverHurtTheRoom) {
    Loopback lb;
    auto& a = lb.add("A");
    auto& b = lb.add("B");
    ASSERT_TRUE(lb.room(a, "Room", {&b}));
    RawPeer raw(lb.port());
    ASSERT_TRUE(lb.until([&] {
        raw.poll();
        return raw.connected;
    }));
    // Version and region equal the defaults of Loopback::add, which puts this peer in the same
    // lobby as A and B. With others, "Room" would not be found by the join below.
    raw.send(net::Hello{net::kProtocolVersion, "1.20", "eu", "Raw"});
    ASSERT_TRUE(lb.until([&] {
        raw.poll();
        return raw.count<net::Welcome>() == 1;
    }));
    raw.send(net::JoinRoom{"Room", {}, {}});
    ASSERT_TRUE(lb.until([&] {
        raw.poll();
        return raw.count<net::Joined>() == 1;
    }));
    const std::vector<std::vector<std::uint8_t>> junk = {
        {},                                  // empty
        {0xc1},                              // a byte msgpack never uses
        {0x92, 0x17},                        // array that ends early
        {0x91, 0xcc, 0xff},                  // unknown type
        {0x92, 0x17, 0x01},                  // an Rpc with one field
        net::encode(net::Welcome{"eu", 1}),  // a message for clients
        {0xdd, 0xff, 0xff, 0xff, 0xff},      // an array header claiming 4 billion elements
        {0x93, 0x18, 0x00, 0xc0},            // event with nil code
    };
    // The sender is a full member of the room by now, so the junk comes from a greeted peer and
    // not from a stranger turned away at the door.
    for (auto& j : junk)
        raw.sendBytes(j);
    ASSERT_TRUE(lb.until([&] {
        raw.poll();
        // Eight entries need at least seven error replies.
        return raw.count<net::ErrorReply>() >= int(junk.size()) - 1;  // the empty packet may not arrive
    }));
    EXPECT_FALSE(raw.disconnected);
    // The room still works for everybody.
    ASSERT_TRUE(a.client->rpc(1, "Still", {}, net::RpcTarget::Others, false));
    // Recorder writes an rpc as method, view, arguments and sender, so this expects view 1, no
    // arguments and A's actor number.
    ASSERT_TRUE(
        lb.until([&] { return b.rec.has("rpc:Still:1:[]:" + std::to_string(a.client->localActor())); }));
    // An oversized message is the end of that peer.
    raw.sendBytes(std::vector<std::uint8_t>(net::Limits::kMaxClientMessage + 1, 0x90));
    ASSERT_TRUE(lb.until([&] {
        raw.poll();
        return raw.disconnected;
    }));
    // The room-mates learn of the forced drop as they would of a player leaving, under the
    // nickname from the Hello.
    ASSERT_TRUE(lb.until([&] { return a.rec.has("gone:Raw") && b.rec.has("gone:Raw"); }));
}

TEST(Connection, WrongProtocolOrSilenceIsShownTheDoor) {
    server::Options o;
    // Short enough that the silent peer's timeout fits well inside the 3 s that until() waits.
    o.helloTimeout = 0.2;
    Loopback lb(o);
    RawPeer old(lb.port(), net::kProtocolVersion + 1);
    RawPeer silent(lb.port());
    RawPeer early(lb.port());
    // Only the early peer has something to send, so only its connection is awaited. The others are
    // polled too because a raw host makes no progress otherwise.
    ASSERT_TRUE(lb.until([&] {
        old.poll();
        silent.poll();
        early.poll();
        return early.connected;
    }));
    early.send(net::JoinLobby{});  // anything before Hello
    ASSERT_TRUE(lb.until([&] {
        old.poll();
        silent.poll();
        early.poll();
        return old.disconnected && silent.disconnected && early.disconnected;
    }));
    // This peer sent no message at all, so the version it passed as connect data is what got it
    // refused.
    EXPECT_EQ(old.reason, std::uint32_t(net::ErrorCode::VersionMismatch));
    EXPECT_EQ(early.reason, std::uint32_t(net::ErrorCode::NotAllowed));
}

TEST(Connection, FloodingIsCutOff) {
    server::Options o;
    o.controlRate = 10;
    o.controlBurst = 10;
    o.maxStrikes = 5;
    Loopback lb(o);
    auto& victim = lb.add("Victim");
    RawPeer flood(lb.port());
    ASSERT_TRUE(lb.until([&] {
        flood.poll();
        return flood.connected;
    }));
    flood.send(net::Hello{net::kProtocolVersion, "1.20", "eu", "Flood"});
    // Fifty pings in one go against a burst of 10 leave about 40 over the allowance, far beyond
    // the 5 strikes permitted.
    for (int i = 0; i < 50; ++i)
        flood.send(net::Ping{});
    ASSERT_TRUE(lb.until([&] {
        flood.poll();
        return flood.disconnected;
    }));
    EXPECT_EQ(flood.reason, std::uint32_t(net::ErrorCode::RateLimited));
    // The other client must be unaffected: its request is still accepted for sending and its
    // connection stands.
    EXPECT_TRUE(victim.client->joinLobby());
    EXPECT_TRUE(victim.client->isConnected());
}

TEST(Connection, ExtraPosesAreDroppedWithoutCuttingThePlayerOff) {
    server::Options o;
    o.streamRate = 10;
    o.streamBurst = 20;
    o.maxStrikes = 5;
    Loopback lb(o);
    auto& a = lb.add("A");
    auto& b = lb.add("B");
    ASSERT_TRUE(lb.room(a, "Run", {&b}));
    const auto view = a.client->allocateViewId();
    // All hundred poses are handed over before the server is pumped again, so they meet the burst
    // of 20 together. The 0.3 s of settling adds about 3 at 10 a second, which makes roughly 23
    // delivered, inside the bounds of 10 and 30.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(a.client->sendStream({{view, eng::net::Bytes(28, 1)}}));
    lb.settle(0.3);
    // Some 80 poses are over the allowance. Were each a strike, the limit of 5 would have ended
    // this connection.
    EXPECT_TRUE(a.client->inRoom());
    const auto got = b.rec.with("stream:").size();
    EXPECT_GE(got, 10u);
    EXPECT_LE(got, 30u) << "the burst and a few seconds' worth of rate, not all hundred";
}
