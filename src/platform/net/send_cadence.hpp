#pragma once

// When a client next sends its streams: on a fixed cadence, so a late frame does not push the
// sends after it later (the rate holds whatever the frame rate), and moved when the server asks
// (its Pace message) so that a room's poses reach it together and go on in one datagram.

namespace eng::net {

class SendCadence {
  public:
    // Whether a send is due at `now` with `interval` seconds between sends; when it is, the
    // next one is counted from it. A client that fell a whole interval behind (a stall, a
    // long load) sends once and starts afresh rather than catching up in a burst.
    bool due(double now, double interval) {
        if (now < m_next - 1e-9) return false;
        m_next = now - m_next < interval ? m_next + interval : now + interval;
        return true;
    }
    void startAt(double first) { m_next = first; }
    // Moves the next send `seconds` later (earlier when negative).
    void shift(double seconds) { m_next += seconds; }
    double next() const { return m_next; }

  private:
    double m_next = 0;
};

}  // namespace eng::net
