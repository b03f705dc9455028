// Pose relays go out once a send tick per recipient, batched into as few datagrams as fit.

#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace net = eng::net;
using test::ServiceDriver;

namespace {

// `players` in one room, peer p being actor p.
void roomOf(ServiceDriver& net, server::PeerId players) {
    for (server::PeerId p = 1; p <= players; ++p)
        net.connect(p);
    net.feed(1, net::CreateRoom{"Run", 0, true, true, {}, {}, {}, {}});
    for (server::PeerId p = 2; p <= players; ++p)
        net.feed(p, net::JoinRoom{"Run", {}, {}});
    ASSERT_EQ(net.service().findRoom("eu", "1.20", "Run")->players, int(players));
}

void roomOfFive(ServiceDriver& net) {
    roomOf(net, 5);
}

// A pose that says who sent it and which of its poses it is.
void sendPose(ServiceDriver& net, server::PeerId p, std::uint8_t seq, std::size_t size = 28,
              double now = 1.0) {
    net::Bytes pose(size, 0);
    pose[0] = std::uint8_t(p);
    pose[1] = seq;
    net.feed(p, net::Stream{0, {{std::int32_t(p) * net::kViewsPerActor + 1, pose}}}, now);
}

struct Batches {
    int datagrams = 0;
    std::size_t largest = 0;
    std::vector<std::pair<int, int>> poses;  // (sender actor, its pose number), in order
};

// What `peer` got since `from` (an index into what was sent to it).
Batches batchesTo(ServiceDriver& net, server::PeerId peer, std::size_t from) {
    Batches b;
    const auto& all = net.bytesTo(peer);
    for (std::size_t i = from; i < all.size(); ++i) {
        auto m = net::decode(all[i], net::Direction::ToClient);
        auto* batch = m ? std::get_if<net::StreamBatch>(&*m) : nullptr;
        if (!batch) continue;
        ++b.datagrams;
        b.largest = std::max(b.largest, all[i].size());
        for (auto& s : batch->streams)
            for (auto& e : s.entries) {
                EXPECT_EQ(e.data[0], s.actor) << "the update is told as its sender's";
                b.poses.emplace_back(s.actor, e.data[1]);
            }
    }
    return b;
}

}  // namespace

TEST(Relays, ARecipientGetsEveryUpdateOfItsRoomOnceATickAndNoneOfItsOwnAcrossADatagramSplit) {
    ServiceDriver net;
    roomOfFive(net);
    const std::size_t before = net.bytesTo(3).size();
    // Ten poses from everyone in one tick: 40 for each recipient, more than one datagram holds.
    for (std::uint8_t seq = 0; seq < 10; ++seq)
        for (server::PeerId p = 1; p <= 5; ++p)
            sendPose(net, p, seq);
    EXPECT_EQ(net.bytesTo(3).size(), before) << "nothing goes before the send tick";
    net.service().flushRelays();
    const Batches first = batchesTo(net, 3, before);
    EXPECT_EQ(first.datagrams, 2) << "40 poses of 37 bytes: two datagrams";
    EXPECT_LE(first.largest, net::Limits::kMaxBatchBytes);
    std::map<int, std::vector<int>> bySender;
    for (auto [actor, seq] : first.poses)
        bySender[actor].push_back(seq);
    EXPECT_EQ(bySender.count(3), 0u) << "never one's own";
    for (int actor : {1, 2, 4, 5})
        EXPECT_EQ(bySender[actor], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}))
            << "each once, in order: " << actor;

    // The next tick carries only what came after the last.
    const std::size_t after = net.bytesTo(3).size();
    for (server::PeerId p = 1; p <= 5; ++p)
        sendPose(net, p, 10);
    net.service().flushRelays();
    const Batches second = batchesTo(net, 3, after);
    EXPECT_EQ(second.datagrams, 1);
    EXPECT_EQ(second.poses, (std::vector<std::pair<int, int>>{{1, 10}, {2, 10}, {4, 10}, {5, 10}}));
}

TEST(Relays, ALostBatchLosesOnlyItsTicksUpdates) {
    ServiceDriver net;
    roomOfFive(net);
    for (server::PeerId p = 1; p <= 5; ++p)
        sendPose(net, p, 0);
    net.refuse = 3;  // this tick's datagram for player 3 is lost on the way
    const std::size_t before = net.bytesTo(3).size();
    net.service().flushRelays();
    EXPECT_TRUE(net.disconnected.empty()) << "a lost pose is no reason to let a player go";
    net.refuse = 0;
    for (server::PeerId p = 1; p <= 5; ++p)
        sendPose(net, p, 1);
    net.service().flushRelays();
    const Batches got = batchesTo(net, 3, before);
    EXPECT_EQ(got.poses, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {4, 1}, {5, 1}}))
        << "the lost tick is not sent again, and the next one is whole";
    EXPECT_EQ(batchesTo(net, 4, 0).poses.size(), 8u) << "the others got both ticks";
}

