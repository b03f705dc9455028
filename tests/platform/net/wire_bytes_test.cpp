// The bytes each message kind puts on the wire. A change here is a change of the protocol: it
// must come with a new protocol version, since peers of the old one would misread it.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/protocol.hpp"

namespace net = eng::net;

namespace {

// Writes each byte as two lower-case hex digits, in order and with no separators, so that an
// encoding can be compared with a string literal and a mismatch can be read in the test output.
// The result is twice as long as the input, and no bytes give an empty string. The digits must
// stay lower case, because the expected strings are compared character by character.
std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Two digits and the terminating zero that snprintf adds; with less room the second digit
    // would be cut off.
    char two[3];
    for (auto b : bytes) {
        // The 02 keeps a leading zero. Without it the bytes 0x01, 0x23 and the bytes 0x12, 0x03
        // would both come out as 123. The byte is unsigned, so it stays within 0 to 255 when
        // promoted to int for the call, and two digits are enough.
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

}  // namespace

// Compares samples of the messages with bytes written down beforehand. A round trip through encode
// and decode would not do: if both changed alike it would still pass, while a peer built earlier
// misread the data. Whole strings are compared, so a changed field order, number width or order of
// keys fails as well.
TEST(WireBytes, EveryMessageKindEncodesAsItDidInThisProtocolVersion) {
    // An ASSERT, so a new version ends the test here with one clear request instead of a list of
    // differing strings. This number and the strings are changed together. Hello is built from
    // kProtocolVersion, so its bytes follow the version even when no layout changes.
    ASSERT_EQ(net::kProtocolVersion, 8u) << "a new version: write down its bytes below";
    // Every kind of value: small and large integers, floats that fit in 4 bytes and one that
    // does not, bytes, nil, flags, nested arrays and a text past the short-string header.
    const net::Properties props{{"Map", "Roofs"},
                                {"skin", 2},
                                {"f", 0.5},
                                {"d", 0.1},
                                {"neg", -70000},
                                {"big", std::int64_t(1) << 40},
                                {"bin", net::Bytes{1, 2, 3}},
                                {"nil", nullptr},
                                {"t", true},
                                {"a", net::ValueArray{1, "x", nullptr, net::ValueArray{false, 2.5}}},
                                {"long", std::string(40, 'l')}};
    // The position in this array pairs a message with its string in expected, so entries are added
    // or moved in both at the same index. The samples mix true and false flags, negative numbers
    // (-1, -1250), empty property lists and an empty payload in StreamBatch. Bytes(32, 7) in
    // parentheses is 32 bytes of value 7; in braces it would be the two bytes 32 and 7. Six
    // messages carry props, and Joined carries it twice, so a change to props changes all six
    // strings.
    const net::Message messages[] = {
        net::Hello{net::kProtocolVersion, "1.20", "eu", "Player 7", net::Bytes(32, 7)},
        net::Welcome{"eu", 300, net::Bytes(32, 9)},
        net::ErrorReply{net::ErrorCode::RoomFull, "full"},
        net::JoinLobby{},
        net::LobbyJoined{},
        net::RoomList{
            {{"Zaprun#1", 2, 5, true, true, false, {{"Map", "Roofs"}}}, {"B", 0, 0, false, true, true, {}}}},
        net::CreateRoom{
            "Zaprun#1", 5, true, false, props, {"Map", "skin"}, net::Bytes(42, 0x5a), {{"skin", 1}}},
        net::JoinRoom{"Zaprun#1", net::Bytes(42, 0x5a), {{"skin", 3}}},
        net::JoinFailed{false, net::ErrorCode::WrongPassword, "wrong password"},
        net::Joined{
            true, "R", 5, true, false, true, props, "level1", 2, 1, {{1, "A", {}}, {2, "B", props}}, 7},
        net::LeaveRoom{true},
        net::Left{},
        net::PlayerJoined{{2, "B", props}},
        net::PlayerLeft{2},
        net::MasterChanged{1},
        net::SetName{"Player 8"},
        net::SetPlayerProperties{props},
        net::PlayerChanged{{2, "B", props}},
        net::SetRoom{0, -1, {{"Map", "Office"}}},
        net::RoomChanged{false, true, props},
        net::LoadScene{"NightRoof", 3},
        net::Instantiate{1, "NetworkPlayer", {1.5f, -2, 3e5f}, {0, 0.7071f, 0, 0.7071f}, 4, {1001, 1002}, 9},
        net::Rpc{1, 1001, "SendSkin", {2, 0.25, "s"}, net::RpcTarget::MasterClient, true, 5},
        net::Event{1, 200, net::ValueArray{"hello", 1.0e300}},
        net::Stream{1, {{1001, net::Bytes(28, 1)}, {1002, net::Bytes(3, 9)}}},
        net::Ping{},
        net::RoomListPart{{{"A", 1, 5, true, false, false, {{"Map", "Roofs"}}}}},
        net::PlayerListPart{{{3, "C", {{"skin", 2}}}}},
        net::StreamBatch{{{1, {{1001, net::Bytes(28, 1)}}}, {2, {{2001, net::Bytes(2, 5)}, {2002, {}}}}}},
        net::Redirect{true, "10.0.0.2", 5056},
        net::ClusterNodes{{{"10.0.0.3", 5057}}},
        net::Pace{-1250},
    };
    // Long encodings are cut over several lines.
    const char* expected[] = {
        // Hello
        "960108a4312e3230a26575a8506c617965722037c42007070707070707070707070707070707070707070707"
        "07070707070707070707",
        // Welcome
        "9402a26575cd012cc4200909090909090909090909090909090909090909090909090909090909090909",
        // ErrorReply
        "930305a466756c6c",
        // JoinLobby
        "9104",
        // LobbyJoined
        "9105",
        // RoomList
        "92069297a85a617072756e23310205c3c3c281a34d6170a5526f6f667397a1420000c2c3c380",
        // CreateRoom
        "9a07a85a617072756e233105c3c28ba34d6170a5526f6f6673a1619401a178c092c2ca40200000a3626967cf"
        "0000010000000000a362696ec403010203a164cb3fb999999999999aa166ca3f000000a46c6f6e67d9286c6c"
        "6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6ca36e6567d2ff"
        "feee90a36e696cc0a4736b696e02a174c392a34d6170a4736b696ec42a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
        "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a81a4736b696e01c2",
        // JoinRoom
        "9408a85a617072756e2331c42a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
        "5a5a5a5a5a5a5a5a5a5a5a81a4736b696e03",
        // JoinFailed
        "9409c207ae77726f6e672070617373776f7264",
        // Joined
        "9d0ac3a15205c3c2c38ba34d6170a5526f6f6673a1619401a178c092c2ca40200000a3626967cf0000010000"
        "000000a362696ec403010203a164cb3fb999999999999aa166ca3f000000a46c6f6e67d9286c6c6c6c6c6c6c"
        "6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6ca36e6567d2fffeee90a36e"
        "696cc0a4736b696e02a174c3a66c6576656c310201929301a141809302a1428ba34d6170a5526f6f6673a161"
        "9401a178c092c2ca40200000a3626967cf0000010000000000a362696ec403010203a164cb3fb99999999999"
        "9aa166ca3f000000a46c6f6e67d9286c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c"
        "6c6c6c6c6c6c6c6c6c6c6ca36e6567d2fffeee90a36e696cc0a4736b696e02a174c307",
        // LeaveRoom
        "920bc3",
        // Left
        "910c",
        // PlayerJoined
        "920d9302a1428ba34d6170a5526f6f6673a1619401a178c092c2ca40200000a3626967cf0000010000000000"
        "a362696ec403010203a164cb3fb999999999999aa166ca3f000000a46c6f6e67d9286c6c6c6c6c6c6c6c6c6c"
        "6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6ca36e6567d2fffeee90a36e696cc0"
        "a4736b696e02a174c3",
        // PlayerLeft
        "920e02",
        // MasterChanged
        "920f01",
        // SetName
        "9210a8506c617965722038",
        // SetPlayerProperties
        "92118ba34d6170a5526f6f6673a1619401a178c092c2ca40200000a3626967cf0000010000000000a362696e"
        "c403010203a164cb3fb999999999999aa166ca3f000000a46c6f6e67d9286c6c6c6c6c6c6c6c6c6c6c6c6c6c"
        "6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6ca36e6567d2fffeee90a36e696cc0a4736b69"
        "6e02a174c3",
        // PlayerChanged
        "92129302a1428ba34d6170a5526f6f6673a1619401a178c092c2ca40200000a3626967cf0000010000000000"
        "a362696ec403010203a164cb3fb999999999999aa166ca3f000000a46c6f6e67d9286c6c6c6c6c6c6c6c6c6c"
        "6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6ca36e6567d2fffeee90a36e696cc0"
        "a4736b696e02a174c3",
        // SetRoom
        "941300ff81a34d6170a64f6666696365",
        // RoomChanged
        "9414c2c38ba34d6170a5526f6f6673a1619401a178c092c2ca40200000a3626967cf0000010000000000a362"
        "696ec403010203a164cb3fb999999999999aa166ca3f000000a46c6f6e67d9286c6c6c6c6c6c6c6c6c6c6c6c"
        "6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6c6ca36e6567d2fffeee90a36e696cc0a473"
        "6b696e02a174c3",
        // LoadScene
        "9315a94e69676874526f6f6603",
        // Instantiate
        "981601ad4e6574776f726b506c6179657293ca3fc00000fece000493e09400ca3f35048100ca3f3504810492"
        "cd03e9cd03ea09",
        // Rpc
        "981701cd03e9a853656e64536b696e9302ca3e800000a17302c305",
        // Event
        "941801ccc892a568656c6c6fcb7e37e43c8800759c",
        // Stream
        "9319019292cd03e9c41c0101010101010101010101010101010101010101010101010101010192cd03eac403"
        "090909",
        // Ping
        "911a",
        // RoomListPart
        "921b9197a1410105c3c2c281a34d6170a5526f6f6673",
        // PlayerListPart
        "921c919303a14381a4736b696e02",
        // StreamBatch
        "921dc42702021c010101010101010101010101010101010101010101010101010101010502020205050400",
        // Redirect
        "941ec3a831302e302e302e32cd13c0",
        // ClusterNodes
        "921f9192a831302e302e302e33cd13c1",
        // Pace
        "9220d1fb1e",
    };
    // A new alternative in the Message variant stops the build until a sample is added: with 33
    // kinds and 32 samples this fails. It compares counts, not kinds, so a sample given twice
    // would hide one left out.
    static_assert(std::size(messages) == std::variant_size_v<net::Message>);
    // Keeps the loop below from reading past the end of expected. It also catches a lost comma:
    // neighbouring literals are joined, which is how long encodings span several lines, so two
    // entries without a comma between them would become one and the count would fall short.
    static_assert(std::size(expected) == std::size(messages));
    for (std::size_t i = 0; i < std::size(messages); ++i)
        EXPECT_EQ(hex(net::encode(messages[i])), expected[i]) << net::messageName(messages[i]);
}
