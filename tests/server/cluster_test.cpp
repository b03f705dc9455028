// Several server nodes seen as one service through Redis: one room list per lobby built from
// every node, rooms placed on the least loaded node, players sent to the node that holds their
// room without noticing, and a node that dies taking only its own rooms.

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "cluster_fixture.hpp"
#include "platform/net/protocol.hpp"
#include "service_fixture.hpp"

namespace net = eng::net;
using test::Cluster;
using test::lists;
using test::RedisProcess;

namespace {

class ClusterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        redis = RedisProcess::start(why);
        if (!redis) GTEST_SKIP() << "no Redis for the cluster tests: " << why;
        cluster = std::make_unique<Cluster>(redis->port());
    }
    void TearDown() override {
        cluster.reset();
        redis.reset();
    }
    std::unique_ptr<RedisProcess> redis;
    std::unique_ptr<Cluster> cluster;
};

const net::RoomInfo* listed(const Cluster::Peer& p, const std::string& room) {
    auto it =
        std::find_if(p.rec.lastList.begin(), p.rec.lastList.end(), [&](auto& r) { return r.name == room; });
    return it == p.rec.lastList.end() ? nullptr : &*it;
}

}  // namespace

TEST(NodeAddress, IsReadFromHostAndPortOrRefused) {
    struct Case {
        const char* text;
        std::optional<server::NodeAddress> expected;
    };
    const Case cases[] = {
        {"10.0.0.2:5055", server::NodeAddress{"10.0.0.2", 5055}},
        {"game.example.org:1", server::NodeAddress{"game.example.org", 1}},
        {"[::1]:5056", server::NodeAddress{"::1", 5056}},
        {"10.0.0.2", std::nullopt},        // no port
        {"10.0.0.2:", std::nullopt},       // an empty one
        {":5055", std::nullopt},           // no host
        {"10.0.0.2:0", std::nullopt},      // not a port players reach
        {"10.0.0.2:65536", std::nullopt},  // past the range
        {"10.0.0.2:50x5", std::nullopt},   // not a number
        {"[::1:5055", std::nullopt},       // a bracket left open
    };
    for (auto& c : cases)
        EXPECT_EQ(server::parseNodeAddress(c.text), c.expected) << c.text;
}

TEST_F(ClusterTest, LobbiesListEveryNodesRoomsAndAJoinLandsWhereTheRoomIs) {
    auto& a = cluster->addNode();
    auto& b = cluster->addNode();
    auto& host = cluster->add("Host", cluster->port(0));
    auto& guest = cluster->add("Guest", cluster->port(1));
    auto& other = cluster->add("Other", cluster->port(1));
    net::RoomOptions options;
    options.maxPlayers = 4;
    options.customRoomProperties = {{"Map", "Roofs"}, {"Hidden", 1}};
    options.customRoomPropertiesForLobby = {"Map"};
    ASSERT_TRUE(host.client->createRoom("Roofs", options));
    ASSERT_TRUE(cluster->until([&] { return host.client->inRoom(); }));
    // B's lobby lists A's room as A's own lobby would: count, limit, listed keys only.
    ASSERT_TRUE(cluster->until([&] { return listed(guest, "Roofs") != nullptr; })) << "not listed on B";
    const net::RoomInfo& entry = *listed(guest, "Roofs");
    EXPECT_EQ(entry.playerCount, 1);
    EXPECT_EQ(entry.maxPlayers, 4);
    EXPECT_FALSE(entry.locked);
    EXPECT_EQ(entry.customProperties, (net::Properties{{"Map", "Roofs"}}));

    guest.client->localPlayerProperties() = {{"skin", 3}};
    ASSERT_TRUE(guest.client->joinRoom("Roofs"));
    ASSERT_TRUE(cluster->until([&] { return guest.rec.has("joined") && host.rec.has("entered:Guest"); }));
    EXPECT_TRUE(a.core().findRoom("eu", "1.20", "Roofs"));
    EXPECT_FALSE(b.core().findRoom("eu", "1.20", "Roofs"));
    EXPECT_EQ(a.core().stats().peers, 2u);
    // The move is not news to the player: one join, no second welcome, no disconnect.
    EXPECT_EQ(guest.rec.count("connected"), 1);
    EXPECT_EQ(guest.rec.count("lobby"), 1);
    EXPECT_TRUE(guest.rec.with("disconnected").empty());
    EXPECT_TRUE(guest.rec.with("joinFailed").empty());
    // Name and properties came along.
    const net::Room* room = host.client->currentRoom();
    ASSERT_EQ(room->playerCount(), 2);
    auto g = std::find_if(room->players.begin(), room->players.end(),
                          [](auto& p) { return p.nickName == "Guest"; });
    ASSERT_NE(g, room->players.end());
    EXPECT_EQ(g->customProperties, (net::Properties{{"skin", 3}}));
    // The count a player on B sees follows, and the room leaves B's list when it empties.
    ASSERT_TRUE(
        cluster->until([&] { return listed(other, "Roofs") && listed(other, "Roofs")->playerCount == 2; }));
    ASSERT_TRUE(host.client->leaveRoom() && guest.client->leaveRoom());
    EXPECT_TRUE(cluster->until([&] { return other.rec.listUpdates > 0 && !lists(other, "Roofs"); }));
    // Unknown, closed and full rooms are answered where the player asks.
    ASSERT_TRUE(other.client->joinRoom("Nowhere"));
    EXPECT_TRUE(cluster->until([&] { return other.rec.has("joinFailed:room not found"); }))
        << ::testing::PrintToString(other.rec.lines);
}

