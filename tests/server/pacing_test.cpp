// The server paces room-mates' sending so their poses reach it in the same send tick, and each
// of them gets the others' in one datagram.

#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/send_cadence.hpp"
#include "service_fixture.hpp"

namespace net = eng::net;
using test::ServiceDriver;

namespace {

constexpr double kTick = 0.005;  // the service's send tick, by default

// Players in one room ("Run"), peer p being actor p, each streaming a pose on its own
// cadence and moving it as the server's Pace messages say, as the game's client does. Time
// goes tick by tick: what a player sent during a tick is read at its end, then relayed.
struct PacedRoom {
    ServiceDriver net;
    std::map<server::PeerId, net::SendCadence> cadences;
    std::map<server::PeerId, std::size_t> pacesSeen;
    std::map<server::PeerId, int> paces;
    double interval = 0.05;
    std::int64_t tick = std::int64_t(1.0 / kTick);  // time starts at 1 s

    explicit PacedRoom(const std::vector<double>& firstSends) {
        server::PeerId p = 1;
        for (double first : firstSends) {
            net.connect(p);
            if (p == 1)
                net.feed(1, net::CreateRoom{"Run", 0, true, true, {}, {}, {}, {}});
            else
                net.feed(p, net::JoinRoom{"Run", {}, {}});
            cadences[p].startAt(first);
            ++p;
        }
    }

    void run(double seconds) {
        for (int i = 0; i < int(std::lround(seconds / kTick)); ++i, ++tick) {
            const double end = double(tick + 1) * kTick;
            for (auto& [p, cadence] : cadences)
                if (cadence.next() < end && cadence.due(cadence.next(), interval)) {
                    net::Bytes pose(28, 0);
                    pose[0] = std::uint8_t(p);
                    net.feed(p, net::Stream{0, {{std::int32_t(p) * net::kViewsPerActor + 1, pose}}},
                             end + 0.0002);
                }
            net.service().flushRelays(end + 0.0004);
            for (auto& [p, cadence] : cadences) {
                const auto got = net.received<net::Pace>(p);
                for (std::size_t k = pacesSeen[p]; k < got.size(); ++k, ++paces[p])
                    cadence.shift(got[k].shiftMicros * 1e-6);
                pacesSeen[p] = got.size();
            }
        }
    }

    // The datagrams `peer` got and the poses in them from `from` (an index into what was sent).
    std::pair<int, int> batchesAndPoses(server::PeerId peer, std::size_t from) {
        int datagrams = 0, poses = 0;
        const auto& all = net.bytesTo(peer);
        for (std::size_t i = from; i < all.size(); ++i) {
            auto m = net::decode(all[i], net::Direction::ToClient);
            if (auto* batch = m ? std::get_if<net::StreamBatch>(&*m) : nullptr) {
                ++datagrams;
                poses += int(batch->streams.size());
            }
        }
        return {datagrams, poses};
    }
};

}  // namespace

TEST(Pacing, RoomMatesSendingInDifferentTicksAreBroughtIntoOneAndGetEachOthersPosesInOneDatagram) {
    // Three players whose poses reach the server 0.3, 3.6 and 7.2 ticks into the period, and one
    // exactly on the edge between two ticks.
    PacedRoom room({1.0 + 0.3 * kTick, 1.0 + 3.6 * kTick, 1.0 + 7.2 * kTick, 1.0 + 9.0 * kTick});
    room.run(3.0);
    for (server::PeerId p = 1; p <= 4; ++p)
        EXPECT_LE(room.paces[p], 4) << "a few steps bring player " << p << " in";

    // In step: every pose of the others in one datagram a period, and nothing more to say.
    std::map<server::PeerId, std::size_t> from;
    for (server::PeerId p = 1; p <= 4; ++p)
        from[p] = room.net.bytesTo(p).size();
    const auto pacesBefore = room.paces;
    room.run(2.0);
    for (server::PeerId p = 1; p <= 4; ++p) {
        const auto [datagrams, poses] = room.batchesAndPoses(p, from[p]);
        EXPECT_EQ(poses, 3 * 40) << "every pose of the three others reached player " << p;
        EXPECT_EQ(datagrams, 40) << "one datagram a period for player " << p;
        EXPECT_EQ(room.paces[p], pacesBefore.at(p)) << "player " << p << " is not paced once in step";
    }
}

TEST(Pacing, PlayersStreamingAtAnotherRateAreLeftAlone) {
    for (double rate : {10.0, 60.0}) {
        PacedRoom room({1.0 + 0.3 * kTick, 1.0 + 5.5 * kTick});
        room.interval = 1.0 / rate;
        room.run(3.0);
        EXPECT_EQ(room.paces[1] + room.paces[2], 0) << rate << " poses a second";
    }
}
