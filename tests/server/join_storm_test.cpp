// A crowd arriving at once: everyone is greeted, a full server says why it refuses, a server
// for more players than one transport host holds spreads them over several, and a greeting
// waiting unread behind a storm is not timed out for the server's own slowness.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_fixture.hpp"
#include "service_fixture.hpp"

using test::Loopback;
namespace net = eng::net;

namespace {

// `count` clients over `sockets` transport hosts (the system deals a shared port's datagrams
// by source, so players are many sockets), their connection requests all sent in the same
// instant, each greeting as soon as it is connected. Returns how many were welcomed, and the
// refusals' reasons.
struct StormResult {
    int welcomed = 0;
    std::vector<std::uint32_t> refused;
};
StormResult storm(Loopback& lb, int count, int sockets = 1) {
    std::vector<std::unique_ptr<net::Host>> hosts;
    for (int i = 0; i < sockets; ++i)
        hosts.push_back(net::Host::open({.peerSlots = std::size_t((count + sockets - 1) / sockets)}));
    for (int i = 0; i < count; ++i)
        hosts[std::size_t(i % sockets)]->connect("127.0.0.1", lb.port(), net::kProtocolVersion);
    for (auto& host : hosts)
        host->flush();
    StormResult r;
    lb.until(
        [&] {
            for (auto& host : hosts) {
                net::HostEvent ev;
                while (host->service(ev, 0)) {
                    if (ev.type == net::HostEvent::Type::Connect)
                        host->send(ev.peer, net::kReliableChannel,
                                   net::encode(net::Hello{net::kProtocolVersion, "1.20", "eu", "Storm"}),
                                   true);
                    else if (ev.type == net::HostEvent::Type::Disconnect)
                        r.refused.push_back(ev.data);
                    else if (ev.type == net::HostEvent::Type::Receive)
                        if (auto m = net::decode(ev.bytes(), net::Direction::ToClient))
                            r.welcomed += std::holds_alternative<net::Welcome>(*m);
                }
                host->flush();
            }
            return r.welcomed + int(r.refused.size()) == count;
        },
        20.0);
    return r;
}

server::Options crowdFromOneMachine(std::size_t peers) {
    server::Options o;
    o.maxPeers = peers;
    o.maxPeersPerAddress = 2 * peers;
    o.connectsPerAddressPer10s = 2 * int(peers);
    return o;
}

}  // namespace

TEST(JoinStorm, AFewHundredClientsConnectingInTheSameInstantAreAllGreeted) {
    Loopback lb(crowdFromOneMachine(400));
    const auto r = storm(lb, 300);
    EXPECT_EQ(r.welcomed, 300);
    EXPECT_TRUE(r.refused.empty());
}

TEST(JoinStorm, AFullServerRefusesNewcomersSayingItIsFull) {
    Loopback lb(crowdFromOneMachine(40));
    const auto r = storm(lb, 60);
    EXPECT_EQ(r.welcomed, 40);
    ASSERT_EQ(r.refused.size(), 20u);
    for (auto reason : r.refused)
        EXPECT_EQ(reason, std::uint32_t(net::ErrorCode::ServerFull));
}

TEST(JoinStorm, MorePlayersThanOneTransportHostHoldsShareThePortOverSeveral) {
    server::ServerOptions o;
    o.peersPerHost = 64;  // the transport's 4,095, scaled down
    o.service = crowdFromOneMachine(200);
    Loopback lb(o);
    ASSERT_GT(lb.server().hostCount(), 1u);
    const auto r = storm(lb, 200, 200);
    EXPECT_EQ(r.welcomed, 200);
    EXPECT_TRUE(r.refused.empty());
    // The system dealt the connections over the hosts; none of them holds more than it may.
    int used = 0;
    for (auto n : lb.server().peersPerHost()) {
        EXPECT_LE(n, 64u);
        used += n > 0;
    }
    EXPECT_GT(used, 1);
}

// A port shared between hosts is open to any other program sharing ports: a second server must
// not join one already in use, and two servers given port 0 must not land on one.
TEST(JoinStorm, ServersThatShareTheirPortBetweenHostsNeverShareItWithEachOther) {
    server::ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.peersPerHost = 64;
    o.service.maxPeers = 200;
    std::vector<std::unique_ptr<server::Server>> servers;
    for (int i = 0; i < 8; ++i) {
        std::string why;
        servers.push_back(server::Server::create(o, &why));
        ASSERT_TRUE(servers.back()) << why;
        ASSERT_GT(servers.back()->hostCount(), 1u);
    }
    std::set<std::uint16_t> ports;
    for (auto& s : servers)
        ports.insert(s->port());
    EXPECT_EQ(ports.size(), servers.size());
    o.port = servers.front()->port();
    std::string error;
    EXPECT_EQ(server::Server::create(o, &error), nullptr);
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

TEST(JoinStorm, AGreetingsTimeCountsFromWhenTheServerCouldFirstReadIt) {
    server::Options o;
    o.helloTimeout = 5;
    test::ServiceDriver d(o);
    auto& s = d.service();
    // Two peers connect while the server is still reading a storm, which takes it 8 s.
    s.peerConnected(1, 1, 0.0);
    s.peerConnected(2, 2, 0.0);
    s.tick(4.0);
    s.caughtUp(8.0);
    s.tick(12.0);  // 12 s after connecting, 4 s after their greetings could be read
    EXPECT_TRUE(d.disconnected.empty());
    d.greet(1, 12.5);
    s.tick(13.5);
    ASSERT_EQ(d.disconnected.size(), 1u);
    EXPECT_EQ(d.disconnected[0], std::make_pair(server::PeerId(2), net::ErrorCode::NotAllowed));
    // A server that never catches up still lets a silent peer go, at three times the limit.
    s.peerConnected(3, 3, 20.0);
    s.tick(34.0);
    EXPECT_EQ(d.disconnected.size(), 1u);
    s.tick(35.5);
    ASSERT_EQ(d.disconnected.size(), 2u);
    EXPECT_EQ(d.disconnected[1].first, server::PeerId(3));
}
