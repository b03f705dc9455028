/*
 * Shares this node's rooms, load and name claims with other nodes through Redis, and keeps a local
 * copy of what those nodes host. Publishing and withdrawing only note the change under a mutex; a
 * worker thread sends it, renews the expiring keys and reads the other nodes, while a listener
 * thread on its own connection wakes the worker when another node announces a write. Lookups
 * answer from the local copy. Claiming a name is the exception: it asks Redis on the caller's
 * thread, over a third connection with its own lock and timeout.
 */
#include "server/redis_directory.hpp"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/core/log.hpp"
#include "platform/net/protocol.hpp"

namespace server {

// Splits at the last colon, so a host with colons of its own survives: "[a::b]:7000" gives host
// "a::b" and port 7000. An empty host or port, a port outside 1 to 65535, and a host with blanks
// or stray brackets give nothing.
std::optional<NodeAddress> parseNodeAddress(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    const std::string portText = text.substr(colon + 1);
    // With at most five digits let through, stoi below can neither throw nor overflow; 99999 still
    // passes here and is refused by the range check.
    if (portText.size() > 5 ||
        !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int port = std::stoi(portText);
    if (port < 1 || port > 65535) return std::nullopt;
    std::string host = text.substr(0, colon);
    // Brackets come off only around a non-empty host; "[]" keeps them and is refused by the next
    // check.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.find_first_of("[] \t") != std::string::npos) return std::nullopt;
    return NodeAddress{std::move(host), std::uint16_t(port)};
}

namespace {

struct FreeContext {
    void operator()(redisContext* c) const { redisFree(c); }
};
// Frees the nested elements too, so only the top reply is owned and pointers into its elements
// must not outlive it.
struct FreeReply {
    void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Context = std::unique_ptr<redisContext, FreeContext>;
using Reply = std::unique_ptr<redisReply, FreeReply>;

// Splits into whole seconds and the microseconds left over: 1.25 becomes 1 s and 250000 us.
timeval toTimeval(double seconds) {
    const auto us = std::int64_t(seconds * 1e6);
    return timeval{time_t(us / 1000000), suseconds_t(us % 1000000)};
}

// A Redis that asks for a password gets it from the environment: never from the command line,
// which every user of the machine can read in the process list, and never into a log line.
Context connectTo(const NodeAddress& at, double timeoutSeconds) {
    Context c(redisConnectWithTimeout(at.host.c_str(), at.port, toTimeval(timeoutSeconds)));
    // hiredis may return a context that carries an error instead of null, so both are checked.
    if (!c || c->err) return nullptr;
    // From here on the timeout applies to each read and write. It is at least 0.5 s; a caller that
    // wants another one sets it afterwards, as claim and listen do.
    if (redisSetTimeout(c.get(), toTimeval(std::max(timeoutSeconds, 0.5))) != REDIS_OK) return nullptr;
    if (const char* password = std::getenv("PARKOUR_REDIS_PASSWORD"); password && *password) {
        // Sent as a separate argument with its length, so blanks or percent signs in the password
        // are not taken for command syntax.
        const char* argv[] = {"AUTH", password};
        const std::size_t lens[] = {4, std::strlen(password)};
        Reply r(static_cast<redisReply*>(redisCommandArgv(c.get(), 2, argv, lens)));
        if (!r || r->type == REDIS_REPLY_ERROR) return nullptr;
    }
    return c;
}

// The field a room has in its node's hash, and the suffix of its name claim.
std::string fieldOf(const std::string& lobby, const std::string& name) {
    return lobby + '\x1f' + name;
}

// Turns 64 random bits into 16 hex digits, lowest four bits first: a value ending in 2f gives an
// id that starts with "f2".
std::string randomId() {
    std::random_device rd;
    std::uniform_int_distribution<std::uint64_t> any;
    const std::uint64_t v = any(rd) ^ (std::uint64_t(rd()) << 17);
    static const char* hex = "0123456789abcdef";
    std::string id(16, '0');
    for (int i = 0; i < 16; ++i)
        id[std::size_t(i)] = hex[(v >> (4 * i)) & 15];
    return id;
}

// Adds no brackets; parseNodeAddress can still read the result back because it splits at the last
// colon.
std::string addressText(const NodeAddress& a) {
    return a.host + ":" + std::to_string(a.port);
}

// Claims a name, or keeps an own claim alive (also after Redis lost it): never takes one
// another node holds.
constexpr const char* kKeepClaim =
    "local v = redis.call('get', KEYS[1]) "
    "if v == false or v == ARGV[1] then redis.call('set', KEYS[1], ARGV[1], 'PX', ARGV[2]) return 1 end "
    "return 0";
// Redis runs a script as one unit, so a claim that expires and passes to another node cannot be
// deleted between the get and the del.
constexpr const char* kDropClaim =
    "if redis.call('get', KEYS[1]) == ARGV[1] then return redis.call('del', KEYS[1]) end return 0";

struct NodeInfo {
    NodeAddress address;
    std::size_t players = 0, maxPlayers = 0;
    bool hasRoom = false;
    // The load is compared too, so a change in a node's player count alone makes a different view
    // and raises the version.
    bool operator==(const NodeInfo&) const = default;
};

// What the other nodes host, as last read.
struct View {
    std::map<std::string, NodeInfo> nodes;
    std::map<std::string, std::map<std::string, RemoteRoom>> lobbies;  // lobby -> name -> room
    bool operator==(const View& o) const {
        if (nodes != o.nodes || lobbies.size() != o.lobbies.size()) return false;
        // Both maps are in key order and of equal size by now, so walking them in step compares
        // like with like and keeps the second iterator in range.
        for (auto a = lobbies.begin(), b = o.lobbies.begin(); a != lobbies.end(); ++a, ++b) {
            if (a->first != b->first || a->second.size() != b->second.size()) return false;
            for (auto x = a->second.begin(), y = b->second.begin(); x != a->second.end(); ++x, ++y)
                if (x->first != y->first || !(x->second.summary == y->second.summary) ||
                    !(x->second.node == y->second.node))
                    return false;
        }
        return true;
    }
};

}  // namespace

// State shared by the worker, the listener and the public methods. `mine` is what Redis should
// hold for this node, `changed` names the fields still to be sent, and `view` is what the other
// nodes were last seen to hold.
struct RedisDirectory::Impl {
    ClusterOptions options;
    std::string id;
    // In Redis, nodeKey holds this node's address and load, roomsKey is the hash of its rooms, and
    // nodesKey is the set of node ids that all nodes share.
    std::string nodeKey, roomsKey, nodesKey;
    std::string ttlMs;

    mutable std::mutex mutex;                               // guards everything down to `view`
    std::map<std::string, std::vector<std::uint8_t>> mine;  // field -> the room's encoded summary
    std::set<std::string> changed;                          // fields to write or delete
    std::size_t players = 0, maxPlayers = 0;
    bool hasRoom = true;
    View view;
    // Rises when `view` changes, so a caller can compare two numbers instead of two room lists.
    std::uint64_t version = 0;
    std::condition_variable wake;
    bool stopping = false;
    bool rewrite = false;        // Redis's copy of this node's rooms is to be written afresh
    bool othersChanged = false;  // another node said it wrote: read before the period is up

    // Set by the worker alone; claim and connected read it without taking the mutex.
    std::atomic<bool> up{false};
    // The nodes as last read while Redis answered: still where players may go if this node
    // goes away while Redis is away too (the others may well be up).
    mutable std::vector<NodeAddress> lastNodes;
    // Guards claimContext, apart from `mutex`, so a claim waiting for Redis holds up neither the
    // worker nor the lookups. Claims themselves go one at a time.
    std::mutex claimMutex;
    Context claimContext;
    std::thread worker, listener;
    std::string changedChannel;

    std::string claimKey(const std::string& field) const { return options.prefix + "name:" + field; }

    // The worker's loop: connect if needed, write, read, sleep. Its connection belongs to this
    // thread alone and is used without the lock. Any failure drops the connection, and a later
    // round connects again and sends everything afresh.
    void run() {
        Context c;
        // toldDown keeps an outage to one warning: it is also set when a working link is lost, so
        // the failed reconnects after that stay silent.
        bool everUp = false, toldDown = false;
        // Far enough in the past that the first round after connecting both beats and reads.
        double lastBeat = -1e9, lastRead = -1e9;
        while (true) {
            {
                std::unique_lock lock(mutex);
                if (stopping) break;
            }
            if (!c) {
                c = connectTo(options.redis, 0.5);
                if (!c) {
                    if (!toldDown) {
                        eng::Log::warn("cluster", "no Redis at " + addressText(options.redis) +
                                                      ": serving this node's rooms only until it is back");
                        toldDown = true;
                    }
                    up = false;
                    forgetOthers();
                    sleepFor(1.0);
                    continue;
                }
                eng::Log::info("cluster", std::string(everUp ? "Redis is back" : "joined the cluster") +
                                              " at " + addressText(options.redis) + " as node " + id + " (" +
                                              addressText(options.publicAddress) + ")");
                everUp = true;
                toldDown = false;
                up = true;
                lastBeat = lastRead = -1e9;
                // Whatever Redis had of this node may be gone (a restart): everything again.
                std::lock_guard lock(mutex);
                // A withdrawal still waiting here needs no HDEL, since `rewrite` deletes the whole
                // hash first; its name claim runs out by expiry.
                changed.clear();
                rewrite = true;
                for (auto& [field, bytes] : mine)
                    changed.insert(field);
            }
            const double now = nowSeconds();
            const bool beat = now - lastBeat >= options.heartbeatSeconds;
            bool read = now - lastRead >= options.refreshSeconds;
            {
                // Told of a change: read now, though not more often than every 20 ms.
                std::lock_guard lock(mutex);
                if (othersChanged && now - lastRead >= 0.02) {
                    othersChanged = false;
                    read = true;
                }
            }
            // A failed write skips the read: the connection may still hold unread replies, and the
            // read would take them for its own.
            if (!writeChanges(*c, beat) || (read && !readOthers(*c))) {
                eng::Log::warn("cluster", "lost Redis at " + addressText(options.redis) + ": " +
                                              (c->err ? std::string(c->errstr) : std::string("bad reply")));
                toldDown = true;
                up = false;
                c.reset();
                forgetOthers();
                continue;
            }
            // `now` was taken before the round trips, so time spent waiting for Redis counts
            // towards the next period.
            if (beat) lastBeat = now;
            if (read) lastRead = now;
            sleepFor(std::min(options.refreshSeconds, options.heartbeatSeconds));
        }
        // The goodbye needs a working link; without one, this node's keys disappear when they
        // expire.
        if (c) leave(*c);
    }

    // Waits on the cluster's change channel and wakes the worker when another node wrote.
    void listen() {
        // A separate connection, because one that has subscribed waits for messages and is not
        // free for the worker's ordinary commands.
        Context c;
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
            }
            if (!c) {
                c = connectTo(options.redis, 0.5);
                // Quiet for 5 s: the link is checked by connecting again. A stopping node's own
                // goodbye on the channel ends the wait sooner.
                if (c && redisSetTimeout(c.get(), toTimeval(5.0)) == REDIS_OK) {
                    Reply r = command(*c, {"SUBSCRIBE", changedChannel});
                    if (!r) c.reset();
                } else {
                    c.reset();
                }
                if (!c) {
                    sleepQuietly(1.0);
                    continue;
                }
            }
            void* raw = nullptr;
            if (redisGetReply(c.get(), &raw) != REDIS_OK || !raw) {
                // A read timeout only means nothing was said; anything else is a lost link.
                const bool timedOut = c->err == REDIS_ERR_IO && (errno == EAGAIN || errno == EWOULDBLOCK);
                // hiredis cannot go on with a context after an error, so even a harmless timeout
                // means connecting again. That happens at once, while a lost link waits a second
                // first.
                c.reset();
                if (!timedOut) sleepQuietly(1.0);
                continue;
            }
            Reply r(static_cast<redisReply*>(raw));
            {
                std::lock_guard lock(mutex);
                // Checked again because the message that ended the read may be this node's own
                // goodbye.
                if (stopping) return;
            }
            // A published message has three elements: its type, the channel and the payload, which
            // here is the writer's node id. The subscribe confirmation ends in a number and is
            // skipped.
            if (r->type != REDIS_REPLY_ARRAY || r->elements != 3 || r->element[2]->type != REDIS_REPLY_STRING)
                continue;
            if (std::string(r->element[2]->str, r->element[2]->len) == id) continue;  // our own
            std::lock_guard lock(mutex);
            // Only raises a flag; the worker reads on its own connection, so several announcements
            // close together fold into one read.
            othersChanged = true;
            wake.notify_all();
        }
    }

    // Waits for `stopping` alone. With sleepFor's condition, a change meant for the worker would
    // end the listener's pause too.
    void sleepQuietly(double seconds) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }

