/*
 * Feeds a Service oversized messages from many peers, with times passed in by hand, and counts the
 * captured log lines. It shows that repeated lines are held back within a window and that a later
 * tick reports how many.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/net/protocol.hpp"
#include "server/service.hpp"

namespace net = eng::net;

namespace {

// Discards all output and leaves the list passed to send untouched.
struct NullOutbox final : server::Outbox {
    void send(std::span<const server::PeerId>, net::Channel, const std::vector<std::uint8_t>&,
              std::vector<server::PeerId>&) override {}
    void disconnect(server::PeerId, net::ErrorCode) override {}
};

int linesWith(const eng::LogCapture& log, const std::string& text) {
    return int(std::count_if(log.lines().begin(), log.lines().end(),
                             [&](auto& l) { return l.message.find(text) != std::string::npos; }));
}

}  // namespace

TEST(LogLimiter, AFloodOfOversizedMessagesWritesAFewLinesAndThenHowManyMore) {
    NullOutbox out;
    server::Service service({}, out);
    eng::LogCapture log;
    const std::vector<std::uint8_t> oversized(net::Limits::kMaxClientMessage + 1, 0x90);
    for (server::PeerId p = 1; p <= 200; ++p) {
        service.peerConnected(p, p, 1.0);
        // Times run from 1.001 to 1.2 s, close enough to share one window. Of 200 drops, 5 lines
        // written and 195 held back account for all.
        service.peerMessage(p, net::kReliableChannel, oversized, 1.0 + p * 0.001);
    }
    EXPECT_EQ(service.stats().peers, 0u) << "each sender is let go";
    EXPECT_LE(linesWith(log, "dropping peer"), 5);
    service.tick(30.0);  // the window is over: what was held back is counted
    EXPECT_TRUE(log.contains("195 more")) << "how many like it were not written";
}
