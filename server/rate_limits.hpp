#pragma once

// The two kinds of limit the service keeps per peer (and per address): a token bucket for
// steady rates with bursts, and a window of recent event times for "at most N in T seconds".

#include <algorithm>
#include <cstddef>
#include <deque>

namespace server {

struct TokenBucket {
    double tokens = 0, rate = 0, burst = 0, last = 0;
    // Takes one token if there is one.
    bool take(double now) {
        tokens = std::min(burst, tokens + (now - last) * rate);
        last = now;
        if (tokens < 1) return false;
        tokens -= 1;
        return true;
    }
};

class EventWindow {
  public:
    explicit EventWindow(double seconds = 10.0) : m_seconds(seconds) {}
    // How many events happened in the last window, as of `now`.
    std::size_t count(double now) {
        while (!m_times.empty() && now - m_times.front() > m_seconds)
            m_times.pop_front();
        return m_times.size();
    }
    void add(double now) { m_times.push_back(now); }
    bool empty() const { return m_times.empty(); }

  private:
    double m_seconds;
    std::deque<double> m_times;
};

}  // namespace server