TEST_F(ClusterTest, ALockedRoomsPasswordIsCheckedWhereItIsHostedAndNeverReachesRedis) {
    cluster->addNode();
    cluster->addNode();
    auto& host = cluster->add("Host", cluster->port(0));
    auto& wrong = cluster->add("Wrong", cluster->port(1));
    auto& right = cluster->add("Right", cluster->port(1));
    net::RoomOptions options;
    options.customRoomProperties = {{"Map", "Office"}, {"Password", "hunter2-secret"}};
    options.customRoomPropertiesForLobby = {"Map", "Password"};
    ASSERT_TRUE(host.client->createRoom("Vault", options));
    ASSERT_TRUE(cluster->until([&] { return host.client->inRoom() && listed(right, "Vault"); }));
    EXPECT_TRUE(listed(right, "Vault")->locked);
    EXPECT_EQ(listed(right, "Vault")->customProperties, (net::Properties{{"Map", "Office"}}));

    ASSERT_TRUE(wrong.client->joinRoom("Vault", "guess"));
    ASSERT_TRUE(cluster->until([&] { return !wrong.rec.with("joinFailed").empty(); }));
    EXPECT_EQ(wrong.rec.with("joinFailed"), (std::vector<std::string>{"joinFailed:wrong password"}));
    ASSERT_TRUE(right.client->joinRoom("Vault", "hunter2-secret"));
    ASSERT_TRUE(cluster->until([&] { return right.rec.has("joined"); }))
        << ::testing::PrintToString(right.rec.lines);

    const auto stored = redis->everything();
    ASSERT_FALSE(stored.empty());
    for (auto& item : stored) {
        EXPECT_EQ(item.find("hunter2"), std::string::npos) << "the password is in Redis";
        EXPECT_EQ(item.find("Password"), std::string::npos) << "a password property is in Redis";
    }
}

TEST_F(ClusterTest, ANewRoomGoesToTheLeastLoadedNodeWhenThisOneIsFull) {
    server::Options small;
    small.maxRooms = 1;
    auto& a = cluster->addNode(small);
    auto& b = cluster->addNode();
    auto& c = cluster->addNode();
    auto& first = cluster->add("First", cluster->port(0));
    auto& second = cluster->add("Second", cluster->port(0));
    cluster->add("Busy1", cluster->port(1));
    cluster->add("Busy2", cluster->port(1));
    ASSERT_TRUE(first.client->createRoom("Here"));
    ASSERT_TRUE(cluster->until([&] { return first.client->inRoom(); }));
    cluster->settle(0.3);  // the loads have been shared
    // The moved request keeps everything it asked for: limit, properties, password.
    net::RoomOptions options;
    options.maxPlayers = 3;
    options.customRoomProperties = {{"Map", "Docks"}};
    options.customRoomPropertiesForLobby = {"Map"};
    options.password = "pier";
    ASSERT_TRUE(second.client->createRoom("Elsewhere", options));
    ASSERT_TRUE(cluster->until([&] { return second.rec.has("created"); }))
        << ::testing::PrintToString(second.rec.lines);
    EXPECT_TRUE(a.core().findRoom("eu", "1.20", "Here"));
    EXPECT_FALSE(b.core().findRoom("eu", "1.20", "Elsewhere")) << "went to the busier node";
    auto made = c.core().findRoom("eu", "1.20", "Elsewhere");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->locked);
    EXPECT_EQ(second.rec.count("connected"), 1);
    EXPECT_EQ(second.client->currentRoom()->maxPlayers, 3);
    EXPECT_EQ(second.client->currentRoom()->customProperties, (net::Properties{{"Map", "Docks"}}));
    auto& joiner = cluster->add("Joiner", cluster->port(1));
    ASSERT_TRUE(cluster->until([&] { return lists(joiner, "Elsewhere"); }));
    ASSERT_TRUE(joiner.client->joinRoom("Elsewhere", "pier"));
    EXPECT_TRUE(cluster->until([&] { return joiner.rec.has("joined"); }))
        << ::testing::PrintToString(joiner.rec.lines);
}

