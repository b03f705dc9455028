#include "cluster_fixture.hpp"

#include <arpa/inet.h>
#include <hiredis/hiredis.h>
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

std::uint16_t freeTcpPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::uint16_t port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

std::string findRedis() {
    for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

// Whether something on this machine holds UDP `port` (the system's own table of sockets).
bool udpPortBound(std::uint16_t port) {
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
            if ((local + " ").find(hex) != std::string::npos) return true;
        }
    }
    return false;
}

void stopChild(pid_t& pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace

std::unique_ptr<RedisProcess> RedisProcess::start(std::string& error, const std::string& password) {
    std::unique_ptr<RedisProcess> r(new RedisProcess());
    r->m_password = password;
    char dir[] = "/tmp/parkour-redis-XXXXXX";
    if (!mkdtemp(dir)) {
        error = "no temporary folder";
        return nullptr;
    }
    r->m_dir = dir;
    r->m_port = freeTcpPort();
    if (!r->launch(error)) return nullptr;
    return r;
}

bool RedisProcess::launch(std::string& error) {
    const std::string binary = findRedis();
    if (binary.empty()) {
        error = "redis-server is not installed (scripts/bootstrap installs it)";
        return false;
    }
    const std::string port = std::to_string(m_port);
    m_pid = fork();
    if (m_pid == 0) {
        if (m_password.empty())
            execl(binary.c_str(), binary.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1", "--dir",
                  m_dir.c_str(), "--save", "", "--appendonly", "no", "--logfile", "redis.log", nullptr);
        else
            execl(binary.c_str(), binary.c_str(), "--port", port.c_str(), "--bind", "127.0.0.1", "--dir",
                  m_dir.c_str(), "--save", "", "--appendonly", "no", "--logfile", "redis.log",
                  "--requirepass", m_password.c_str(), nullptr);
        _exit(127);
    }
    if (m_pid < 0) {
        error = "fork failed";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        timeval tv{0, 200000};
        if (redisContext* c = redisConnectWithTimeout("127.0.0.1", m_port, tv)) {
            bool ok = false;
            if (!c->err)
                if (auto* reply = static_cast<redisReply*>(redisCommand(c, "PING"))) {
                    // A Redis with a password answers before AUTH too, refusing.
                    ok =
                        reply->type == REDIS_REPLY_STATUS ||
                        (reply->type == REDIS_REPLY_ERROR && std::string(reply->str).rfind("NOAUTH", 0) == 0);
                    freeReplyObject(reply);
                }
            redisFree(c);
            if (ok) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "redis-server did not answer on port " + port;
    stopChild(m_pid, SIGKILL);
    return false;
}

RedisProcess::~RedisProcess() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

void RedisProcess::stop() {
    stopChild(m_pid, SIGKILL);
}

bool RedisProcess::restart(std::string& error) {
    stop();
    return launch(error);
}

std::vector<std::string> RedisProcess::everything() const {
    std::vector<std::string> out;
    timeval tv{1, 0};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", m_port, tv);
    if (!c || c->err) {
        if (c) redisFree(c);
        return out;
    }
    auto* keys = static_cast<redisReply*>(redisCommand(c, "KEYS *"));
    for (std::size_t i = 0; keys && i < keys->elements; ++i) {
        const std::string key(keys->element[i]->str, keys->element[i]->len);
        out.push_back(key);
        auto* type = static_cast<redisReply*>(redisCommand(c, "TYPE %b", key.data(), key.size()));
        const std::string t = type ? type->str : "";
        if (type) freeReplyObject(type);
        redisReply* v = nullptr;
        if (t == "string") v = static_cast<redisReply*>(redisCommand(c, "GET %b", key.data(), key.size()));
        if (t == "hash") v = static_cast<redisReply*>(redisCommand(c, "HGETALL %b", key.data(), key.size()));
        if (t == "set") v = static_cast<redisReply*>(redisCommand(c, "SMEMBERS %b", key.data(), key.size()));
        if (!v) continue;
        if (v->type == REDIS_REPLY_STRING) out.emplace_back(v->str, v->len);
        for (std::size_t j = 0; j < v->elements; ++j)
            out.emplace_back(v->element[j]->str, v->element[j]->len);
        freeReplyObject(v);
    }
    if (keys) freeReplyObject(keys);
    redisFree(c);
    return out;
}

Cluster::Cluster(std::uint16_t redisPort) : m_redisPort(redisPort) {}

Cluster::~Cluster() {
    m_peers.clear();
    m_nodes.clear();
    stopChild(m_child, SIGKILL);
}

server::Server& Cluster::addNode(server::Options options) {
    server::ServerOptions o;
    o.bindAddress = "127.0.0.1";
    o.port = 0;
    o.service = options;
    server::ClusterOptions c;
    c.redis = {"127.0.0.1", m_redisPort};
    c.publicAddress = {"127.0.0.1", 0};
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
        _exit(127);
    }
    // A busy machine may take a while to start it: its socket is waited for, so a client's
    // connect does not give up on a node that is still loading.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!udpPortBound(port) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return port;
}

void Cluster::killSpawned() {
    stopChild(m_child, SIGKILL);
}

void Cluster::stopNode(std::size_t i) {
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
    pump();
    return done();
}

void Cluster::settle(double seconds) {
    until([] { return false; }, seconds);
}

bool lists(const Loopback::Peer& p, const std::string& room) {
    for (auto& r : p.rec.lastList)
        if (r.name == room) return true;
    return false;
}

}  // namespace test
