#pragma once

// A poor connection on demand, for trying the game as such a player would see it: every message
// the client sends or receives waits the latency plus or minus up to the jitter (in each
// direction), and a share of the unreliable ones (the pose stream) is lost. Unreliable messages
// overtaken by a later one are dropped, as the transport's sequenced channel does; reliable
// ones keep their order. Off unless asked for: assets/net/service.json "conditions", the
// environment (PARKOUR_NET_LATENCY_MS, PARKOUR_NET_JITTER_MS, PARKOUR_NET_LOSS,
// PARKOUR_NET_SEED) or the game's --net-latency-ms / --net-jitter-ms / --net-loss.

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <span>

#include "platform/net/value.hpp"

namespace eng::net {

struct LinkConditions {
    double latencyMs = 0, jitterMs = 0;
    double loss = 0;  // 0..1, of the unreliable messages
    std::uint32_t seed = 1;

    bool active() const { return latencyMs > 0 || jitterMs > 0 || loss > 0; }
    // Latency and jitter within 0..10,000 ms, loss within 0..1; anything else logged and clamped
    // (not a number: 0).
    LinkConditions checked() const;
};

// The messages of one direction, held until they are due.
class DelayLine {
  public:
    explicit DelayLine(const LinkConditions& conditions = {});

    // Takes a message at `now` (seconds); false when it is lost on the way.
    bool push(double now, std::span<const std::uint8_t> bytes, bool reliable);
    // Hands over every message due at `now`, in the order they arrive.
    void release(double now, const std::function<void(const Bytes&, bool reliable)>& deliver);
    // Hands over everything still on the way, in order, at once.
    void releaseAll(const std::function<void(const Bytes&, bool reliable)>& deliver);
    void clear();
    bool empty() const { return m_items.empty(); }
    std::uint64_t lost() const { return m_lost; }

  private:
    struct Item {
        Bytes bytes;
        bool reliable;
        std::uint64_t sequence;
    };
    void hand(const Item& item, const std::function<void(const Bytes&, bool)>& deliver);

    LinkConditions m_conditions;
    std::mt19937 m_rng;
    std::multimap<double, Item> m_items;  // by due time; equal times keep their order
    double m_lastReliableDue = 0;
    std::uint64_t m_nextSequence = 0, m_lastUnreliableHanded = 0, m_lost = 0;
    bool m_handedUnreliable = false;
};

}  // namespace eng::net
