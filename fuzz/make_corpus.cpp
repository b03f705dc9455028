// Writes one valid encoding of every message kind into DIR, as the fuzzers' starting corpus:
//   fuzz_make_corpus DIR

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/net/protocol.hpp"

namespace net = eng::net;

// Each message yields two files: its bare encoding, named after the message, and a "framed_" one
// with a three-byte head in front. DIR must already exist, since opening a file does not create
// directories. A wrong argument count returns 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_corpus DIR\n");
        return 2;
    }
    // The values mix a string, an integer, a floating-point number and an array holding a null, so
    // messages that carry these properties cover several value encodings at once.
    const net::Properties props{
        {"Map", "Roofs"}, {"skin", 2}, {"f", 0.5}, {"a", net::ValueArray{1, "x", nullptr}}};
    // Keep one entry per kind: files are named by message, so a second entry of the same kind
    // would overwrite the first.
    const net::Message messages[] = {
        net::Hello{net::kProtocolVersion, "1.20", "eu", "Player 7", net::Bytes(32, 7)},
        net::Welcome{"eu", 3, net::Bytes(32, 9)},
        net::ErrorReply{net::ErrorCode::RoomFull, "full"},
        net::JoinLobby{},
        net::LobbyJoined{},
        net::RoomList{{{"Zaprun#1", 2, 5, true, true, false, {{"Map", "Roofs"}}}}},
        net::CreateRoom{"Zaprun#1", 5, true, true, props, {"Map"}, net::Bytes(42, 0x5a), {{"skin", 1}}},
        net::JoinRoom{"Zaprun#1", net::Bytes(42, 0x5a), {{"skin", 3}}},
        net::JoinFailed{false, net::ErrorCode::WrongPassword, "wrong password"},
        net::Joined{false, "R", 5, true, true, true, props, "level1", 2, 1, {{1, "A", {}}, {2, "B", props}}},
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
        net::LoadScene{"NightRoof"},
        net::Instantiate{1, "NetworkPlayer", {1, 2, 3}, {0, 0, 0, 1}, 0, {1001, 1002}},
        net::Rpc{1, 1001, "SendSkin", {2}, net::RpcTarget::All, true},
        net::Event{1, 0, net::ValueArray{"hello"}},
        net::Stream{1, {{1001, net::Bytes(28, 1)}}},
        net::Ping{},
    };
    int n = 0;
    for (auto& m : messages) {
        auto bytes = net::encode(m);
        std::ofstream out(std::string(argv[1]) + "/" + std::string(net::messageName(m)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The service fuzzer's framing: a message operation on its channel, from peer 1 or 2,
        // with a one-byte length, then the message.
        std::ofstream framed(std::string(argv[1]) + "/framed_" + std::string(net::messageName(m)),
                             std::ios::binary);
        // The length has to fit one byte, where 256 would wrap to 0; a longer message leaves its
        // framed file empty.
        if (bytes.size() < 256) {
            // The service fuzzer adds 1 to the second byte to get the peer: Hello, with n = 0,
            // comes from peer 1, and Welcome, with n = 1, from peer 2.
            const char head[3] = {char(net::channelOf(m) == net::kStreamChannel ? 0x80 : 0x00), char(n % 2),
                                  char(bytes.size())};
            framed.write(head, 3);
            framed.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        // Counts messages, not files, and its parity picks the peer of the next framed message.
        ++n;
    }
    std::printf("wrote %d messages to %s\n", n, argv[1]);
    return 0;
}