TEST_F(ClusterTest, TwoNodesAskedForOneNameAtOnceMakeOneRoom) {
    auto& a = cluster->addNode();
    auto& b = cluster->addNode();
    auto& onA = cluster->add("OnA", cluster->port(0));
    auto& onB = cluster->add("OnB", cluster->port(1));
    // Both requests leave before either node can have heard of the other's room.
    ASSERT_TRUE(onA.client->createRoom("Twin"));
    ASSERT_TRUE(onB.client->createRoom("Twin"));
    ASSERT_TRUE(cluster->until([&] {
        return (onA.rec.has("created") || !onA.rec.with("createFailed").empty()) &&
               (onB.rec.has("created") || !onB.rec.with("createFailed").empty());
    }));
    EXPECT_EQ(onA.rec.count("created") + onB.rec.count("created"), 1);
    EXPECT_EQ(onA.rec.count("createFailed:name taken") + onB.rec.count("createFailed:name taken"), 1);
    EXPECT_NE(bool(a.core().findRoom("eu", "1.20", "Twin")), bool(b.core().findRoom("eu", "1.20", "Twin")));
}

TEST_F(ClusterTest, AKilledNodesRoomsLeaveTheListsAndTheOthersKeepServing) {
    cluster->addNode();
    const std::uint16_t doomedPort = cluster->spawnNode();
    auto& watcher = cluster->add("Watcher", cluster->port(0));
    auto& local = cluster->add("Local", cluster->port(0));
    ASSERT_TRUE(local.client->createRoom("Survivor"));
    ASSERT_TRUE(cluster->until([&] { return local.client->inRoom(); }));
    auto& doomed = cluster->add("Doomed", doomedPort, false);
    ASSERT_TRUE(doomed.rec.has("connected")) << "the spawned node did not start";
    ASSERT_TRUE(doomed.client->createRoom("Gone"));
    ASSERT_TRUE(cluster->until([&] { return lists(watcher, "Gone") && lists(watcher, "Survivor"); }, 4.0));

    auto& late = cluster->add("Late", cluster->port(0), false);
    cluster->killSpawned();
    const auto killed = std::chrono::steady_clock::now();
    // Still listed for a moment: a join sent to the dead node comes back and fails there.
    ASSERT_TRUE(late.client->joinRoom("Gone"));
    ASSERT_TRUE(cluster->until([&] { return !lists(watcher, "Gone"); }, 6.0));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5));
    EXPECT_TRUE(lists(watcher, "Survivor"));
    ASSERT_TRUE(cluster->until([&] { return !late.rec.with("joinFailed").empty(); }, 4.0));
    EXPECT_EQ(late.rec.with("joinFailed"), (std::vector<std::string>{"joinFailed:room not found"}));
    EXPECT_TRUE(late.rec.with("disconnected").empty());
    EXPECT_TRUE(late.client->isConnected());
    // The survivors play on: a new room on the remaining node works.
    ASSERT_TRUE(watcher.client->createRoom("After"));
    EXPECT_TRUE(cluster->until([&] { return watcher.rec.has("created"); }));
    EXPECT_TRUE(local.client->inRoom());
}

