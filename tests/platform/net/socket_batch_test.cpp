/*
 * Checks that a socket batch gathers many datagrams into few system calls without losing,
 * repeating or reordering them. The first two tests use plain loopback sockets: one sends through
 * a batch and reads normally, the other sends normally and reads through a batch. A batch is in
 * use while its Scope lives, and sends still held go out when the scope ends, so the results are
 * checked after it closes. The last test runs a real server host with four clients and uses the
 * batch's counters to see that its traffic went that way.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/host.hpp"
#include "platform/net/socket_batch.hpp"

namespace net = eng::net;

namespace {

// A UDP socket on loopback, closed with the test.
struct Socket {
    int fd = -1;
    sockaddr_in address{};
    Socket() {
        // Non-blocking, so that read() can poll with a limit instead of waiting forever.
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        // Asks for 4 MiB of receive buffer (the system may grant less), so that a burst can wait
        // in the kernel until it is read.
        const int size = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, which lets the system pick a free one; getsockname then writes
        // the chosen port back into address for others to send to.
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    }
    ~Socket() { close(fd); }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // The next datagram that arrives within a second, or nothing.
    std::optional<std::string> read(sockaddr_in* from = nullptr) const {
        char bytes[8192];
        for (int tries = 0; tries < 1000; ++tries) {
            socklen_t length = sizeof(sockaddr_in);
            const ssize_t n = recvfrom(fd, bytes, sizeof bytes, 0, reinterpret_cast<sockaddr*>(from),
                                       from ? &length : nullptr);
            // An empty datagram gives n = 0 and comes back as an empty string; nothing is returned
            // only after all the tries have failed.
            if (n >= 0) return std::string(bytes, std::size_t(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return std::nullopt;
    }
};

// Starts with its number, so no two are equal and a swap or repeat shows up. For i = 10 it is
// "10:" and then 370 % 300 = 70 times 'k'.
std::string datagram(int i) {
    // Sizes from a few bytes to a few hundred (small, so the receiving buffer holds them all).
    return std::to_string(i) + ":" + std::string(std::size_t(i * 37 % 300), char('a' + i % 26));
}

}  // namespace

TEST(SocketBatch, HeldSendsGoOutOnceEachInOrderAcrossSeveralCalls) {
    Socket from, to;
    net::SocketBatch batch(from.fd);
    const int count = int(net::SocketBatch::kSends) * 2 + 44;  // three system calls' worth
    std::vector<std::string> got;
    // Reads while the batch is sending. It stops at the full count or when one read finds nothing
    // for about a second, so a lost datagram fails the test instead of hanging it. Only this
    // thread touches got until the join.
    std::thread reader([&] {
        while (got.size() < std::size_t(count))
            if (auto d = to.read())
                got.push_back(*d);
            else
                break;
    });
    {
        net::SocketBatch::Scope scope(batch);
        ASSERT_EQ(net::SocketBatch::active(from.fd), &batch);
        EXPECT_EQ(net::SocketBatch::active(to.fd), nullptr) << "only the batch's own socket";
        for (int i = 0; i < count; ++i) {
            // The transport hands a datagram over in parts (header, then commands).
            const std::string d = datagram(i);
            // Splits off at most three bytes. Datagram 0 is just "0:", so its second part is
            // empty, which the batch has to accept too.
            const std::size_t head = std::min<std::size_t>(d.size(), 3);
            iovec parts[] = {{const_cast<char*>(d.data()), head},
                             {const_cast<char*>(d.data()) + head, d.size() - head}};
            ASSERT_EQ(batch.send(&to.address, parts, 2), int(d.size()));
        }
    }
    EXPECT_EQ(net::SocketBatch::active(from.fd), nullptr);
    // Joined after the scope has closed, because the last, partly filled group of sends leaves
    // only then.
    reader.join();
    ASSERT_EQ(got.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(got[std::size_t(i)], datagram(i)) << "datagram " << i;
    char extra;
    EXPECT_LT(recv(to.fd, &extra, 1, MSG_DONTWAIT), 0) << "a datagram came twice";
    const auto counts = batch.counts();
    EXPECT_EQ(counts.datagramsSent, std::uint64_t(count));
    // Two full groups and the remaining 44.
    EXPECT_EQ(counts.sendCalls, 3u);
    EXPECT_EQ(counts.sendsFailed, 0u);
}

TEST(SocketBatch, ReadsHandOutEveryDatagramOnceAndSkipWhatDoesNotFit) {
    Socket from, at;
    net::SocketBatch batch(at.fd);
    std::vector<std::string> sent;
    const int count = int(net::SocketBatch::kReads) * 2 + 10;
    for (int i = 0; i < count; ++i) {
        // Two the transport could not take: larger than its largest datagram, and larger than
        // the buffer it reads into. Both are dropped; the ones after them still come.
        std::string d = i == 5    ? std::string(net::SocketBatch::kMaxDatagram + 100, 'x')
                        : i == 70 ? std::string(3000, 'y')
                                  : datagram(i);
        sendto(from.fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&at.address),
               sizeof at.address);
        // The two that should be dropped are left out of the expected list.
        if (i != 5 && i != 70) sent.push_back(d);
    }
    // Lets the datagrams queue up before the first read, since the limit on read calls below
    // depends on finding many at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::string> got;
    {
        net::SocketBatch::Scope scope(batch);
        // Smaller than the 3000 bytes of datagram 70, which therefore cannot fit.
        char bytes[2048];
        for (;;) {
            iovec part{bytes, sizeof bytes};
            sockaddr_in sender{};
            const int n = batch.receive(&sender, &part, 1);
            ASSERT_GE(n, 0);
            // Zero means that nothing is waiting; a dropped datagram must not show up as a zero,
            // or the loop would end early.
            if (n == 0) break;
            EXPECT_EQ(sender.sin_port, from.address.sin_port);
            got.emplace_back(bytes, std::size_t(n));
            // After three datagrams the batch must still hold others it has already read, which
            // shows that it fetches ahead.
            if (got.size() == 3) {
                EXPECT_TRUE(batch.holdsReceived());
            }
        }
    }
    EXPECT_EQ(got, sent);
    EXPECT_FALSE(batch.holdsReceived());
    // The two dropped datagrams count as read, so this is the number sent, not the size of got.
    EXPECT_EQ(batch.counts().datagramsRead, std::uint64_t(count));
    // Full groups need three calls for this count; the fourth leaves room for one that finds the
    // socket empty.
    EXPECT_LE(batch.counts().readCalls, 4u) << "read many at a time";
}

// The transport's own sends reach the batch (the engine's socket functions stand in for its
// own); where they would not, a server would still work, one system call a datagram.
TEST(SocketBatch, AServerHostSendsThroughItsBatch) {
    auto server = net::Host::open(
        {.listen = true, .bindAddress = "127.0.0.1", .peerSlots = 8, .batchSocketCalls = true});
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<net::Host>> clients;
    std::vector<net::PeerHandle> toServer;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(net::Host::open({}));
        toServer.push_back(clients.back()->connect("127.0.0.1", server->port(), 0));
    }
    std::vector<net::PeerHandle> peers;
    std::vector<int> received(clients.size(), 0);
    net::HostEvent ev;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool sent = false;
    while (std::chrono::steady_clock::now() < deadline) {
        // Server and clients share this thread, so each pass has to serve both ends; a connection
        // could not complete with only one of them running.
        while (server->service(ev, 0))
            if (ev.type == net::HostEvent::Type::Connect) peers.push_back(ev.peer);
        // Waits until all four clients are connected, so that one peer list covers them, and sends
        // only once.
        if (peers.size() == clients.size() && !sent) {
            const std::vector<std::uint8_t> bytes(200, 7);
            for (int m = 0; m < 30; ++m)
                EXPECT_EQ(server->send(peers, net::kReliableChannel, bytes, true), 0u);
            // Pushes the queued messages out now instead of leaving them for the next round of
            // service.
            server->flush();
            sent = true;
        }
        for (std::size_t c = 0; c < clients.size(); ++c)
            while (clients[c]->service(ev, 0))
                received[c] += ev.type == net::HostEvent::Type::Receive;
        // Ends as soon as each client has its 30 messages. If some never come, the deadline ends
        // the loop and the checks below name the client.
        if (sent && std::count(received.begin(), received.end(), 30) == int(clients.size())) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::size_t c = 0; c < clients.size(); ++c)
        EXPECT_EQ(received[c], 30) << "client " << c;
    const auto counts = server->socketBatchCounts();
    EXPECT_GT(counts.datagramsSent, 0u) << "the transport's sends did not reach the batch";
    // Fewer calls than datagrams means that at least one call carried several.
    EXPECT_LT(counts.sendCalls, counts.datagramsSent);
    EXPECT_GT(counts.datagramsRead, 0u);
}
