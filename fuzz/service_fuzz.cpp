// The service fed by the fuzzer's choice of events: input is a sequence of operations, each a
// byte naming it and then its arguments. Connections come and go (from a few addresses),
// time moves on by the input's amount (so greetings, idle peers and rate windows run out),
// messages of any length arrive (past the message limit too), and joins and creations carry
// passwords sealed as a client seals them, right or wrong, so the password paths are reached.
// The service must neither crash nor leak, whatever order and content it is fed.

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/net/protocol.hpp"
#include "platform/net/session_keys.hpp"
#include "server/service.hpp"

namespace net = eng::net;

namespace {

constexpr server::PeerId kPeers = 8;

// Keeps what a client would need to know to speak correctly: each peer's welcome (the
// service's key) and its actor number in the room it joined.
struct Outbox final : server::Outbox {
    std::map<server::PeerId, net::Bytes> welcomeKeys;
    std::map<server::PeerId, int> actors;
    void send(std::span<const server::PeerId> to, net::Channel, const std::vector<std::uint8_t>& bytes,
              std::vector<server::PeerId>&) override {
        // Only these two are worth reading (their type is the message's second byte).
        constexpr std::uint8_t kWelcome = 2, kJoined = 10;
        if (to.size() != 1 || bytes.size() < 3 || (bytes[1] != kWelcome && bytes[1] != kJoined)) return;
        auto m = net::decode(bytes, net::Direction::ToClient);
        if (!m) return;
        if (auto* w = std::get_if<net::Welcome>(&*m)) welcomeKeys[to[0]] = w->publicKey;
        if (auto* j = std::get_if<net::Joined>(&*m)) actors[to[0]] = j->actor;
    }
    void disconnect(server::PeerId, net::ErrorCode) override {}
};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool done() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t word() { return std::uint16_t(byte() | byte() << 8); }
    // `n` bytes of input; a length past the end repeats what there is (lengths can be large
    // while inputs stay small).
    std::vector<std::uint8_t> bytes(std::size_t n) {
        std::vector<std::uint8_t> out(n);
        const std::size_t have = std::min(n, m_size - std::min(m_at, m_size));
        if (have) std::memcpy(out.data(), m_data + m_at, have);
        for (std::size_t i = have; i < n; ++i)
            out[i] = have ? out[i % have] : 0x90;
        m_at += have;
        return out;
    }
    std::string text() {
        const auto n = byte() % 72;  // up to past the password limit
        auto b = bytes(n);
        return std::string(b.begin(), b.end());
    }

  private:
    const std::uint8_t* m_data;
    std::size_t m_size, m_at = 0;
};

struct Harness {
    Outbox outbox;
    server::Service service;
    // The clients' key pairs, made once: making them is no part of what is being fuzzed.
    static inline const std::vector<net::KeyPair> keys = std::vector<net::KeyPair>(kPeers + 1);
    std::map<server::PeerId, net::SessionKeys> sessions;
    double now = 1.0;

    explicit Harness(const server::Options& o) : service(o, outbox) {}

    void feed(server::PeerId p, const net::Message& m) {
        service.peerMessage(p, net::channelOf(m), net::encode(m), now);
    }
    void connect(server::PeerId p, server::AddressId address, bool greet) {
        service.peerConnected(p, address, now);
        sessions.erase(p);
        outbox.welcomeKeys.erase(p);
        if (!greet) return;
        feed(p, net::Hello{net::kProtocolVersion, "1.20", "eu", "P" + std::to_string(p),
                           keys.at(p).publicKey()});
        if (auto it = outbox.welcomeKeys.find(p); it != outbox.welcomeKeys.end())
            if (auto s = net::SessionKeys::forClient(keys.at(p), it->second))
                sessions.insert_or_assign(p, *s);
    }
    net::Bytes seal(server::PeerId p, const std::string& text) {
        auto it = sessions.find(p);
        return it == sessions.end() ? net::Bytes(text.begin(), text.end()) : it->second.seal(text);
    }
    std::string roomName(std::uint8_t b) { return b % 4 == 3 ? "" : "R" + std::to_string(b % 4); }
    std::string password(Input& in) {
        const std::uint8_t how = in.byte();
        return how < 128 ? "pw" : how < 192 ? "" : in.text();
    }
    // The peer's own view (or the scene's, or someone else's) as a client would name it.
    std::int32_t view(server::PeerId p, std::uint8_t b) {
        const int actor = outbox.actors.count(p) ? outbox.actors[p] : 1;
        return (b % 4 == 0 ? 0 : b % 4 == 1 ? actor + 1 : actor) * net::kViewsPerActor + 1 + b / 4 % 8;
    }
    // Sixteen listed properties near their size limit: a few such rooms make the lists long.
    static net::Properties bulky(std::vector<std::string>& keys) {
        net::Properties table;
        for (int k = 0; k < 16; ++k) {
            keys.push_back("key" + std::to_string(k) + std::string(24, 'k'));
            table[keys.back()] = std::string(240, 'v');
        }
        return table;
    }