    static double nowSeconds() {
        using namespace std::chrono;
        // The steady clock keeps the periods right when the system time is set.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

    // The condition is tested before waiting, so a change queued while the worker was busy is not
    // slept through.
    void sleepFor(double seconds) {
        std::unique_lock lock(mutex);
        wake.wait_for(lock, std::chrono::duration<double>(seconds),
                      [&] { return stopping || !changed.empty() || othersChanged; });
    }

    void forgetOthers() {
        std::lock_guard lock(mutex);
        // An empty view stays as it is, so repeated failed connects do not raise the version each
        // time.
        if (view.nodes.empty() && view.lobbies.empty()) return;
        view = View{};
        ++version;
    }

    // Sends a pipeline of commands and checks that every reply came (errors are replies too).
    static bool pipeline(redisContext& c, std::vector<std::vector<std::string>>& commands) {
        for (auto& cmd : commands) {
            std::vector<const char*> argv;
            std::vector<std::size_t> lens;
            for (auto& a : cmd) {
                // These pointers need to last only for the append call, which copies the command
                // into the output buffer. The lengths let arguments hold zero bytes, as encoded
                // rooms may.
                argv.push_back(a.data());
                lens.push_back(a.size());
            }
            if (redisAppendCommandArgv(&c, int(argv.size()), argv.data(), lens.data()) != REDIS_OK)
                return false;
        }
        // Takes one reply per command, in order. Returning early leaves the rest unread, so after
        // false the connection must not be used again.
        for (std::size_t i = 0; i < commands.size(); ++i) {
            void* raw = nullptr;
            if (redisGetReply(&c, &raw) != REDIS_OK || !raw) return false;
            Reply r(static_cast<redisReply*>(raw));
            if (r->type == REDIS_REPLY_ERROR) {
                eng::Log::warn("cluster", std::string("Redis refused a command: ") + r->str);
                return false;
            }
        }
        return true;
    }

    // Builds the batch under the lock and sends it after releasing it, so publish and the lookups
    // do not wait for the network. Having nothing to send counts as success.
    bool writeChanges(redisContext& c, bool beat) {
        std::vector<std::vector<std::string>> cmds;
        {
            std::lock_guard lock(mutex);
            const bool wrote = rewrite || !changed.empty();
            // Must come before the HSETs below, or it would wipe the rooms they write.
            if (std::exchange(rewrite, false)) cmds.push_back({"DEL", roomsKey});
            for (auto& field : changed) {
                // `changed` holds names only; what `mine` says now decides between write and
                // delete. A room published and withdrawn between two rounds is sent as one delete.
                auto it = mine.find(field);
                if (it != mine.end()) {
                    cmds.push_back(
                        {"HSET", roomsKey, field, std::string(it->second.begin(), it->second.end())});
                    cmds.push_back({"EVAL", kKeepClaim, "1", claimKey(field), id, ttlMs});
                } else {
                    cmds.push_back({"HDEL", roomsKey, field});
                    cmds.push_back({"EVAL", kDropClaim, "1", claimKey(field), id});
                }
            }
            // Cleared before anything is sent: if sending fails, run drops the connection and the
            // reconnect queues all of `mine` again.
            changed.clear();
            if (beat) {
                std::ostringstream value;
                // Four values split by blanks, in the order readOthers takes them: "host:7000 12
                // 64 1" is 12 players of 64, with room for more.
                value << addressText(options.publicAddress) << ' ' << players << ' ' << maxPlayers << ' '
                      << (hasRoom ? 1 : 0);
                cmds.push_back({"SET", nodeKey, value.str(), "PX", ttlMs});
                // Repeated with each beat, because a node that finds this entry expired takes the
                // id out of the set.
                cmds.push_back({"SADD", nodesKey, id});
                // Rooms that do not change must have their claims renewed as well, or their names
                // would expire and be free for other nodes.
                for (auto& [field, bytes] : mine)
                    cmds.push_back({"EVAL", kKeepClaim, "1", claimKey(field), id, ttlMs});
            }
            // Comes after the DEL and HSETs because a hash made anew has no expiry; with it, the
            // rooms of a node that dies go away by themselves.
            if (!cmds.empty()) cmds.push_back({"PEXPIRE", roomsKey, ttlMs});
            // The others read at once instead of at their next period.
            if (wrote) cmds.push_back({"PUBLISH", changedChannel, id});
        }
        return cmds.empty() || pipeline(c, cmds);
    }

    // Sends one command and waits for its reply. Null means the link failed; a refusal by Redis
    // comes back as a reply of type error.
    static Reply command(redisContext& c, std::initializer_list<std::string> args) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lens;
        for (auto& a : args) {
            argv.push_back(a.data());
            lens.push_back(a.size());
        }
        return Reply(
            static_cast<redisReply*>(redisCommandArgv(&c, int(argv.size()), argv.data(), lens.data())));
    }

