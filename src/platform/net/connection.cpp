/*
 * Runs one client link to a server over a Host: it opens a peer, waits for it to come up or for a
 * deadline, encodes and sends messages, decodes what arrives and reports through Events.
 * Connection results and incoming messages surface only inside poll(), so the owner has to keep
 * calling it after open(). m_connecting marks the wait, m_up an established link, and an empty
 * m_peer no link at all. While test conditions are active, bytes in both directions pass through
 * delay lines instead of going straight through.
 */
#include "platform/net/connection.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/log.hpp"

namespace eng::net {
namespace {

// A steady clock, so changing the system time cannot move a connect deadline or the keep-alive.
double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

constexpr double kKeepAliveSeconds = 20.0;

}  // namespace

Connection::Connection() = default;

Connection::~Connection() {
    if (m_host && m_peer && m_up) m_host->disconnectNow(m_peer, 0);
}

bool Connection::open(const std::string& address, std::uint16_t port, double timeoutSeconds, bool probe) {
    // The host is made once and reused by later connects, which is why poll() can still meet
    // events of an earlier peer.
    if (!m_host) {
        std::string error;
        m_host = Host::open({.maxMessageBytes = Limits::kMaxServerMessage}, &error);
        if (!m_host) {
            Log::error("net", "connect: " + error);
            return false;
        }
    }
    std::string error;
    m_peer = m_host->connect(address, port, kProtocolVersion, &error);
    if (!m_peer) {
        Log::warn("net", "connect: " + error);
        return false;
    }
    // Fresh lines, so nothing held back for the previous connection reaches this one.
    m_outgoing = DelayLine(m_conditions);
    m_incoming = DelayLine(m_conditions);
    if (m_conditions.active())
        Log::info("net", "test network conditions: " + std::to_string(m_conditions.latencyMs) +
                             " ms latency, " + std::to_string(m_conditions.jitterMs) + " ms jitter, " +
                             std::to_string(m_conditions.loss * 100) + " % loss");
    m_keys = KeyPair();  // new for each connection
    // Until the new Welcome arrives, seal() refuses any non-empty text.
    m_session.reset();
    const auto waitMs = std::uint32_t(timeoutSeconds * 1000);
    m_host->setTimeout(m_peer, waitMs, waitMs);
    m_address = address;
    m_port = port;
    m_deadline = nowSeconds() + timeoutSeconds;
    m_up = false;
    m_connecting = true;
    m_probing = probe;
    m_closeRequested = false;
    return true;
}

// True means the link was up and closed() follows from a later poll(). False means the peer, if
// any, was dropped at once and no event will come, so the caller has to report the end itself.
bool Connection::close() {
    m_closeRequested = true;
    m_connecting = false;
    if (m_up) {
        sendDue(std::numeric_limits<double>::infinity());  // what was said goes before the goodbye
        m_host->disconnect(m_peer, 0);
        return true;
    }
    if (m_peer) m_host->reset(m_peer);
    m_peer = {};
    return false;
}

// Unlike close(), this discards the messages still held in the delay lines and raises no event.
void Connection::drop() {
    if (m_peer) {
        if (m_up)
            m_host->disconnectNow(m_peer, 0);
        else
            m_host->reset(m_peer);
    }
    m_peer = {};
    m_up = false;
    m_connecting = false;
    m_outgoing.clear();
    m_incoming.clear();
}

bool Connection::send(const Message& message, bool reliable) {
    if (!m_peer || !m_up) return false;
    auto bytes = encode(message);
    if (bytes.size() > Limits::kMaxClientMessage) {
        Log::warn("net", std::string(messageName(message)) + " too large to send (" +
                             std::to_string(bytes.size()) + " bytes)");
        return false;
    }
    const double now = nowSeconds();
    m_lastSend = now;
    // Here the traffic counters wait until sendDue() really hands the bytes to the host, so a
    // message dropped by the simulated loss is not counted as sent.
    if (m_conditions.active()) {
        // A lost message counts as sent: the client cannot tell.
        m_outgoing.push(now, bytes, reliable);
        sendDue(now);
        return true;
    }
    if (!m_host->send(m_peer, reliable ? kReliableChannel : kStreamChannel, bytes, reliable)) return false;
    m_stats.sentBytes += bytes.size();
    ++m_stats.sentMessages;
    return true;
}

void Connection::sendDue(double now) {
    auto hand = [&](const Bytes& bytes, bool reliable) {
        if (!m_peer || !m_up) return;
        if (!m_host->send(m_peer, reliable ? kReliableChannel : kStreamChannel, bytes, reliable)) return;
        m_stats.sentBytes += bytes.size();
        ++m_stats.sentMessages;
    };
    // Infinity means "everything, whatever its due time"; close() relies on it to empty the line
    // before the goodbye.
    if (std::isinf(now))
        m_outgoing.releaseAll(hand);
    else
        m_outgoing.release(now, hand);
}

void Connection::receiveDue(double now, Events& events) {
    auto hand = [&](const Bytes& bytes, bool) { receive(bytes, events); };
    if (std::isinf(now))
        m_incoming.releaseAll(hand);
    else
        m_incoming.release(now, hand);
}

void Connection::poll(Events& events) {
    if (!m_host) return;
    HostEvent ev;
    while (m_host && m_host->service(ev, 0)) {
        if (ev.peer != m_peer) continue;  // an earlier connection's last words
        switch (ev.type) {
            case HostEvent::Type::Connect:
                m_up = true;
                m_connecting = false;
                m_probing = false;
                // The connect wait gives way to the silence limit: a limit of 10 s is passed as
                // 5000 and 10000 ms.
                m_host->setTimeout(m_peer, m_silenceLimitMs / 2, m_silenceLimitMs);
                events.opened();
                break;
            case HostEvent::Type::Receive:
                m_stats.receivedBytes += ev.bytes().size();
                if (m_conditions.active())
                    m_incoming.push(nowSeconds(), ev.bytes(), ev.channel != kStreamChannel);
                else
                    receive(ev.bytes(), events);
                break;
            case HostEvent::Type::Disconnect:
                receiveDue(std::numeric_limits<double>::infinity(), events);  // it all came before the end
                lost(ev, events);
                break;
            case HostEvent::Type::None:
                break;
        }
    }
    const double now = nowSeconds();
    if (m_conditions.active()) {
        receiveDue(now, events);
        sendDue(now);
    }
    // Also reached when a probe is turned down early: lost() sets the deadline to 0 and leaves
    // m_connecting on, so the same poll ends here.
    if (m_connecting && !m_up && now >= m_deadline) {
        // Nothing answered in time.
        if (m_peer) m_host->reset(m_peer);
        m_peer = {};
        m_connecting = false;
        // The flag is cleared before the callback runs, so a callback that calls open() again
        // keeps the value open() sets.
        if (std::exchange(m_probing, false)) {
            events.probeUnanswered();
        } else {
            Log::warn("net", "no answer from " + m_address + ":" + std::to_string(m_port));
            events.closed(DisconnectCause::ConnectFailed);
        }
    }
    // Counted from the last send, not the last receive: a client that only listens still pings.
    // send() renews m_lastSend, so pings stay at least 20 s apart.
    if (m_up && now - m_lastSend > kKeepAliveSeconds) send(Ping{});
}

void Connection::setConditions(const LinkConditions& conditions) {
    m_conditions = conditions.checked();
}

// A message that fails to decode is counted and dropped, and the link stays up. For a Welcome the
// session keys are derived before the event goes out, so its handler can already call seal().
void Connection::receive(std::span<const std::uint8_t> bytes, Events& events) {
    ++m_stats.receivedMessages;
    std::string why;
    auto message = decode(bytes, Direction::ToClient, &why);
    if (!message) {
        ++m_stats.rejected;
        Log::warn("net", "ignored a malformed message from the server: " + why);
        return;
    }
    if (auto* w = std::get_if<Welcome>(&*message)) {
        m_session = SessionKeys::forClient(m_keys, w->publicKey);
        if (!m_session)
            Log::warn("net", "the service sent no usable key: rooms with a password are out of reach");
    }
    events.received(std::move(*message));
}

// Empty text gives empty bytes even without a session. No result means there is no key, and the
// text must not be sent.
std::optional<Bytes> Connection::seal(std::string_view text) const {
    if (text.empty()) return Bytes{};
    if (!m_session) return std::nullopt;
    return m_session->seal(text);
}

// Picks the cause in order of precedence: the client's own close wins over any code, then a link
// that never came up, then the server's code. Code 0 on an established link is taken as silence,
// hence Timeout.
void Connection::lost(const HostEvent& ev, Events& events) {
    const bool wasUp = m_up;
    m_peer = {};
    m_up = false;
    if (!wasUp && m_probing) {
        m_deadline = 0;  // taken as an unanswered probe at the end of this poll
        return;
    }
    m_connecting = false;
    DisconnectCause cause;
    if (m_closeRequested)
        cause = DisconnectCause::ClientRequest;
    else if (!wasUp)
        cause = DisconnectCause::ConnectFailed;
    else if (ev.data == std::uint32_t(ErrorCode::ShuttingDown))
        cause = DisconnectCause::ServerClosed;
    else if (ev.data != 0)
        cause = DisconnectCause::Refused;
    else
        cause = DisconnectCause::Timeout;
    if (ev.data != 0 && !m_closeRequested)
        Log::warn("net", "the server closed the connection: " + std::string(errorName(ErrorCode(ev.data))));
    events.closed(cause);
}

// Clamped to 0.2 to 600 s, so 0 becomes 200 ms. The value is applied when a peer connects; a link
// already up keeps its old limit.
void Connection::setSilenceLimit(double seconds) {
    m_silenceLimitMs = std::uint32_t(std::clamp(seconds, 0.2, 600.0) * 1000);
}

void Connection::flush() {
    // Delayed messages that are due go to the host first, so this flush carries them too.
    if (m_conditions.active()) sendDue(nowSeconds());
    if (m_host) m_host->flush();
}

}  // namespace eng::net