    void step(Input& in) {
        const std::uint8_t op = in.byte();
        const server::PeerId peer = 1 + in.byte() % kPeers;
        switch (op % 10) {
            case 0: {  // a message of the input's choosing and length
                const net::Channel channel = (op & 0x80) ? net::kStreamChannel : net::kReliableChannel;
                const std::size_t n = (op & 0x40) ? in.word() : in.byte();
                service.peerMessage(peer, channel, in.bytes(n), now);
                break;
            }
            case 1:  // time moves on, by up to a minute, and the relays go out
                now += in.word() * 0.001;
                service.tick(now);
                service.flushRelays();
                break;
            case 2:  // a connection from one of a few addresses, greeted or left silent
                connect(peer, 1 + in.byte() % 3, !(op & 0x80));
                break;
            case 3:
                service.peerDisconnected(peer);
                break;
            case 4: {  // a join with a sealed password, right, empty or any
                const std::string name = roomName(in.byte());
                feed(peer, net::JoinRoom{name, seal(peer, password(in)), {}});
                break;
            }
            case 5: {  // a creation, with a password or without
                const std::string name = roomName(in.byte());
                feed(
                    peer,
                    net::CreateRoom{
                        name, std::uint8_t(in.byte() % 6), true, true, {}, {}, seal(peer, password(in)), {}});
                break;
            }
            case 6:  // a well-formed stream, mostly from the peer's own view
                feed(peer, net::Stream{0, {{view(peer, in.byte()), in.bytes(28)}}});
                break;
            case 7: {  // a networked creation in the scene the room plays (or the one before)
                const std::uint8_t b = in.byte();
                feed(peer,
                     net::Instantiate{0, "P", {}, {0, 0, 0, 1}, 0, {view(peer, b)}, std::uint32_t(b >> 7)});
                break;
            }
            case 8: {  // a call, to anyone, buffered or not
                const std::uint8_t b = in.byte();
                feed(peer, net::Rpc{0, view(peer, b), "M", {}, net::RpcTarget(b % 3), bool(b & 0x40), 0});
                break;
            }
            case 9: {  // a room with bulky listed properties, or a change of scene
                if (op & 0x80) {
                    feed(peer, net::LoadScene{"S" + std::to_string(in.byte() % 3)});
                    break;
                }
                std::vector<std::string> keys;
                auto table = bulky(keys);
                feed(peer, net::CreateRoom{roomName(in.byte()), 0, true, true, table, keys, {}, table});
                break;
            }
        }
        now += 0.001;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        eng::Log::setStderrLevel(eng::LogLevel::Error);
        return true;
    }();
    (void)quiet;
    // Limits small enough for short inputs to reach them all.
    server::Options options;
    options.maxPeers = 6;
    options.maxPeersPerAddress = 3;
    options.connectsPerAddressPer10s = 6;
    options.controlRate = options.controlBurst = 8;
    options.streamRate = options.streamBurst = 6;
    options.roomCreatesPerMinute = 3;
    options.passwordChecksPerSecond = 4;
    options.maxCreationsPerActor = options.maxBufferedPerActor = 3;
    options.maxStrikes = 6;
    Harness h(options);
    // A room with a password and a member, a lobby watcher: the rest is the input's.
    for (server::PeerId p = 1; p <= 3; ++p)
        h.connect(p, p, true);
    h.feed(1, net::CreateRoom{"R0", 4, true, true, {{"Map", "Roofs"}}, {"Map"}, h.seal(1, "pw"), {}});
    h.feed(2, net::JoinRoom{"R0", h.seal(2, "pw"), {}});
    h.feed(3, net::JoinLobby{});
    Input in(data, size);
    while (!in.done())
        h.step(in);
    h.service.flushRelays();
    return 0;
}