// A node that goes away takes its room, not its players: a clean stop tells them at once (long
// before their connection could time out), a killed node is found silent, and the next
// connect goes to another node the service named, as the same player.
TEST_F(ClusterTest, APlayerWhoseNodeGoesAwayComesBackOnAnotherNodeAsTheSamePlayer) {
    auto& survivor = cluster->addNode();
    auto& keeper = cluster->add("Keeper", cluster->port(0));
    ASSERT_TRUE(keeper.client->createRoom("Anchor"));
    ASSERT_TRUE(cluster->until([&] { return keeper.client->inRoom(); }));
    auto& watcher = cluster->add("Watcher", cluster->port(0));

    struct Case {
        const char* how;
        bool kill;
        double silenceTimeout;  // the stop must be told well before this could run out
        const char* cause;
    };
    const Case cases[] = {{"stopped", false, 10.0, "disconnected:server closed"},
                          {"killed", true, 1.0, "disconnected:timeout"}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string again = std::string("Again ") + c.how;
        std::uint16_t doomedPort = 0;
        std::size_t doomedNode = 0;
        if (c.kill) {
            doomedPort = cluster->spawnNode();
        } else {
            cluster->addNode();
            doomedNode = 1;
            doomedPort = cluster->port(doomedNode);
        }
        auto& runner = cluster->add(std::string("Runner ") + c.how, doomedPort, false, c.silenceTimeout);
        ASSERT_TRUE(runner.rec.has("connected")) << "the node did not start";
        // Its node names every node of the service, the survivor included.
        ASSERT_TRUE(cluster->until([&] { return runner.client->serviceNodes().size() == 2; }, 4.0));
        runner.client->localPlayerProperties() = {{"skin", 7 + round}};
        ASSERT_TRUE(runner.client->createRoom(std::string("Doomed ") + c.how));
        ASSERT_TRUE(cluster->until([&] { return runner.client->inRoom(); }));

        const auto lost = std::chrono::steady_clock::now();
        if (c.kill)
            cluster->killSpawned();
        else
            cluster->stopNode(doomedNode);
        ASSERT_TRUE(cluster->until([&] { return !runner.rec.with("disconnected").empty(); }, 5.0));
        EXPECT_EQ(runner.rec.with("disconnected"), (std::vector<std::string>{c.cause}));
        if (!c.kill) {
            EXPECT_LT(std::chrono::steady_clock::now() - lost, std::chrono::seconds(1));
        }

        // The settings still name the lost node: the connect goes to the survivor instead.
        ASSERT_TRUE(runner.client->connectUsingSettings("1.20"));
        ASSERT_TRUE(cluster->until([&] { return runner.rec.count("connected") == 2; }))
            << ::testing::PrintToString(runner.rec.lines);
        ASSERT_TRUE(runner.client->createRoom(again));
        ASSERT_TRUE(cluster->until([&] { return runner.client->inRoom(); }));
        EXPECT_TRUE(survivor.core().findRoom("eu", "1.20", again));
        ASSERT_TRUE(cluster->until([&] { return lists(watcher, again); }));
        ASSERT_TRUE(watcher.client->joinRoom(again));
        ASSERT_TRUE(cluster->until([&] { return watcher.client->inRoom(); }));
        const net::Room* room = watcher.client->currentRoom();
        auto r = std::find_if(room->players.begin(), room->players.end(),
                              [&](auto& p) { return p.nickName == std::string("Runner ") + c.how; });
        ASSERT_NE(r, room->players.end()) << "the name did not come along";
        EXPECT_EQ(r->customProperties, (net::Properties{{"skin", 7 + round}}));
        ASSERT_TRUE(watcher.client->leaveRoom());
        ASSERT_TRUE(
            cluster->until([&] { return watcher.client->state() == net::ClientState::ConnectedToMaster; }));
        ASSERT_TRUE(watcher.client->joinLobby());
        ++round;
    }
    EXPECT_TRUE(keeper.client->inRoom());
}

