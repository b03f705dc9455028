/*
 * Runs server nodes and game clients together in the calling thread, so a test over real loopback
 * sockets needs no locking of its own. Nodes and clients advance when pump() is called; until()
 * and settle() call it in a loop, and add() relies on until() to finish its connect. One further
 * node may run as a child process, which pump() does not drive. Callers keep Redis running for as
 * long as the cluster needs it and pass in just its port.
 */
#include "cluster_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace test {
namespace {

// Whether something on this machine holds UDP `port` (the system's own table of sockets).
bool udpPortBound(std::uint16_t port) {
    // Colon, four hex digits, space and terminator take 7 bytes: port 5055 becomes ":13BF ".
    char hex[8];
    std::snprintf(hex, sizeof hex, ":%04X ", unsigned(port));
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) {
            // "sl local_address rem_address ...": the local address is the second field.
            std::istringstream fields(line);
            std::string slot, local;
            fields >> slot >> local;
            // Extraction dropped the space after the field, so one is put back; it ties the match
            // to the end of the address, where the port stands.
            if ((local + " ").find(hex) != std::string::npos) return true;
        }
    }
    return false;
}

}  // namespace

Cluster::Cluster(std::uint16_t redisPort) : m_redisPort(redisPort) {}

Cluster::~Cluster() {
    // Clients go first, while the nodes they talk to still exist.
    m_peers.clear();
    m_nodes.clear();
    stopChild(m_child, SIGKILL);
}

server::Server& Cluster::addNode(server::Options options) {
    server::ServerOptions o;
    o.bindAddress = "127.0.0.1";
    // Port 0 lets the system choose a free one, which port(i) reports afterwards.
    o.port = 0;
    o.service = options;
    server::ClusterOptions c;
    c.redis = {"127.0.0.1", m_redisPort};
    c.publicAddress = {"127.0.0.1", 0};
    // Five heartbeats fit into one expiry, so a single late one does not make a live node vanish.
    c.heartbeatSeconds = 0.2;
    c.expirySeconds = 1.0;
    c.refreshSeconds = 0.05;
    o.cluster = c;
    std::string error;
    auto node = server::Server::create(o, &error);
    if (!node) throw std::runtime_error("test node: " + error);
    m_nodes.push_back(std::move(node));
    return *m_nodes.back();
}

std::uint16_t Cluster::spawnNode() {
    // A port nobody holds now, for TCP and for UDP.
    std::uint16_t port = freeTcpPort();
    for (int tries = 0; tries < 20 && udpPortBound(port); ++tries)
        port = freeTcpPort();
    const std::string p = std::to_string(port), redis = "127.0.0.1:" + std::to_string(m_redisPort),
                      pub = "127.0.0.1:" + p;
    m_child = fork();
    if (m_child == 0) {
        execl(PARKOUR_SERVER_BINARY, PARKOUR_SERVER_BINARY, "--bind", "127.0.0.1", "--port", p.c_str(),
              "--redis", redis.c_str(), "--public-address", pub.c_str(), nullptr);
        // Reached only when execl fails; _exit keeps the child from running the test process's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    // A busy machine may take a while to start it: its socket is waited for, so a client's
    // connect does not give up on a node that is still loading.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!udpPortBound(port) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Returned even if the wait ran out, so callers check that a client really connected.
    return port;
}

void Cluster::killSpawned() {
    stopChild(m_child, SIGKILL);
}

void Cluster::stopNode(std::size_t i) {
    // The slot stays as null to keep later indexes valid; port(i) and node(i) must not be used for
    // it again.
    m_nodes[i].reset();
}

Cluster::Peer& Cluster::add(const std::string& name, std::uint16_t port, bool joinLobby,
                            double silenceTimeout, const std::string& address) {
    auto peer = std::make_unique<Peer>();
    eng::net::ServiceSettings s;
    s.address = address;
    s.port = port;
    s.region = "eu";
    s.embeddedServer = false;
    s.connectTimeout = 2.0;
    s.silenceTimeout = silenceTimeout;
    peer->client = std::make_unique<eng::net::Client>(s);
    peer->client->setListener(&peer->rec);
    peer->client->setNickName(name);
    Peer& p = *peer;
    // Must precede the waits below, since pump() polls only clients in this list. The reference p
    // survives the move because the Peer itself stays on the heap.
    m_peers.push_back(std::move(peer));
    EXPECT_TRUE(p.client->connectToRegion("eu", "1.20"));
    EXPECT_TRUE(until([&] { return p.rec.has("connected"); })) << name << " did not connect";
    if (joinLobby) {
        EXPECT_TRUE(p.client->joinLobby());
        EXPECT_TRUE(until([&] { return p.rec.has("lobby") && p.rec.listUpdates > 0; }))
            << name << " no lobby";
    }
    return p;
}

void Cluster::pump() {
    for (auto& n : m_nodes)
        if (n) n->service(0);
    for (auto& p : m_peers)
        p->client->poll();
}

bool Cluster::until(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last round after the deadline, so even zero seconds gives the condition a pump and a
    // check.
    pump();
    return done();
}

void Cluster::settle(double seconds) {
    // A condition that never holds uses up the whole time while still pumping, which a plain sleep
    // would not do.
    until([] { return false; }, seconds);
}

bool lists(const Loopback::Peer& p, const std::string& room) {
    for (auto& r : p.rec.lastList)
        if (r.name == room) return true;
    return false;
}

}  // namespace test
