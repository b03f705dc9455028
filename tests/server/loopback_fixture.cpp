/*
 * Implements the loopback server, its clients, their recorder and the raw peer. Everything
 * advances only when pumped: until() alternates pump() with the caller's condition, and add(),
 * settle() and room() are built on it. Raw peers are not in m_peers, so their owner polls them.
 */
#include "loopback_fixture.hpp"

#include <algorithm>
#include <chrono>

namespace test {

bool Recorder::has(const std::string& line) const {
    return count(line) > 0;
}

int Recorder::count(const std::string& line) const {
    return int(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> Recorder::with(const std::string& prefix) const {
    std::vector<std::string> out;
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    for (auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

Loopback::Loopback(server::Options options) : Loopback(server::ServerOptions{.service = options}) {}

Loopback::Loopback(server::ServerOptions o) {
    o.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free one, so the real number is read back after creation for
    // the clients to use.
    o.port = 0;
    std::string error;
    m_server = server::Server::create(o, &error);
    if (!m_server) throw std::runtime_error("test server: " + error);
    m_port = m_server->port();
}

Loopback::~Loopback() {
    // Clients go first, while the server they are connected to still exists.
    m_peers.clear();
    m_server.reset();
}

Loopback::Peer& Loopback::add(const std::string& name, const std::string& region, const std::string& version,
                              bool joinLobby) {
    auto peer = std::make_unique<Peer>();
    eng::net::ServiceSettings s;
    s.address = "127.0.0.1";
    s.port = m_port;
    s.region = region;
    s.embeddedServer = false;
    s.connectTimeout = 2.0;
    peer->client = std::make_unique<eng::net::Client>(s);
    peer->client->setListener(&peer->rec);
    peer->client->setNickName(name);
    peer->client->setAutomaticallySyncScene(true);
    // The reference outlives the move because the Peer stays where it is on the heap; later
    // additions may grow the vector without invalidating references that tests hold.
    Peer& p = *peer;
    // Must come before the waits below, since pump() polls only the clients in m_peers.
    m_peers.push_back(std::move(peer));
    EXPECT_TRUE(p.client->connectToRegion(region, version));
    EXPECT_TRUE(until([&] { return p.rec.has("connected"); })) << name << " did not connect";
    if (joinLobby) {
        EXPECT_TRUE(p.client->joinLobby());
        EXPECT_TRUE(until([&] { return p.rec.has("lobby") && p.rec.listUpdates > 0; }))
            << name << " no lobby";
    }
    return p;
}

void Loopback::pump() {
    m_server->service(0);
    for (auto& p : m_peers)
        p->client->poll();
}

bool Loopback::until(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        if (done()) return true;
        m_server->service(1);
    }
    // One last round after the deadline, so the condition is checked at least once even when the
    // time is zero.
    pump();
    return done();
}

void Loopback::settle(double seconds) {
    until([] { return false; }, seconds);
}

bool Loopback::room(Peer& owner, const std::string& room, const std::vector<Peer*>& others,
                    eng::net::RoomOptions options) {
    if (!owner.client->createRoom(room, options)) return false;
    if (!until([&] { return owner.client->inRoom(); })) return false;
    for (Peer* p : others) {
        if (!p->client->joinRoom(room, options.password)) return false;
        if (!until([&] { return p->client->inRoom(); })) return false;
    }
    // The owner counts too: two others make 3. Waiting until every member sees that number keeps a
    // test from acting while someone has yet to hear of the last arrival.
    const int expected = int(others.size()) + 1;
    return until([&] {
        if (owner.client->currentRoom()->playerCount() != expected) return false;
        for (Peer* p : others)
            if (p->client->currentRoom()->playerCount() != expected) return false;
        return true;
    });
}

RawPeer::RawPeer(std::uint16_t port, std::uint32_t connectData, const std::string& from) {
    host = eng::net::Host::open({.bindAddress = from});
    peer = host->connect("127.0.0.1", port, connectData);
}

void RawPeer::sendBytes(const std::vector<std::uint8_t>& b, int channel) {
    host->send(peer, eng::net::Channel(channel), b, true);
}

void RawPeer::poll() {
    eng::net::HostEvent ev;
    while (host->service(ev, 0)) {
        if (ev.type == eng::net::HostEvent::Type::Connect) connected = true;
        if (ev.type == eng::net::HostEvent::Type::Disconnect) {
            disconnected = true;
            reason = ev.data;
        }
        // Messages that do not decode are skipped and leave no trace in replies.
        if (ev.type == eng::net::HostEvent::Type::Receive)
            if (auto m = eng::net::decode(ev.bytes(), eng::net::Direction::ToClient)) replies.push_back(*m);
    }
}

}  // namespace test
