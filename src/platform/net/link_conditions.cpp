/*
 * Simulates a slow, lossy link on the caller's clock. push() draws loss and delay from one seeded
 * generator and files a copy under its due time; release() and releaseAll() empty the map from its
 * front through hand(), which makes the final drop decision. No timer runs here, so messages wait
 * until a release call.
 */
#include "platform/net/link_conditions.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.hpp"

namespace eng::net {
namespace {

// Infinity becomes 0, not the nearer bound. Comparing with the original value also logs NaN, which
// equals nothing.
double within(double value, double low, double high, const char* what) {
    const double v = std::isfinite(value) ? value : 0.0;
    const double c = std::clamp(v, low, high);
    if (c != value)
        Log::warn("net", std::string("network conditions: ") + what + " " + std::to_string(value) +
                             " out of range; using " + std::to_string(c));
    return c;
}

}  // namespace

LinkConditions LinkConditions::checked() const {
    LinkConditions c = *this;
    c.latencyMs = within(latencyMs, 0, 10000, "latency (ms)");
    c.jitterMs = within(jitterMs, 0, 10000, "jitter (ms)");
    c.loss = within(loss, 0, 1, "loss");
    return c;
}

DelayLine::DelayLine(const LinkConditions& conditions)
    : m_conditions(conditions.checked()), m_rng(conditions.seed) {}

bool DelayLine::push(double now, std::span<const std::uint8_t> bytes, bool reliable) {
    if (!reliable && m_conditions.loss > 0 &&
        std::uniform_real_distribution<double>(0, 1)(m_rng) < m_conditions.loss) {
        ++m_lost;
        return false;
    }
    double delayMs = m_conditions.latencyMs;
    if (m_conditions.jitterMs > 0)
        delayMs +=
            std::uniform_real_distribution<double>(-m_conditions.jitterMs, m_conditions.jitterMs)(m_rng);
    // Jitter above the latency can make the delay negative: 20 ms with a draw of -50 is due at
    // once, not in the past.
    double due = now + std::max(0.0, delayMs) / 1000.0;
    if (reliable) {
        // If the last is due at 1.30 and this one draws 1.25, it becomes 1.30; equal keys keep
        // insertion order.
        due = std::max(due, m_lastReliableDue);  // a reliable message never overtakes another
        m_lastReliableDue = due;
    }
    m_items.emplace(due, Item{Bytes(bytes.begin(), bytes.end()), reliable, m_nextSequence++});
    return true;
}

void DelayLine::hand(const Item& item, const std::function<void(const Bytes&, bool)>& deliver) {
    if (!item.reliable) {
        if (m_handedUnreliable && item.sequence < m_lastUnreliableHanded) {
            ++m_lost;  // overtaken by a later one: the sequenced channel drops it
            return;
        }
        m_handedUnreliable = true;
        m_lastUnreliableHanded = item.sequence;
    }
    deliver(item.bytes, item.reliable);
}

void DelayLine::release(double now, const std::function<void(const Bytes&, bool)>& deliver) {
    while (!m_items.empty() && m_items.begin()->first <= now) {
        // Extracting first keeps the item alive even if deliver pushes to or clears this line.
        auto node = m_items.extract(m_items.begin());
        hand(node.mapped(), deliver);
    }
}

void DelayLine::releaseAll(const std::function<void(const Bytes&, bool)>& deliver) {
    while (!m_items.empty()) {
        auto node = m_items.extract(m_items.begin());
        hand(node.mapped(), deliver);
    }
}

void DelayLine::clear() {
    m_items.clear();
    // Otherwise a clock restarted lower would hold new reliable messages until the old due time.
    m_lastReliableDue = 0;
    m_handedUnreliable = false;
}

}  // namespace eng::net