// A connect whose first node does not answer goes on to the next node the service named,
// without a word to the player in between.
TEST_F(ClusterTest, AConnectThatFindsItsNodeGoneTriesTheNextOne) {
    cluster->addNode();
    auto& b = cluster->addNode();
    cluster->addNode();
    auto& runner = cluster->add("Runner", cluster->port(0), false);
    ASSERT_TRUE(cluster->until([&] { return runner.client->serviceNodes().size() == 3; }));
    cluster->stopNode(0);
    ASSERT_TRUE(cluster->until([&] { return runner.rec.count("disconnected:server closed") == 1; }));
    ASSERT_TRUE(runner.client->connectUsingSettings("1.20"));
    ASSERT_TRUE(cluster->until([&] { return runner.rec.count("connected") == 2; }));
    const std::size_t on = b.core().stats().peers == 1 ? 1 : 2, other = on == 1 ? 2 : 1;
    ASSERT_EQ(cluster->node(on).core().stats().peers, 1u);
    ASSERT_TRUE(cluster->until([&] { return runner.client->serviceNodes().size() == 2; }));
    // Now its node goes too: the configured one (gone before) is asked first, does not answer,
    // and the remaining node is.
    cluster->stopNode(on);
    ASSERT_TRUE(cluster->until([&] { return runner.rec.count("disconnected:server closed") == 2; }));
    ASSERT_TRUE(runner.client->connectUsingSettings("1.20"));
    ASSERT_TRUE(cluster->until([&] { return runner.rec.count("connected") == 3; }, 5.0))
        << ::testing::PrintToString(runner.rec.lines);
    EXPECT_EQ(runner.rec.with("disconnected").size(), 2u);
    EXPECT_EQ(cluster->node(other).core().stats().peers, 1u);
}

// Behind a balancer the client knows its node by the balancer's name; the node names itself
// by its own address, and a connect after the loss skips it under both.
TEST_F(ClusterTest, APlayerBehindABalancersNameSkipsTheNodeItLostUnderBothNames) {
    cluster->addNode();
    auto& b = cluster->addNode();
    const std::uint16_t portA = cluster->port(0), portB = cluster->port(1);
    auto& runner = cluster->add("Runner", portA, false, 10.0, "localhost");
    ASSERT_TRUE(runner.rec.has("connected"));
    ASSERT_TRUE(cluster->until([&] { return runner.client->serviceNodes().size() == 2; }));
    cluster->stopNode(0);
    ASSERT_TRUE(cluster->until([&] { return runner.rec.count("disconnected:server closed") == 1; }));
    EXPECT_EQ(runner.client->connectOrder(),
              (std::vector<net::NodeAt>{{"127.0.0.1", portB}, {"localhost", portA}}));
    ASSERT_TRUE(runner.client->connectUsingSettings("1.20"));
    ASSERT_TRUE(cluster->until([&] { return runner.rec.count("connected") == 2; }));
    EXPECT_EQ(b.core().stats().peers, 1u);
}

// A room made on another node a moment ago is not known here for a few milliseconds: a join
// by its name in that window is asked once more, and lands.
TEST_F(ClusterTest, AJoinJustBeforeARoomIsKnownHereIsAskedOnceMore) {
    auto& a = cluster->addNode();
    cluster->addNode();
    auto& host = cluster->add("Host", cluster->port(0));
    auto& early = cluster->add("Early", cluster->port(1));
    ASSERT_TRUE(early.client->joinRoom("Fresh"));
    cluster->settle(0.05);  // node B has answered: not found, yet
    ASSERT_TRUE(host.client->createRoom("Fresh"));
    ASSERT_TRUE(cluster->until([&] { return early.client->inRoom(); }))
        << ::testing::PrintToString(early.rec.lines);
    EXPECT_TRUE(a.core().findRoom("eu", "1.20", "Fresh"));
    EXPECT_TRUE(early.rec.with("joinFailed").empty());
}

namespace {

// A directory that always sends new rooms to one other node, whatever its load.
struct OtherNodeDirectory final : server::Directory {
    void publish(const std::string&, const net::RoomSummary&) override {}
    void withdraw(const std::string&, const std::string&) override {}
    bool claim(const std::string&, const std::string&) override { return true; }
    void reportLoad(std::size_t, std::size_t, bool) override {}
    std::uint64_t version() const override { return 1; }
    std::vector<server::RemoteRoom> rooms(const std::string&) const override { return {}; }
    std::optional<server::RemoteRoom> find(const std::string&, const std::string&) const override {
        return std::nullopt;
    }
    std::optional<server::NodeAddress> leastLoaded() const override {
        return server::NodeAddress{"10.0.0.9", 5055};
    }
    std::vector<server::NodeAddress> nodes() const override {
        return {{"10.0.0.1", 5055}, {"10.0.0.9", 5055}};
    }
};

}  // namespace