    // One round trip fetches the ids and a second one the entries and rooms of all those nodes
    // together. The new view is built without the lock and swapped in at the end, so a failure
    // halfway leaves the old one whole.
    bool readOthers(redisContext& c) {
        Reply members = command(c, {"SMEMBERS", nodesKey});
        if (!members || members->type != REDIS_REPLY_ARRAY) return false;
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < members->elements; ++i)
            if (members->element[i]->type == REDIS_REPLY_STRING) {
                std::string other(members->element[i]->str, members->element[i]->len);
                if (other != id) ids.push_back(std::move(other));
            }
        for (auto& other : ids) {
            const std::string key = options.prefix + "node:" + other;
            if (redisAppendCommand(&c, "GET %b", key.data(), key.size()) != REDIS_OK) return false;
            const std::string rooms = options.prefix + "rooms:" + other;
            if (redisAppendCommand(&c, "HGETALL %b", rooms.data(), rooms.size()) != REDIS_OK) return false;
        }
        View next;
        std::vector<std::string> gone;
        for (auto& other : ids) {
            void* a = nullptr;
            void* b = nullptr;
            if (redisGetReply(&c, &a) != REDIS_OK || !a) return false;
            Reply node(static_cast<redisReply*>(a));
            // Both replies are taken before either is judged; skipping a node after its first
            // would make its rooms pass for the next node's entry.
            if (redisGetReply(&c, &b) != REDIS_OK || !b) return false;
            Reply rooms(static_cast<redisReply*>(b));
            if (node->type != REDIS_REPLY_STRING) {
                gone.push_back(other);  // expired: the node stopped answering
                continue;
            }
            NodeInfo info;
            std::istringstream in(std::string(node->str, node->len));
            std::string address;
            int room = 0;
            in >> address >> info.players >> info.maxPlayers >> room;
            auto parsed = parseNodeAddress(address);
            // The stream fails when a value is missing or not a number, so a partial entry is
            // never used.
            if (!in || !parsed) {
                eng::Log::warn("cluster", "node " + other + " registered a malformed entry; ignored");
                continue;
            }
            info.address = *parsed;
            info.hasRoom = room != 0;
            // Entered before its rooms are looked at: a node without readable rooms can still take
            // players.
            next.nodes[other] = info;
            if (rooms->type != REDIS_REPLY_ARRAY) continue;
            // HGETALL answers with a flat list of field, value, field, value, hence the step of
            // two.
            for (std::size_t i = 0; i + 1 < rooms->elements; i += 2) {
                const redisReply* f = rooms->element[i];
                const redisReply* v = rooms->element[i + 1];
                if (f->type != REDIS_REPLY_STRING || v->type != REDIS_REPLY_STRING) continue;
                const std::string field(f->str, f->len);
                const auto sep = field.find('\x1f');
                auto message =
                    eng::net::decode(std::span(reinterpret_cast<const std::uint8_t*>(v->str), v->len),
                                     eng::net::Direction::ToClient);
                auto* list = message ? std::get_if<eng::net::RoomList>(&*message) : nullptr;
                // publish stores each room as an encoded list of exactly one; anything else is
                // skipped and costs that room only.
                if (sep == std::string::npos || !list || list->rooms.size() != 1) continue;
                // If two nodes list the same name in a lobby, the one read last is kept.
                next.lobbies[field.substr(0, sep)][list->rooms[0].name] =
                    RemoteRoom{list->rooms[0], info.address};
            }
        }
        for (auto& other : gone) {
            // Waits until all pipelined replies are read, since `command` would otherwise take one
            // of them for its own.
            Reply r = command(c, {"SREM", nodesKey, other});
            if (!r) return false;
        }
        std::lock_guard lock(mutex);
        if (!(next == view)) {
            view = std::move(next);
            ++version;
        }
        return true;
    }

    // Gives up claims, rooms and registration at once, so the others need not wait for expiry. A
    // claim that has meanwhile passed to another node is left alone by the script.
    void leave(redisContext& c) {
        std::vector<std::vector<std::string>> cmds;
        for (auto& [field, bytes] : mine)
            cmds.push_back({"EVAL", kDropClaim, "1", claimKey(field), id});
        cmds.push_back({"DEL", nodeKey, roomsKey});
        cmds.push_back({"SREM", nodesKey, id});
        cmds.push_back({"PUBLISH", changedChannel, id});  // the others drop this node's rooms now
        if (pipeline(c, cmds)) eng::Log::info("cluster", "left the cluster (node " + id + ")");
    }
};

