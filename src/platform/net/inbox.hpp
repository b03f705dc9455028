#pragma once

// What waits for the client's next delivery: the service's messages (or the offline room's
// answers standing in for them) and the end of the connection, in the order they happened.

#include <deque>

#include "platform/net/protocol.hpp"
#include "platform/net/room_types.hpp"

namespace eng::net {

struct Incoming {
    enum class Kind { Message, Disconnected } kind = Kind::Message;
    Message message;
    DisconnectCause cause = DisconnectCause::None;
};

class Inbox {
  public:
    void push(Message message) { m_items.push_back(Incoming{Incoming::Kind::Message, std::move(message)}); }
    void pushDisconnect(DisconnectCause cause) {
        m_items.push_back(Incoming{Incoming::Kind::Disconnected, Ping{}, cause});
    }
    bool empty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }
    Incoming pop() {
        Incoming item = std::move(m_items.front());
        m_items.pop_front();
        return item;
    }
    void clear() { m_items.clear(); }

  private:
    std::deque<Incoming> m_items;
};

}  // namespace eng::net
