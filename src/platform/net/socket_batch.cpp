#include "platform/net/socket_batch.hpp"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

namespace eng::net {
namespace {

thread_local SocketBatch* t_active = nullptr;

std::size_t totalLength(const iovec* parts, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i)
        n += parts[i].iov_len;
    return n;
}

// One datagram's header in a batch: its address and its one part (the address length is
// reset too, which a read overwrites).
void aim(mmsghdr& header, sockaddr_in& address, iovec& part) {
    msghdr& h = header.msg_hdr;
    h = msghdr{};
    h.msg_name = &address;
    h.msg_namelen = sizeof(sockaddr_in);
    h.msg_iov = &part;
    h.msg_iovlen = 1;
}

// The transport's own send and read, for sockets no batch is open on: one call a datagram.
int sendOne(int socket, const sockaddr_in* address, const iovec* parts, std::size_t count) {
    msghdr m{};
    m.msg_name = const_cast<sockaddr_in*>(address);
    m.msg_namelen = address ? sizeof(sockaddr_in) : 0;
    m.msg_iov = const_cast<iovec*>(parts);
    m.msg_iovlen = count;
    const ssize_t sent = sendmsg(socket, &m, MSG_NOSIGNAL);
    if (sent < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    return int(sent);
}

int receiveOne(int socket, sockaddr_in* address, const iovec* parts, std::size_t count) {
    sockaddr_in from{};
    msghdr m{};
    m.msg_name = &from;
    m.msg_namelen = sizeof from;
    m.msg_iov = const_cast<iovec*>(parts);
    m.msg_iovlen = count;
    const ssize_t read = recvmsg(socket, &m, MSG_NOSIGNAL);
    if (read < 0) return errno == EWOULDBLOCK || errno == EAGAIN ? 0 : -1;
    if (m.msg_flags & MSG_TRUNC) return -1;
    if (address) *address = from;
    return int(read);
}

// Copies a datagram into `parts` in order; false when they cannot hold it all.
bool scatter(const std::uint8_t* bytes, std::size_t length, const iovec* parts, std::size_t count) {
    for (std::size_t i = 0; i < count && length; ++i) {
        const std::size_t n = std::min(length, parts[i].iov_len);
        std::memcpy(parts[i].iov_base, bytes, n);
        bytes += n;
        length -= n;
    }
    return length == 0;
}

}  // namespace

struct SocketBatch::Impl {
    int socket = -1;
    Counts counts;
    // Held sends: each datagram's bytes in its own slot of `sendBytes`.
    std::size_t held = 0;
    std::vector<std::uint8_t> sendBytes;
    std::array<sockaddr_in, kSends> sendTo{};
    std::array<iovec, kSends> sendParts{};
    std::array<mmsghdr, kSends> sendHeaders{};
    // Datagrams read and not yet taken: `nextRead` up to `readCount`.
    std::size_t nextRead = 0, readCount = 0;
    std::vector<std::uint8_t> readBytes;
    std::array<sockaddr_in, kReads> readFrom{};
    std::array<iovec, kReads> readParts{};
    std::array<mmsghdr, kReads> readHeaders{};
};

SocketBatch::SocketBatch(int socket) : m_impl(std::make_unique<Impl>()) {
    auto& im = *m_impl;
    im.socket = socket;
    im.sendBytes.resize(kSends * kMaxDatagram);
    im.readBytes.resize(kReads * kMaxDatagram);
    for (std::size_t i = 0; i < kReads; ++i)
        im.readParts[i] = iovec{im.readBytes.data() + i * kMaxDatagram, kMaxDatagram};
}

SocketBatch::~SocketBatch() {
    flush();
}

SocketBatch::Scope::Scope(SocketBatch& batch) : m_previous(t_active) {
    t_active = &batch;
}

SocketBatch::Scope::~Scope() {
    t_active->flush();
    t_active = m_previous;
}

SocketBatch* SocketBatch::active(int socket) {
    return t_active && t_active->m_impl->socket == socket ? t_active : nullptr;
}

bool SocketBatch::holdsReceived() const {
    return m_impl->nextRead < m_impl->readCount;
}

SocketBatch::Counts SocketBatch::counts() const {
    return m_impl->counts;
}

int SocketBatch::send(const void* address, const void* partsIn, std::size_t partCount) {
    auto& im = *m_impl;
    const auto* parts = static_cast<const iovec*>(partsIn);
    const auto* to = static_cast<const sockaddr_in*>(address);
    const std::size_t length = totalLength(parts, partCount);
    if (length > kMaxDatagram || !to) {  // not the transport's usual: sent as it comes, after what is held
        flush();
        ++im.counts.sendCalls;
        const int sent = sendOne(im.socket, to, parts, partCount);
        if (sent > 0) ++im.counts.datagramsSent;
        return sent;
    }
    if (im.held == kSends) flush();
    const std::size_t slot = im.held++;
    std::uint8_t* bytes = im.sendBytes.data() + slot * kMaxDatagram;
    std::size_t at = 0;
    for (std::size_t i = 0; i < partCount; ++i) {
        std::memcpy(bytes + at, parts[i].iov_base, parts[i].iov_len);
        at += parts[i].iov_len;
    }
    im.sendTo[slot] = *to;
    im.sendParts[slot] = iovec{bytes, length};
    return int(length);
}

void SocketBatch::flush() {
    auto& im = *m_impl;
    for (std::size_t i = 0; i < im.held; ++i) {
        aim(im.sendHeaders[i], im.sendTo[i], im.sendParts[i]);
    }
    std::size_t done = 0;
    while (done < im.held) {
        ++im.counts.sendCalls;
        const int sent =
            sendmmsg(im.socket, im.sendHeaders.data() + done, unsigned(im.held - done), MSG_NOSIGNAL);
        if (sent > 0) {
            im.counts.datagramsSent += unsigned(sent);
            done += unsigned(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        // The first left was refused (a full buffer, an unreachable address): it is lost, as
        // the network may lose any datagram, and the transport's reliability covers it.
        ++im.counts.sendsFailed;
        ++done;
    }
    im.held = 0;
}

int SocketBatch::receive(void* address, const void* parts, std::size_t partCount) {
    auto& im = *m_impl;
    for (;;) {
        if (im.nextRead == im.readCount) {
            for (std::size_t i = 0; i < kReads; ++i) {
                aim(im.readHeaders[i], im.readFrom[i], im.readParts[i]);
            }
            ++im.counts.readCalls;
            const int read =
                recvmmsg(im.socket, im.readHeaders.data(), unsigned(kReads), MSG_DONTWAIT, nullptr);
            im.nextRead = im.readCount = 0;
            if (read < 0) return errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR ? 0 : -1;
            if (read == 0) return 0;
            im.readCount = std::size_t(read);
            im.counts.datagramsRead += unsigned(read);
        }
        const std::size_t i = im.nextRead++;
        const mmsghdr& m = im.readHeaders[i];
        // Larger than the transport takes: dropped unread, as the transport would.
        if (m.msg_hdr.msg_flags & MSG_TRUNC) continue;
        if (!scatter(im.readBytes.data() + i * kMaxDatagram, m.msg_len, static_cast<const iovec*>(parts),
                     partCount))
            continue;
        if (address) *static_cast<sockaddr_in*>(address) = im.readFrom[i];
        return int(m.msg_len);
    }
}

}  // namespace eng::net

// The transport's socket functions, found by the dynamic linker before the transport's own:
// a socket with a batch open on this thread goes through it, any other is served as the
// transport would itself.
extern "C" int enet_socket_send(ENetSocket socket, const ENetAddress* address, const ENetBuffer* buffers,
                                size_t bufferCount) {
    static_assert(sizeof(ENetBuffer) == sizeof(iovec), "the transport's buffers are the system's iovecs");
    sockaddr_in to{};
    if (address) {
        to.sin_family = AF_INET;
        to.sin_port = htons(address->port);
        to.sin_addr.s_addr = address->host;
    }
    const auto* parts = reinterpret_cast<const iovec*>(buffers);
    if (auto* batch = eng::net::SocketBatch::active(socket))
        return batch->send(address ? &to : nullptr, parts, bufferCount);
    return eng::net::sendOne(socket, address ? &to : nullptr, parts, bufferCount);
}

extern "C" int enet_socket_receive(ENetSocket socket, ENetAddress* address, ENetBuffer* buffers,
                                   size_t bufferCount) {
    sockaddr_in from{};
    const auto* parts = reinterpret_cast<const iovec*>(buffers);
    int length = 0;
    if (auto* batch = eng::net::SocketBatch::active(socket))
        length = batch->receive(&from, parts, bufferCount);
    else
        length = eng::net::receiveOne(socket, &from, parts, bufferCount);
    if (length > 0 && address) {
        address->host = from.sin_addr.s_addr;
        address->port = ntohs(from.sin_port);
    }
    return length;
}
