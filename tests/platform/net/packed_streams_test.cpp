// The compact form of relayed stream updates: what a batch holds comes back as sent, and a
// hostile batch is refused whole with a reason, never half read.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/protocol.hpp"

namespace net = eng::net;
using net::Direction;

namespace {

// A StreamBatch with `body` as its updates, whatever they hold.
std::vector<std::uint8_t> batchOf(const std::vector<std::uint8_t>& body) {
    // In msgpack 0x92 opens an array of two elements: the message type 0x1d, then the updates as
    // one binary value. 0xc4 introduces a binary with a one-byte length.
    std::vector<std::uint8_t> out{0x92, 0x1d};
    if (body.size() < 256) {
        out.insert(out.end(), {0xc4, std::uint8_t(body.size())});
    } else {
        // 0xc5 takes a two-byte length, high byte first: a body of 300 is announced as 0x01 0x2c.
        // Bodies above 65535 bytes would not fit this header.
        out.insert(out.end(), {0xc5, std::uint8_t(body.size() >> 8), std::uint8_t(body.size())});
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 2000 becomes 0xd0 0x0f.
// This always gives the shortest form, so overlong ones have to be spelled out by hand.
std::vector<std::uint8_t> varint(std::uint64_t v) {
    std::vector<std::uint8_t> out;
    for (; v >= 0x80; v >>= 7)
        out.push_back(std::uint8_t(v | 0x80));
    out.push_back(std::uint8_t(v));
    return out;
}

// Lets a case mix literal bytes with varints in the order they are written.
std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

TEST(PackedStreams, EveryKindOfUpdateComesBackAsSentAndTheRelaysBytesAreTheEncodersOwn) {
    const net::StreamBatch batch{{
        {3, {{3001, net::Bytes(7, 1)}}},                                // the common case
        {3, {{3999, net::Bytes(256, 2)}, {3002, {}}}},                  // last own view, longest data
        {4, {{5, net::Bytes{9}}}},                                      // a scene view from the master
        {0, {{17, net::Bytes{1, 2}}}},                                  // nobody
        {7, {}},                                                        // no entries
        {INT32_MAX, {{INT32_MAX, net::Bytes{3}}, {1, net::Bytes{4}}}},  // the largest ids
        {2, {{3001, net::Bytes{5}}}},                                   // another actor's view
    }};
    // These bytes serve twice: decoded here, and as the reference for the batch assembled from
    // separate updates below.
    const auto bytes = net::encode(batch);
    std::string why;
    auto back = net::decode(bytes, Direction::ToClient, &why);
    ASSERT_TRUE(back) << why;
    auto& got = std::get<net::StreamBatch>(*back).streams;
    ASSERT_EQ(got.size(), batch.streams.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].actor, batch.streams[i].actor) << i;
        ASSERT_EQ(got[i].entries.size(), batch.streams[i].entries.size()) << i;
        for (std::size_t e = 0; e < got[i].entries.size(); ++e) {
            EXPECT_EQ(got[i].entries[e].viewId, batch.streams[i].entries[e].viewId) << i;
            EXPECT_EQ(got[i].entries[e].data, batch.streams[i].entries[e].data) << i;
        }
    }

    // The second way to the same bytes: each update is encoded alone into a shared buffer, and the
    // batch is then put together from spans over it. The offsets are kept first and the spans made
    // later, since growing the vector may move its memory and leave earlier spans dangling.
    std::vector<std::uint8_t> relayed;
    std::vector<std::size_t> starts;
    for (auto& s : batch.streams) {
        starts.push_back(relayed.size());
        net::appendBatchedStream(s, relayed);
    }
    // The closing offset gives the last update its end: seven updates need eight offsets.
    starts.push_back(relayed.size());
    std::vector<std::span<const std::uint8_t>> updates;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
        updates.emplace_back(relayed.data() + starts[i], starts[i + 1] - starts[i]);
    std::vector<std::uint8_t> assembled;
    net::encodeStreamBatch(updates, assembled);
    EXPECT_EQ(assembled, bytes);
    // The overhead is the batch's cost beyond its updates, so a sender can work out the final size
    // before assembling.
    EXPECT_EQ(net::streamBatchOverhead(relayed.size()) + relayed.size(), bytes.size());

    // A pose of an actor's own first view: three bytes of framing.
    std::vector<std::uint8_t> one;
    net::appendBatchedStream(net::Stream{12, {{12001, net::Bytes(7, 0)}}}, one);
    // One byte each for the actor, the view's index and the data length, then the seven bytes of
    // data. 12001 is the first view of actor 12, so its index is 1.
    EXPECT_EQ(one.size(), 7u + 3u);
}

// To read the cases: an update starts with a varint of the actor shifted left by one. A set low
// bit means an entry count follows, a clear one means a single entry. An entry is a view, a data
// length and the data. The view's low bit tells a whole id (set) from an index among the actor's
// own views (clear). So 0x02 0x02 0x00 is actor 1, view 1001, no data.
TEST(PackedStreams, AHostileBatchIsRefusedWholeWithAReason) {
    std::vector<std::uint8_t> tooMany;
    // The <= adds one update more than the limit. Each triple is well formed by itself.
    for (std::size_t i = 0; i <= net::Limits::kMaxBatchedStreams; ++i)
        tooMany.insert(tooMany.end(), {0x02, 0x02, 0x00});
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a varint cut short", batchOf({0x82})},
        {"an overlong varint", batchOf(std::vector<std::uint8_t>(11, 0xff))},
        {"actor out of range", batchOf(join({varint((std::uint64_t(INT32_MAX) + 1) << 1), {0x02, 0x00}}))},
        {"too many entries", batchOf({0x03, std::uint8_t(net::Limits::kMaxStreamEntries + 1)})},
        {"an entry count cut short", batchOf({0x03})},
        {"own view index zero", batchOf({0x02, 0x00, 0x00})},
        {"own view index past the actor's", batchOf(join({{0x02}, varint(1000 << 1), {0x00}}))},
        {"view id zero", batchOf({0x02, 0x01, 0x00})},
        {"view id past int32",
         batchOf(join({{0x02}, varint(((std::uint64_t(INT32_MAX) + 1) << 1) | 1), {0x00}}))},
        {"own view of a huge actor past int32",
         batchOf(join({varint(std::uint64_t(INT32_MAX) << 1), {0x02, 0x00}}))},
        {"data longer than a view's",
         batchOf(join({{0x02, 0x02}, varint(257), std::vector<std::uint8_t>(257, 0)}))},
        {"data past the end", batchOf({0x02, 0x02, 0x05, 0x01})},
        {"a missing entry", batchOf({0x05, 0x02, 0x02, 0x00})},
        {"more streams than a batch holds", batchOf(tooMany)},
        {"more bytes than a datagram",
         batchOf(std::vector<std::uint8_t>(net::Limits::kMaxBatchBytes + 1, 0))},
        {"the updates as a list (the older form)", {0x92, 0x1d, 0x91, 0x92, 0x01, 0x90}},
        {"no updates field", {0x91, 0x1d}},
    };
    // A refusal has two halves: no message comes back, and the reason is filled in.
    for (auto& c : cases) {
        std::string why;
        EXPECT_FALSE(net::decode(c.bytes, Direction::ToClient, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }

    // Random updates: refused with a reason, or taken and then within every rule.
    std::mt19937 rng(7);
    int taken = 0;
    for (int i = 0; i < 3000; ++i) {
        std::vector<std::uint8_t> body(rng() % 40);
        // Three bytes in four stay below 8, which makes short varints with small ids and lengths
        // common enough to form valid updates; the fourth may be any value.
        for (auto& b : body)
            b = std::uint8_t(rng() % 4 == 0 ? rng() : rng() % 8);
        std::string why;
        auto m = net::decode(batchOf(body), Direction::ToClient, &why);
        if (!m) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        ++taken;
        EXPECT_TRUE(net::check(*m, &why)) << why;
        // Longer forms of the same numbers are taken; what is written again reads the same.
        const auto again = net::encode(*m);
        auto reread = net::decode(again, Direction::ToClient, &why);
        ASSERT_TRUE(reread) << why;
        // Compared with the bytes written again and not with the random body, which may hold the
        // same numbers in longer forms.
        EXPECT_EQ(net::encode(*reread), again);
    }
    // Without this the loop would also pass if every body were refused, and the checks on accepted
    // ones would never run.
    EXPECT_GT(taken, 0);
}