RedisDirectory::RedisDirectory(ClusterOptions options) : m_impl(std::make_unique<Impl>()) {
    auto& im = *m_impl;
    im.options = std::move(options);
    im.id = randomId();
    im.nodeKey = im.options.prefix + "node:" + im.id;
    im.roomsKey = im.options.prefix + "rooms:" + im.id;
    im.nodesKey = im.options.prefix + "nodes";
    // Never under 100 ms: an expiry of 0.05 s would come to 50 and is raised to 100.
    im.ttlMs = std::to_string(std::max<std::int64_t>(100, std::int64_t(im.options.expirySeconds * 1000)));
    im.changedChannel = im.options.prefix + "changed";
    // The threads start last because they read the id, keys and options without the lock; those
    // must be complete by now and stay unchanged.
    im.worker = std::thread([&im] { im.run(); });
    im.listener = std::thread([&im] { im.listen(); });
}

RedisDirectory::~RedisDirectory() {
    {
        std::lock_guard lock(m_impl->mutex);
        // Set under the mutex so that a thread between testing its condition and falling asleep
        // cannot miss the notify.
        m_impl->stopping = true;
    }
    m_impl->wake.notify_all();
    // The worker is joined first: its goodbye on the channel can end the listener's blocking read
    // before the timeout does.
    m_impl->worker.join();
    m_impl->listener.join();
}

