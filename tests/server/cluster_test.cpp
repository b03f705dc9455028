// Several server nodes seen as one service through Redis: one room list per lobby built from
// every node, rooms placed on the least loaded node, players sent to the node that holds their
// room without noticing, and a node that dies taking only its own rooms.

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "cluster_fixture.hpp"
#include "platform/net/protocol.hpp"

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

    std::string why;
    ASSERT_TRUE(redis->restart(why)) << why;
    EXPECT_TRUE(cluster->until(
        [&] { return lists(watcher, "Steady") && listed(watcher, "Steady")->playerCount == 2; }, 5.0));
}
