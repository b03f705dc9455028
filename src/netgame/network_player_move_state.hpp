#pragma once

// The move state on the wire, after the motor's pose in the player's stream, in 8 bytes (10
// with a wall run's angle and a hang's ledge height, which go only while those moves run):
// the activity flags, the body's yaw, the spine's twist and bend, and the velocity at a
// quarter of a metre a second. It is sent only when it changed enough to show, twice more
// after an activity starts or stops (a lost pose must not cost a remote wall run its
// animation), and at least every kRefreshEvery sends; a stream without one leaves the copy's
// body with the last it got.

#include "platform/net/view_stream.hpp"
#include "player/remote_move_state.hpp"

void writeMoveState(eng::net::ViewStream& out, const RemoteMoveState& s);
// False (logged) for a broken one. Fields the stream did not carry keep their value in `s`.
bool readMoveState(eng::net::ViewStream& in, RemoteMoveState& s);

class MoveStateSender {
  public:
    static constexpr int kRepeats = 2;
    static constexpr int kRefreshEvery = 10;  // half a second at 20 sends a second
    // Whether this send carries `now`; remembers it as sent when it does.
    bool due(const RemoteMoveState& now);
    const RemoteMoveState& sent() const { return m_sent; }

  private:
    bool m_sentAny = false;
    RemoteMoveState m_sent;
    int m_sinceSent = 0;
    int m_repeatsLeft = 0;
};