void RedisDirectory::publish(const std::string& lobby, const eng::net::RoomSummary& room) {
    auto bytes = eng::net::encode(eng::net::RoomList{{room}});
    const std::string field = fieldOf(lobby, room.name);
    std::lock_guard lock(m_impl->mutex);
    auto& slot = m_impl->mine[field];
    // Publishing a room that has not changed costs no write and wakes no other node.
    if (slot == bytes) return;
    slot = std::move(bytes);
    m_impl->changed.insert(field);
    m_impl->wake.notify_all();
}

void RedisDirectory::withdraw(const std::string& lobby, const std::string& name) {
    const std::string field = fieldOf(lobby, name);
    std::lock_guard lock(m_impl->mutex);
    // A room this node never published is ignored. Otherwise the field stays in `changed` without
    // an entry in `mine`, which tells the worker to delete it.
    if (!m_impl->mine.erase(field)) return;
    m_impl->changed.insert(field);
    m_impl->wake.notify_all();
}

// False only when Redis answers that another node holds the name. A free name, one this node
// already holds, and a Redis that cannot be asked all give true. The caller waits for the answer.
bool RedisDirectory::claim(const std::string& lobby, const std::string& name) {
    auto& im = *m_impl;
    if (!im.up) return true;  // alone for now: the node's own list keeps names unique here
    std::lock_guard lock(im.claimMutex);
    if (!im.claimContext) im.claimContext = connectTo(im.options.redis, im.options.claimTimeoutSeconds);
    if (!im.claimContext) return true;
    // connectTo allows at least 0.5 s per command; a caller is waiting here, so the claim's own
    // limit is set instead.
    if (redisSetTimeout(im.claimContext.get(), toTimeval(im.options.claimTimeoutSeconds)) != REDIS_OK)
        return true;
    Reply r = Impl::command(*im.claimContext,
                            {"EVAL", kKeepClaim, "1", im.claimKey(fieldOf(lobby, name)), im.id, im.ttlMs});
    if (!r || r->type != REDIS_REPLY_INTEGER) {
        // After a timeout the answer may still arrive and would be taken for that of the next
        // claim, so the connection is dropped.
        im.claimContext.reset();
        return true;
    }
    return r->integer == 1;
}

