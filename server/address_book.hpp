#pragma once

// What the service remembers of each remote address, so one machine cannot take what is
// meant for many: how many of its connections hold a seat, how many it opened lately, and
// how many wrong room passwords it sent lately.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "server/rate_limits.hpp"

namespace server {

// A remote address as the transport names it (the service only compares them).
using AddressId = std::uint64_t;

class AddressBook {
  public:
    struct Entry {
        std::size_t peers = 0;
        EventWindow connects{10.0};
        EventWindow passwordFailures{10.0};
    };

    Entry& operator[](AddressId address) { return m_entries[address]; }
    // Drops what is no longer worth keeping: addresses with no seat and nothing recent.
    void forgetIdle(double now) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            Entry& e = it->second;
            if (e.peers == 0 && e.connects.count(now) == 0 && e.passwordFailures.count(now) == 0)
                it = m_entries.erase(it);
            else
                ++it;
        }
    }
    std::size_t size() const { return m_entries.size(); }

  private:
    std::unordered_map<AddressId, Entry> m_entries;
};

}  // namespace server
