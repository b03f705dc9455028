#pragma once

// The client's link to the service: one transport host, one peer, the connect deadline (a
// short silent probe when the embedded service may have to be started), the keep-alive, the
// session's keys (agreed in the greeting, for sealing passwords), and messages encoded on the
// way out and decoded and checked on the way in.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/host.hpp"
#include "platform/net/inbox.hpp"
#include "platform/net/link_conditions.hpp"
#include "platform/net/protocol.hpp"
#include "platform/net/session_keys.hpp"

namespace eng::net {

class Connection {
  public:
    // What a poll found, in order.
    class Events {
      public:
        virtual ~Events() = default;
        // The transport is up: time for the greeting.
        virtual void opened() = 0;
        virtual void received(Message message) = 0;
        virtual void closed(DisconnectCause cause) = 0;
        // Nothing answered a probe in time (a probe ends with this, never with closed()).
        virtual void probeUnanswered() = 0;
    };

    struct Stats {
        std::uint64_t sentBytes = 0, receivedBytes = 0, sentMessages = 0, receivedMessages = 0, rejected = 0;
    };

    Connection();
    ~Connection();  // says goodbye, so the server frees the seat at once instead of timing out
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Starts connecting to the service; false (with a log line) when that cannot start.
    bool open(const std::string& address, std::uint16_t port, double timeoutSeconds, bool probe);
    // True when a goodbye is under way (closed(ClientRequest) follows from a later poll);
    // false when the connection ended at once (it had not come up yet).
    bool close();
    // Ends the connection at once, with no event to follow.
    void drop();

    bool up() const { return m_up; }
    bool active() const { return bool(m_peer); }
    const std::string& address() const { return m_address; }
    std::uint16_t port() const { return m_port; }

    bool send(const Message& message, bool reliable = true);
    // This connection's half of the key exchange, for the greeting.
    const Bytes& publicKey() const { return m_keys.publicKey(); }
    // The text sealed for the service (empty stays empty); null before the service's key
    // arrived, or when it sent none that works.
    std::optional<Bytes> seal(std::string_view text) const;
    // Services the transport and reports what happened; keeps an idle connection alive.
    void poll(Events& events);
    // Sends what is queued.
    void flush();
    const Stats& stats() const { return m_stats; }
    // What the transport itself counted, its own headers included (not UDP's and IP's).
    Host::Traffic wireTraffic() const { return m_host ? m_host->traffic() : Host::Traffic{}; }
    // Test conditions (latency, jitter, loss) on both directions from the next open(); off by
    // default.
    void setConditions(const LinkConditions& conditions);
    const LinkConditions& conditions() const { return m_conditions; }
    // Seconds the service may stay silent before the connection is taken as lost (from the
    // next open()): between half of it and all of it, as the transport tells.
    void setSilenceLimit(double seconds);

  private:
    void receive(std::span<const std::uint8_t> bytes, Events& events);
    void sendDue(double now);
    void receiveDue(double now, Events& events);
    void lost(const HostEvent& ev, Events& events);

    std::unique_ptr<Host> m_host;
    PeerHandle m_peer;
    KeyPair m_keys;
    std::optional<SessionKeys> m_session;
    std::string m_address;
    std::uint16_t m_port = 0;
    double m_deadline = 0, m_lastSend = 0;
    bool m_up = false, m_connecting = false, m_probing = false, m_closeRequested = false;
    Stats m_stats;
    std::uint32_t m_silenceLimitMs = 10000;
    LinkConditions m_conditions;
    DelayLine m_outgoing, m_incoming;  // used only while the conditions are active
};

}  // namespace eng::net