// Only stores the figures; they go out with the next heartbeat and do not wake the worker.
void RedisDirectory::reportLoad(std::size_t players, std::size_t maxPlayers, bool hasRoom) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->players = players;
    m_impl->maxPlayers = maxPlayers;
    m_impl->hasRoom = hasRoom;
}

std::uint64_t RedisDirectory::version() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->version;
}

// Returns copies in order of name, since the worker may replace the view once the lock is
// released. This node's own rooms are not among them.
std::vector<RemoteRoom> RedisDirectory::rooms(const std::string& lobby) const {
    std::lock_guard lock(m_impl->mutex);
    std::vector<RemoteRoom> out;
    if (auto it = m_impl->view.lobbies.find(lobby); it != m_impl->view.lobbies.end())
        for (auto& [name, room] : it->second)
            out.push_back(room);
    return out;
}

// Answers from the last read, so a room opened elsewhere since then is not found yet.
std::optional<RemoteRoom> RedisDirectory::find(const std::string& lobby, const std::string& name) const {
    std::lock_guard lock(m_impl->mutex);
    auto it = m_impl->view.lobbies.find(lobby);
    if (it == m_impl->view.lobbies.end()) return std::nullopt;
    auto r = it->second.find(name);
    if (r == it->second.end()) return std::nullopt;
    return r->second;
}

