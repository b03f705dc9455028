/*
 * Encodes protocol messages and decodes them again, checking that valid ones keep their content
 * and that malformed ones are refused with a reason. The decoder is told which side is receiving,
 * and a message meant for the other side counts as malformed. Most bad inputs start as an encoded
 * message with one thing wrong, the rest are raw msgpack bytes. The last test holds the sender's
 * own content check against the decoder, so that both draw the same limits.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/net/protocol.hpp"

namespace net = eng::net;
using net::Direction;

namespace {

// A failed decode is reported with the decoder's reason and a default message is returned, so the
// caller's std::get throws unless that default happens to hold the type it asks for.
net::Message roundTrip(const net::Message& m, Direction d) {
    std::string why;
    auto bytes = net::encode(m);
    auto back = net::decode(bytes, d, &why);
    EXPECT_TRUE(back) << net::messageName(m) << ": " << why;
    return back ? *back : net::Message{};
}

// Takes ints so that cases can list plain hex values; each is cut to its low byte.
std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> out;
    for (int b : list)
        out.push_back(std::uint8_t(b));
    return out;
}

}  // namespace

TEST(Protocol, EveryMessageSurvivesTheRoundTrip) {
    // One value of each common kind, and an array that mixes types and holds a null, so a loss in
    // any of them breaks the comparison below.
    net::Properties props{
        {"Map", "Roofs"}, {"n", 3}, {"f", 2.5}, {"list", net::ValueArray{1, "a", true, nullptr}}};
    net::CreateRoom create{"Zaprun#7", 5, true, false, props, {"Map"}, net::Bytes(42, 0x5a), {{"skin", 2}}};
    auto c = std::get<net::CreateRoom>(roundTrip(create, Direction::ToServer));
    EXPECT_EQ(c.name, "Zaprun#7");
    EXPECT_EQ(c.maxPlayers, 5);
    EXPECT_FALSE(c.open);
    EXPECT_EQ(c.properties, props);
    EXPECT_EQ(c.lobbyKeys, std::vector<std::string>{"Map"});
    EXPECT_EQ(c.sealedPassword, net::Bytes(42, 0x5a));

    net::Joined joined{
        true, "R", 4, false, true, true, props, "level1", 2, 1, {{1, "A", {}}, {2, "B", {{"skin", 1}}}}};
    auto j = std::get<net::Joined>(roundTrip(joined, Direction::ToClient));
    EXPECT_EQ(j.players, joined.players);
    EXPECT_EQ(j.scene, "level1");
    EXPECT_TRUE(j.locked);

    net::Instantiate inst{3, "NetworkPlayer", {1.5f, -2, 3}, {0, 0.7071f, 0, 0.7071f}, 0, {3001, 3002}};
    auto i = std::get<net::Instantiate>(roundTrip(inst, Direction::ToClient));
    // Exact comparison, without a tolerance: floats have to cross the wire unchanged. 0.7071f has
    // no exact decimal form, so a rounded encoding would show.
    EXPECT_EQ(i.position, inst.position);
    EXPECT_EQ(i.rotation, inst.rotation);
    EXPECT_EQ(i.viewIds, inst.viewIds);

    net::Rpc rpc{2, 1001, "SendSkin", {3}, net::RpcTarget::All, true};
    auto r = std::get<net::Rpc>(roundTrip(rpc, Direction::ToServer));
    EXPECT_EQ(r.args, rpc.args);
    EXPECT_TRUE(r.buffered);

    auto e = std::get<net::Event>(roundTrip(net::Event{4, 0, net::ValueArray{"hi"}}, Direction::ToClient));
    EXPECT_EQ(e.content, net::Value(net::ValueArray{"hi"}));

    net::Stream stream{0, {{1001, net::Bytes(28, 7)}}};
    auto s = std::get<net::Stream>(roundTrip(stream, Direction::ToServer));
    EXPECT_EQ(s.entries[0].data, stream.entries[0].data);

    net::RoomList list{{{"A", 2, 5, true, true, true, {{"Map", "Office"}}}}};
    EXPECT_EQ(std::get<net::RoomList>(roundTrip(list, Direction::ToClient)).rooms, list.rooms);
}

TEST(Protocol, StreamMessagesAreSmall) {
    // A pose relay is what every player receives most of; its size sets the bandwidth.
    net::Stream stream{3, {{3001, net::Bytes(28, 0)}}};
    // 28 bytes of data leave at most 12 for the type, actor, view id and all length headers.
    EXPECT_LE(net::encode(stream).size(), 40u);
    EXPECT_EQ(net::channelOf(stream), net::kStreamChannel);
    EXPECT_EQ(net::channelOf(net::Rpc{}), net::kReliableChannel);
}

// One refused input: what names it in a failure, direction is the side the decoder is told it is
// decoding for.
struct BadCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    Direction direction;
};

TEST(Protocol, MalformedInputIsRefusedWithAReason) {
    auto longName = net::encode(net::SetName{std::string(33, 'x')});
    // The keys have to differ, as a repeated key would replace the earlier value and the count
    // would never reach 17.
    auto tooManyProps = [] {
        net::Properties p;
        for (int i = 0; i < 17; ++i)
            p["k" + std::to_string(i)] = i;
        return net::encode(net::SetPlayerProperties{p});
    }();
    auto bigProperty = net::encode(net::SetPlayerProperties{{{"k", std::string(300, 'v')}}});
    // Each pass wraps the value in one more array, so the 1 ends up six arrays deep; four is the
    // deepest the decoder takes.
    auto deep = [] {
        net::Value v = 1;
        for (int i = 0; i < 6; ++i)
            v = net::Value(net::ValueArray{v});
        return net::encode(net::Event{0, 0, v});
    }();
    // A valid message with one byte after it: the decoder has to use up the whole input, not just
    // find a message at its start.
    auto trailing = net::encode(net::Ping{});
    trailing.push_back(0);
    // Only the x coordinate is bad; the rotation is a unit quaternion and the view id is not zero.
    auto nanPosition = net::encode(net::Instantiate{0, "P", {std::nanf(""), 0, 0}, {0, 0, 0, 1}, 0, {1001}});
    auto zeroView = net::encode(net::Rpc{0, 0, "M", {}, net::RpcTarget::All, false});
    // In msgpack 0xc1 is never used, 0x90 plus n opens an array of n elements, and 0xdd announces
    // a 32-bit count. The huge header therefore promises 2147483647 elements and then ends, while
    // 0x92 0x10 promises two and brings one.
    const std::vector<BadCase> cases = {
        {"empty", std::vector<std::uint8_t>{}, Direction::ToServer},
        {"not msgpack", bytes({0xc1}), Direction::ToServer},
        {"not an array", bytes({0x01}), Direction::ToServer},
        {"empty array", bytes({0x90}), Direction::ToServer},
        {"unknown type", bytes({0x91, 0x7f}), Direction::ToServer},
        {"type zero", bytes({0x91, 0x00}), Direction::ToServer},
        {"truncated", bytes({0x92, 0x10}), Direction::ToServer},
        {"huge array header", bytes({0xdd, 0x7f, 0xff, 0xff, 0xff}), Direction::ToServer},
        {"string as type", bytes({0x91, 0xa1, 0x41}), Direction::ToServer},
        {"client message to a client", net::encode(net::JoinLobby{}), Direction::ToClient},
        {"server message to the server", net::encode(net::Welcome{"eu", 1}), Direction::ToServer},
        {"name too long", longName, Direction::ToServer},
        {"too many properties", tooManyProps, Direction::ToServer},
        {"property too large", bigProperty, Direction::ToServer},
        {"value nested too deep", deep, Direction::ToServer},
        {"trailing bytes", trailing, Direction::ToServer},
        {"non-finite position", nanPosition, Direction::ToServer},
        {"view id zero", zeroView, Direction::ToServer},
        {"oversized", std::vector<std::uint8_t>(net::Limits::kMaxClientMessage + 1, 0x90),
         Direction::ToServer},
    };
    // Both halves are checked, since an input refused without a reason would leave nothing to log.
    for (auto& c : cases) {
        std::string why;
        EXPECT_FALSE(net::decode(c.bytes, c.direction, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(Protocol, EveryPrefixOfAValidMessageIsRefused) {
    auto full = net::encode(net::Joined{false,
                                        "Room",
                                        5,
                                        true,
                                        true,
                                        false,
                                        {{"Map", "Roofs"}},
                                        "level1",
                                        2,
                                        1,
                                        {{1, "A", {}}, {2, "B", {{"skin", 1}}}}});
    // The whole message has to decode first; otherwise the loop below would pass for a reason that
    // has nothing to do with cutting it short.
    ASSERT_TRUE(net::decode(full, Direction::ToClient));
    // Runs from the empty input to one byte short of the end. No cut may look like a complete,
    // shorter message.
    for (std::size_t n = 0; n < full.size(); ++n)
        EXPECT_FALSE(net::decode(std::span(full.data(), n), Direction::ToClient)) << n;
}

TEST(Protocol, RegionsAreTheServicesEight) {
    for (auto r : {"ru", "eu", "sa", "us", "usw", "kr", "cae", "asia"})
        EXPECT_TRUE(net::knownRegion(r)) << r;
    // The match is exact: upper case, an empty name and a plausible but unlisted region are all
    // refused.
    for (auto r : {"", "EU", "none", "jp"})
        EXPECT_FALSE(net::knownRegion(r)) << r;
}

TEST(Protocol, IntegralFloatsTravelAsIntegersAndHugeOnesStayNumbers) {
    // msgpack writes 2.0 as the integer 2; a float past int64 arrives as a double, not a refusal.
    auto e = std::get<net::Event>(
        roundTrip(net::Event{1, 0, net::ValueArray{2.0, 1.8e19, -0.5}}, Direction::ToClient));
    const auto& a = e.content.asArray();
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].asDouble(), 2.0);
    EXPECT_EQ(a[1].asDouble(), 1.8e19);
    EXPECT_EQ(a[2].asDouble(), -0.5);
}

TEST(Protocol, SendersCheckContentExactlyAsTheDecoderDoes) {
    // Wraps the integer 1 in the given number of arrays: nested(2) is [[1]].
    auto nested = [](int levels) {
        net::Value v = 1;
        for (int i = 0; i < levels; ++i)
            v = net::Value(net::ValueArray{v});
        return v;
    };
    struct Case {
        const char* what;
        net::Value content;
        bool valid;
    };
    // Limits are tried in pairs, at the last allowed value and one past it, so a check that is off
    // by one fails on one side. The final case adds up to 3200 bytes of text.
    const Case cases[] = {
        {"a chat line", net::ValueArray{"hello"}, true},
        {"the longest text", net::ValueArray{std::string(net::Limits::kMaxText, 'x')}, true},
        {"a text one byte too long", net::ValueArray{std::string(net::Limits::kMaxText + 1, 'x')}, false},
        {"bytes too long", net::Bytes(net::Limits::kMaxText + 1, 1), false},
        {"arrays four deep", nested(4), true},
        {"arrays five deep", nested(5), false},
        {"the most elements", net::ValueArray(net::Limits::kMaxArray, 1), true},
        {"one element too many", net::ValueArray(net::Limits::kMaxArray + 1, 1), false},
        {"not a number", net::ValueArray{std::nan("")}, false},
        {"over the size limit", net::ValueArray(8, std::string(400, 'y')), false},
    };
    for (auto& c : cases) {
        std::string why;
        // Decoded as the server would, since the client's check has to foresee the server's
        // answer.
        const bool decoded = bool(net::decode(net::encode(net::Event{0, 0, c.content}), Direction::ToServer));
        EXPECT_EQ(decoded, c.valid) << c.what;
        EXPECT_EQ(net::validContent(c.content, &why), c.valid) << c.what;
        // The reason stays empty for valid content and is filled in otherwise; a new string for
        // each case keeps an earlier reason from leaking in.
        EXPECT_EQ(why.empty(), c.valid) << c.what;
    }
}