namespace {

struct Delivery {
    int datagrams = 0;
    double latest = 0;  // the longest a pose waited on the server, in seconds
    std::map<int, std::vector<int>> bySender;
};

// Every player sends a 10-byte pose 20 times a second (staggered) for 0.4 s, the server ticking
// every 5 ms; what player 3 gets, and when, until nothing is left to come.
Delivery relayFor(server::PeerId players, double maxRelayInterval) {
    server::Options options;
    options.maxRelayInterval = maxRelayInterval;
    ServiceDriver net(options);
    roomOf(net, players);
    Delivery d;
    std::map<std::pair<int, int>, double> sentAt;
    const double tick = options.sendInterval;
    for (int k = 0; k < 90; ++k) {
        const double now = 2.0 + k * tick;
        if (k < 80)
            for (server::PeerId p = 1; p <= players; ++p)
                if ((k + int(p)) % 10 == 0) {
                    const auto seq = std::uint8_t(k / 10);
                    sendPose(net, p, seq, 10, now);
                    sentAt[{int(p), seq}] = now;
                }
        const std::size_t before = net.bytesTo(3).size();
        net.service().flushRelays(now);
        const Batches got = batchesTo(net, 3, before);
        d.datagrams += got.datagrams;
        for (auto [actor, seq] : got.poses) {
            d.bySender[actor].push_back(seq);
            d.latest = std::max(d.latest, now - sentAt.at({actor, seq}));
        }
    }
    return d;
}

}  // namespace

TEST(Relays, ALargeRoomsRecipientGetsEveryUpdateInFewerDatagramsWithinItsInterval) {
    const double tick = server::Options{}.sendInterval;
    struct Case {
        server::PeerId players;
        double maxRelayInterval;
        double longestWait;  // what a pose may wait for, at most
    };
    // Twenty players: a batch every 5 ms × 19/4 (under the 25 ms cap), a pose waiting at most
    // that and a tick. Five, or the interval turned off: every tick, as before.
    const Case cases[] = {
        {20, 0.025, 0.02375 + tick}, {20, 0.0, 0.0}, {5, 0.025, 0.0}, {20, 0.010, 0.010 + tick}};
    int datagrams[std::size(cases)] = {};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Delivery d = relayFor(c.players, c.maxRelayInterval);
        datagrams[i] = d.datagrams;
        EXPECT_EQ(d.bySender.count(3), 0u) << "never one's own";
        for (int actor = 1; actor <= int(c.players); ++actor) {
            if (actor == 3) continue;
            EXPECT_EQ(d.bySender[actor], (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}))
                << "each once, in order: " << actor << " of " << c.players;
        }
        EXPECT_LE(d.latest, c.longestWait + 1e-9) << c.players << " players, cap " << c.maxRelayInterval;
    }
    // On the tick, 19 senders at 20 a second leave few ticks without an update.
    EXPECT_GE(datagrams[1], 70);
    EXPECT_LE(datagrams[0] * 4, datagrams[1]);
    EXPECT_LT(datagrams[0], datagrams[3]);
    EXPECT_LT(datagrams[3], datagrams[1]);
}

TEST(Relays, AFullDatagramGoesAtOnceAndALeaverGetsNothingHeldForItsRoom) {
    ServiceDriver net;
    roomOf(net, 20);
    for (server::PeerId p = 1; p <= 20; ++p)
        sendPose(net, p, 0, 10, 2.0);
    std::size_t before = net.bytesTo(3).size();
    net.service().flushRelays(2.0);
    EXPECT_EQ(batchesTo(net, 3, before).poses.size(), 19u) << "the first batch goes at once";

    // 19 poses of 28 bytes, twice more within the interval: over a datagram's worth.
    before = net.bytesTo(3).size();
    for (std::uint8_t seq = 1; seq <= 3; ++seq) {
        for (server::PeerId p = 1; p <= 20; ++p)
            sendPose(net, p, seq, 28, 2.0 + seq * 0.005);
        net.service().flushRelays(2.0 + seq * 0.005);
    }
    const Batches held = batchesTo(net, 3, before);
    EXPECT_EQ(held.datagrams, 1) << "one full datagram, the rest waits";
    EXPECT_GT(held.largest, net::Limits::kMaxBatchBytes - 40);
    EXPECT_EQ(held.poses.front(), (std::pair<int, int>{1, 1})) << "the oldest first";

    // Player 3 leaves and rejoins before its interval is up: what was held for the room it left
    // is not sent after it.
    net.feed(3, net::LeaveRoom{false}, 2.02);
    net.feed(3, net::JoinRoom{"Run", {}, {}}, 2.02);
    before = net.bytesTo(3).size();
    net.service().flushRelays(2.03);
    EXPECT_TRUE(batchesTo(net, 3, before).poses.empty());
    EXPECT_GT(batchesTo(net, 4, 0).poses.size(), 19u * 3) << "the others still get theirs";
}