// Compares how full the nodes are, not their head counts: 30 of 100 (0.3) wins over 10 of 20
// (0.5). This node is not considered, and the result is empty when no other node has room.
std::optional<NodeAddress> RedisDirectory::leastLoaded() const {
    std::lock_guard lock(m_impl->mutex);
    const NodeInfo* best = nullptr;
    auto share = [](const NodeInfo& n) {
        // A node that reports no capacity counts as full, which also avoids dividing by zero.
        return n.maxPlayers ? double(n.players) / double(n.maxPlayers) : 1.0;
    };
    for (auto& [id, node] : m_impl->view.nodes)
        if (node.hasRoom && (!best || share(node) < share(*best))) best = &node;
    if (!best) return std::nullopt;
    return best->address;
}

std::vector<NodeAddress> RedisDirectory::nodes() const {
    std::lock_guard lock(m_impl->mutex);
    // The worker empties the view when Redis goes away, so the list saved by an earlier call
    // stands in for it.
    if (!m_impl->up && !m_impl->lastNodes.empty()) return m_impl->lastNodes;
    std::vector<NodeAddress> out;
    for (auto& [id, node] : m_impl->view.nodes)
        if (node.address != m_impl->options.publicAddress) out.push_back(node.address);
    std::sort(out.begin(), out.end());
    // unique removes only neighbouring duplicates, hence the sort before it. This node's address
    // goes in front afterwards, so it stays first whatever the order.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    out.insert(out.begin(), m_impl->options.publicAddress);
    // Saved only while connected, or the list made from an emptied view would replace the useful
    // one.
    if (m_impl->up) m_impl->lastNodes = out;
    return out;
}

const std::string& RedisDirectory::nodeId() const {
    return m_impl->id;
}

bool RedisDirectory::connected() const {
    return m_impl->up;
}

}  // namespace server
