// Pose relays go out once a send tick per recipient, batched into as few datagrams as fit.

#include <map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "service_fixture.hpp"

namespace net = eng::net;
using test::ServiceDriver;

namespace {

// Five players in one room, peer p being actor p.
void roomOfFive(ServiceDriver& net) {
    for (server::PeerId p = 1; p <= 5; ++p)
        net.connect(p);
    net.feed(1, net::CreateRoom{"Run", 0, true, true, {}, {}, {}, {}});
    for (server::PeerId p = 2; p <= 5; ++p)
        net.feed(p, net::JoinRoom{"Run", {}, {}});
    ASSERT_EQ(net.service().findRoom("eu", "1.20", "Run")->players, 5);
}

// A pose that says who sent it and which of its poses it is.
void sendPose(ServiceDriver& net, server::PeerId p, std::uint8_t seq) {
    net::Bytes pose(28, 0);
    pose[0] = std::uint8_t(p);
    pose[1] = seq;
    net.feed(p, net::Stream{0, {{std::int32_t(p) * net::kViewsPerActor + 1, pose}}});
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
