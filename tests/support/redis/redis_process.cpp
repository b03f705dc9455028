/*
 * Runs a private redis-server as a child process and reads back what it stores. Starting makes a
 * temporary folder, picks a port, forks the server and polls it until it answers. Port, folder and
 * password stay in the object, so a restart launches with the same settings. The child's pid is
 * the shared state: stopping resets it to -1, which makes a second stop, such as the destructor's,
 * do nothing.
 */
#include "support/redis/redis_process.hpp"

#include <arpa/inet.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace test {
namespace {

std::string findRedis() {
    for (const char* p : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
        if (access(p, X_OK) == 0) return p;
    return {};
}

}  // namespace

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
// socket is closed before returning, so the port is not reserved. The result is 0 when either call
// fails.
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

void stopChild(pid_t& pid, int signal) {
    // The guard matters: kill with 0 or -1 would signal a whole process group or every process it
    // may reach.
    if (pid <= 0) return;
    kill(pid, signal);
    int status = 0;
    // Waiting reaps the child, so no zombie is left. It blocks until the child ends, so the signal
    // has to be one that ends it.
    waitpid(pid, &status, 0);
    pid = -1;
}

std::unique_ptr<RedisProcess> RedisProcess::start(std::string& error, const std::string& password) {
    std::unique_ptr<RedisProcess> r(new RedisProcess());
    r->m_password = password;
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char dir[] = "/tmp/parkour-redis-XXXXXX";
    if (!mkdtemp(dir)) {
        error = "no temporary folder";
        return nullptr;
    }
    r->m_dir = dir;
    r->m_port = freeTcpPort();
    // On failure the unique_ptr destroys the object, which also removes the folder made above.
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
        // Reached only when execl fails. _exit ends the child without running the parent's exit
        // handlers or flushing its copied buffers.
        _exit(127);
    }
    if (m_pid < 0) {
        error = "fork failed";
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The server needs a moment before it listens, so refused connections are retried after 20 ms,
    // for about 5 seconds in all.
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
    // The server has to be gone before its folder is removed, or it could still write there.
    stop();
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing out of the destructor.
    std::filesystem::remove_all(m_dir, ec);
}

void RedisProcess::stop() {
    stopChild(m_pid, SIGKILL);
}

bool RedisProcess::restart(std::string& error) {
    stop();
    return launch(error);
}

// Returns an empty list when the connection fails. Strings, hashes and sets add their contents
// after the key; a key of another type adds only its name.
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
        // %b takes a pointer and a length, so keys holding spaces or zero bytes go through whole.
        auto* type = static_cast<redisReply*>(redisCommand(c, "TYPE %b", key.data(), key.size()));
        const std::string t = type ? type->str : "";
        if (type) freeReplyObject(type);
        redisReply* v = nullptr;
        if (t == "string") v = static_cast<redisReply*>(redisCommand(c, "GET %b", key.data(), key.size()));
        if (t == "hash") v = static_cast<redisReply*>(redisCommand(c, "HGETALL %b", key.data(), key.size()));
        if (t == "set") v = static_cast<redisReply*>(redisCommand(c, "SMEMBERS %b", key.data(), key.size()));
        if (!v) continue;
        if (v->type == REDIS_REPLY_STRING) out.emplace_back(v->str, v->len);
        // HGETALL lists fields and values in turn, so a hash with 2 fields adds 4 strings after
        // its key.
        for (std::size_t j = 0; j < v->elements; ++j)
            out.emplace_back(v->element[j]->str, v->element[j]->len);
        freeReplyObject(v);
    }
    if (keys) freeReplyObject(keys);
    redisFree(c);
    return out;
}

}  // namespace test
