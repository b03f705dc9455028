// Who gets a seat: one machine cannot take every slot, and handshakes that never finish give
// theirs back quickly.

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "loopback_fixture.hpp"

using test::Loopback;
using test::RawPeer;
namespace net = eng::net;

namespace {

// Raw peers that connect and greet, serviced together with the server.
class Crowd {
  public:
    explicit Crowd(Loopback& lb) : m_lb(lb) {}
    std::vector<std::unique_ptr<RawPeer>> peers;

    RawPeer& add(const std::string& from = "") {
        peers.push_back(std::make_unique<RawPeer>(m_lb.port(), net::kProtocolVersion, from));
        return *peers.back();
    }
    void poll() {
        for (auto& p : peers) {
            p->poll();
            if (p->connected && !p->disconnected && p->replies.empty() && !greeted(*p)) greet(*p);
        }
    }
    int welcomed() const {
        int n = 0;
        for (auto& p : peers)
            n += p->count<net::Welcome>() > 0 && !p->disconnected;
        return n;
    }
    int turnedAway() const {
        int n = 0;
        for (auto& p : peers)
            n += p->disconnected;
        return n;
    }

  private:
    Loopback& m_lb;
    std::vector<RawPeer*> m_greeted;
    bool greeted(RawPeer& p) const {
        return std::find(m_greeted.begin(), m_greeted.end(), &p) != m_greeted.end();
    }
    void greet(RawPeer& p) {
        p.send(net::Hello{net::kProtocolVersion, "1.20", "eu", "Raw"});
        m_greeted.push_back(&p);
    }
};

}  // namespace

TEST(Admission, OneAddressCannotTakeEverySeat) {
    server::Options o;
    o.maxPeersPerAddress = 3;
    Loopback lb(o);
    Crowd crowd(lb);
    for (int i = 0; i < 6; ++i)
        crowd.add("127.0.0.1");
    ASSERT_TRUE(lb.until([&] {
        crowd.poll();
        return crowd.welcomed() + crowd.turnedAway() == 6;
    }));
    EXPECT_EQ(crowd.welcomed(), 3);
    for (auto& p : crowd.peers) {
        if (p->disconnected) {
            EXPECT_EQ(p->reason, std::uint32_t(net::ErrorCode::RateLimited));
        }
    }
    // Another address still gets in.
    auto& other = crowd.add("127.0.0.2");
    ASSERT_TRUE(lb.until([&] {
        crowd.poll();
        return other.count<net::Welcome>() == 1;
    }));
}

TEST(Admission, ConnectionAttemptsFromOneAddressAreCounted) {
    server::Options o;
    o.connectsPerAddressPer10s = 4;
    Loopback lb(o);
    std::vector<std::uint32_t> outcomes;  // 0: welcomed, else the refusal
    for (int i = 0; i < 6; ++i) {
        RawPeer p(lb.port(), net::kProtocolVersion, "127.0.0.3");
        bool greeted = false;
        ASSERT_TRUE(lb.until([&] {
            p.poll();
            if (p.connected && !greeted) {
                p.send(net::Hello{net::kProtocolVersion, "1.20", "eu", "Again"});
                greeted = true;
            }
            return p.count<net::Welcome>() == 1 || p.disconnected;
        })) << "attempt "
            << i;
        outcomes.push_back(p.disconnected ? p.reason : 0);
        // The peer goes away without a word when it leaves scope; the next one is a new attempt.
    }
    const auto limited = std::uint32_t(net::ErrorCode::RateLimited);
    EXPECT_EQ(outcomes, (std::vector<std::uint32_t>{0, 0, 0, 0, limited, limited}));
}

TEST(Admission, AHandshakeThatNeverCompletesFreesItsSlotQuickly) {
    server::Options o;
    o.maxPeers = 2;  // and a few spare transport slots for clear refusals
    o.handshakeTimeout = 0.3;
    Loopback lb(o);
    // Every slot (the seats and the spare ones for clear refusals) taken by connect requests
    // from many addresses that never answer again.
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < 90; ++i) {
        silent.push_back(
            std::make_unique<RawPeer>(lb.port(), net::kProtocolVersion, "127.0.1." + std::to_string(i + 1)));
        silent.back()->connectAndFallSilent();
    }
    lb.settle(0.1);
    // A real player arriving after them gets in well before the transport's own time-outs
    // (some 30 seconds) would have freed anything.
    RawPeer player(lb.port(), net::kProtocolVersion, "127.0.0.4");
    EXPECT_TRUE(lb.until(
        [&] {
            player.poll();
            return player.connected;
        },
        2.5));
}
