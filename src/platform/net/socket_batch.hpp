#pragma once

// Many datagrams a system call on one host's socket. A busy server sends and reads tens of
// thousands of small datagrams a second, and the system's cost of each call is much of what
// it spends: while a batch's scope is open on a thread, what the transport sends on that
// socket is held and goes out together (sendmmsg) when the scope closes or the batch fills,
// and reads fetch what arrived many at a time (recvmmsg), handing it to the transport one by
// one. The transport calls its socket functions through the dynamic linker, which finds the
// engine's before its own; where it would not (a static transport), it sends and reads by
// itself as before, just one call a datagram.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace eng::net {

class SocketBatch {
  public:
    explicit SocketBatch(int socket);
    ~SocketBatch();
    SocketBatch(const SocketBatch&) = delete;
    SocketBatch& operator=(const SocketBatch&) = delete;

    // Datagrams held at most before they are sent, and fetched at most by one read.
    static constexpr std::size_t kSends = 128, kReads = 64;
    // The largest datagram the transport sends or reads (its protocol's largest MTU).
    static constexpr std::size_t kMaxDatagram = 4096;

    // The transport's sends and reads on this batch's socket go through it while a scope lives
    // on this thread; the held sends go out when it closes.
    class Scope {
      public:
        explicit Scope(SocketBatch& batch);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        SocketBatch* m_previous;
    };

    // Datagrams read from the system and not yet taken by the transport.
    bool holdsReceived() const;

    struct Counts {
        std::uint64_t datagramsSent = 0, sendCalls = 0, datagramsRead = 0, readCalls = 0;
        std::uint64_t sendsFailed = 0;  // refused by the system (a full buffer): lost, as on a network
    };
    Counts counts() const;

    // For the transport's socket functions: the batch open on this thread for `socket`, if any.
    static SocketBatch* active(int socket);
    // Holds a datagram of `parts` (each an address and a length, the system's iovec) for
    // `address` (a sockaddr_in, or null for the connected peer). Returns its length.
    int send(const void* address, const void* parts, std::size_t partCount);
    // The next datagram read: its length (0 when none arrived, -1 on a socket error), its
    // sender in `address` (a sockaddr_in, may be null).
    int receive(void* address, const void* parts, std::size_t partCount);
    // Sends what is held.
    void flush();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace eng::net