// The node a create was sent to may have filled since its load was shared: a create that was
// placed already is made there while the node can hold it at all, never sent on a second time.
TEST(ClusterPlacement, APlacedCreateIsMadeWhereItArrivesEvenPastThePlacementShare) {
    server::Options options;
    options.maxPeers = 2;  // two players are past 90 % of it
    test::ServiceDriver net(options);
    OtherNodeDirectory directory;
    net.service().setDirectory(&directory);
    net.connect(1);
    net.connect(2);
    net.service().tick(1.0);
    // Every player hears where the nodes are.
    auto told = net.received<net::ClusterNodes>(1);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().nodes, (std::vector<net::NodeAt>{{"10.0.0.1", 5055}, {"10.0.0.9", 5055}}));

    net.feed(1, net::CreateRoom{"Sent on", 5, true, true, {}, {}, {}, {}});
    ASSERT_EQ(net.received<net::Redirect>(1).size(), 1u);
    EXPECT_FALSE(net.service().findRoom("eu", "1.20", "Sent on"));
    net::CreateRoom placed{"Kept", 5, true, true, {}, {}, {}, {}};
    placed.placed = true;
    net.feed(2, placed);
    EXPECT_TRUE(net.received<net::Redirect>(2).empty());
    EXPECT_TRUE(net.service().findRoom("eu", "1.20", "Kept"));
    EXPECT_EQ(net.received<net::Joined>(2).size(), 1u);
}

TEST_F(ClusterTest, NodesPlayOnWithoutRedisAndShareAgainWhenItIsBack) {
    auto& a = cluster->addNode();
    cluster->addNode();
    auto& host = cluster->add("Host", cluster->port(0));
    auto& watcher = cluster->add("Watcher", cluster->port(1));
    ASSERT_TRUE(host.client->createRoom("Steady"));
    ASSERT_TRUE(cluster->until([&] { return lists(watcher, "Steady"); }));

    redis->stop();
    // Another node's room is no longer offered; the node's own room keeps playing.
    ASSERT_TRUE(cluster->until([&] { return !lists(watcher, "Steady"); }));
    EXPECT_TRUE(host.client->inRoom());
    EXPECT_TRUE(a.core().findRoom("eu", "1.20", "Steady"));
    auto& late = cluster->add("Late", cluster->port(0));  // a node alone still serves
    ASSERT_TRUE(late.client->joinRoom("Steady"));
    ASSERT_TRUE(cluster->until([&] { return late.rec.has("joined"); }));
    // Where the other nodes are is still known, for a player whose node goes away meanwhile.
    EXPECT_EQ(late.client->serviceNodes().size(), 2u);

    std::string why;
    ASSERT_TRUE(redis->restart(why)) << why;
    EXPECT_TRUE(cluster->until(
        [&] { return lists(watcher, "Steady") && listed(watcher, "Steady")->playerCount == 2; }, 5.0));
}

// A Redis that asks for a password: the nodes take it from the environment and share their
// rooms as with an open one; with a wrong one they play on alone, listing only their own.
TEST(ClusterPassword, NodesAuthenticateWithThePasswordFromTheEnvironment) {
    std::string why;
    auto redis = RedisProcess::start(why, "s3cret words");
    if (!redis) GTEST_SKIP() << "no Redis for the cluster tests: " << why;
    struct Env {
        explicit Env(const char* value) { setenv("PARKOUR_REDIS_PASSWORD", value, 1); }
        ~Env() { unsetenv("PARKOUR_REDIS_PASSWORD"); }
    };
    for (const bool right : {true, false}) {
        Env env(right ? "s3cret words" : "guessed");
        Cluster cluster(redis->port());
        cluster.addNode();
        cluster.addNode();
        auto& host = cluster.add("Host", cluster.port(0));
        auto& guest = cluster.add("Guest", cluster.port(1));
        ASSERT_TRUE(host.client->createRoom("Roofs"));
        ASSERT_TRUE(cluster.until([&] { return host.client->inRoom(); }));
        if (right) {
            EXPECT_TRUE(cluster.until([&] { return lists(guest, "Roofs"); }))
                << "the nodes share through Redis";
        } else {
            cluster.settle(1.0);
            EXPECT_FALSE(lists(guest, "Roofs")) << "a node Redis refuses lists only its own rooms";
        }
    }
}
