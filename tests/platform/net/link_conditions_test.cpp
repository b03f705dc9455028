/*
 * Feeds numbered messages through a delay line under simulated time and checks what latency,
 * jitter and loss do to them, then checks how those settings are read. The run helper pushes and
 * polls with a millisecond counter as the clock and records what comes out; the first test
 * subtracts the send time from those records. As time comes from the loop, a fixed seed can be
 * expected to repeat a run. The second test takes its values from a JSON file and then from
 * environment variables.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/net/link_conditions.hpp"
#include "platform/net/settings.hpp"
#include "support/world.hpp"

namespace net = eng::net;

namespace {

struct Arrival {
    double at;
    int id;
    bool reliable;
};

// Sends `count` messages 50 ms apart (the pose stream's rate) (every third reliable) through the line and
// polls it every millisecond for two seconds; what arrives, when.
std::vector<Arrival> run(const net::LinkConditions& c, int count) {
    net::DelayLine line(c);
    std::vector<Arrival> got;
    // The loop goes on after the last send so that delayed messages can still come out: 600
    // messages are sent up to ms 29950, and polling ends at ms 32000.
    for (int ms = 0; ms <= 2000 + count * 50; ++ms) {
        const double now = ms / 1000.0;
        if (ms % 50 == 0 && ms / 50 < count) {
            const int id = ms / 50;
            // The id travels as two bytes, low byte first, and is put back together in the
            // callback below: 300 goes out as 44 and 1 and returns as 44 | 256. Ids above 65535
            // would not survive.
            const std::uint8_t b[2] = {std::uint8_t(id & 0xff), std::uint8_t(id >> 8)};
            line.push(now, b, id % 3 == 0);
        }
        // Polled after the push of the same millisecond, so a line without delay hands a message
        // over at its own send time.
        line.release(now, [&](const net::Bytes& bytes, bool reliable) {
            got.push_back({now, bytes[0] | (bytes[1] << 8), reliable});
        });
    }
    return got;
}

// Uses the same arithmetic as the clock in run(), so an undelayed arrival compares equal: id 3
// gives 150 / 1000.0 in both places.
double sentAt(int id) {
    return id * 50 / 1000.0;
}

}  // namespace

TEST(LinkConditions, OffChangesNothingOnMeansLateAndSomeUnreliableLost) {
    const int count = 600;
    // Off: everything, at once, in order.
    auto plain = run({}, count);
    ASSERT_EQ(plain.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(plain[i].id, i);
        EXPECT_DOUBLE_EQ(plain[i].at, sentAt(i));
    }

    const net::LinkConditions bad{.latencyMs = 150, .jitterMs = 20, .loss = 0.05, .seed = 7};
    auto got = run(bad, count);
    int reliable = 0, lastReliable = -1;
    double earliest = 1e9, latest = 0;
    for (const auto& a : got) {
        const double delay = a.at - sentAt(a.id);
        earliest = std::min(earliest, delay);
        latest = std::max(latest, delay);
        if (a.reliable) {
            ++reliable;
            EXPECT_GT(a.id, lastReliable) << "reliable messages keep their order";
            lastReliable = a.id;
        }
    }
    // 150 ms less 20 ms of jitter is 130 ms; the 1e-9 absorbs rounding in the subtraction of the
    // two times.
    EXPECT_GE(earliest, 0.130 - 1e-9) << "nothing arrives before latency minus jitter";
    EXPECT_LE(latest, 0.190) << "nor much after latency plus jitter (a reliable may wait for the one before)";
    // Reliable ids are 0, 3, up to 597, which is 200 of 600. count / 3 is exact only while count
    // is a multiple of three.
    EXPECT_EQ(reliable, count / 3) << "reliable messages are never lost";
    const int unreliable = count - count / 3, unreliableGot = int(got.size()) - reliable;
    const double lostShare = 1.0 - double(unreliableGot) / unreliable;
    // Of 400 unreliable messages a 5% loss takes about 20; the bounds accept more than 8 and fewer
    // than 40.
    EXPECT_GT(lostShare, 0.02);
    EXPECT_LT(lostShare, 0.10);

    // Latency alone: every message exactly that late, none lost; the same seed, the same run.
    auto late = run({.latencyMs = 150}, count);
    ASSERT_EQ(late.size(), std::size_t(count));
    for (const auto& a : late)
        EXPECT_NEAR(a.at - sentAt(a.id), 0.150, 0.0011);
    auto again = run(bad, count);
    ASSERT_EQ(again.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(again[i].id, got[i].id);
}

TEST(LinkConditions, SettingsTurnItOnAndOutOfRangeValuesAreClamped) {
    EXPECT_FALSE(net::ServiceSettings{}.conditions.active()) << "off by default";
    test::TempDir dir;
    dir.write("service.json", R"({"conditions": {"latencyMs": 80, "jitterMs": 5, "loss": 3}})");
    auto s = net::ServiceSettings::load(dir.file("service.json"));
    EXPECT_TRUE(s.conditions.active());
    EXPECT_DOUBLE_EQ(s.conditions.latencyMs, 80);
    EXPECT_DOUBLE_EQ(s.conditions.loss, 1.0) << "a share above 1 is clamped";
    // The last argument 1 overwrites a value already set. Both variables are unset again before
    // the checks, so later tests in the process do not pick them up.
    setenv("PARKOUR_NET_LATENCY_MS", "150", 1);
    setenv("PARKOUR_NET_LOSS", "much", 1);
    s.applyEnvironment();
    unsetenv("PARKOUR_NET_LATENCY_MS");
    unsetenv("PARKOUR_NET_LOSS");
    // The environment wins over the file here: 80 from the JSON becomes 150.
    EXPECT_DOUBLE_EQ(s.conditions.latencyMs, 150);
    EXPECT_DOUBLE_EQ(s.conditions.loss, 1.0) << "a word is ignored";
}
