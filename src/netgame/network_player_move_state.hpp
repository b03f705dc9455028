#pragma once

// The move state on the wire, after the motor's pose in the player's stream, in 8 bytes (10
// with a wall run's angle and a hang's ledge height, which go only while those moves run):
// the activity flags, the body's yaw, the spine's twist and bend, and the velocity at a
// quarter of a metre a second. An activity that starts or stops goes at once and twice more
// (a lost pose must not cost a remote wall run its animation); a gradual change a body would
// show (speeding up, turning) with every other send at most; and the state at least every
// kRefreshEvery sends. A stream without one leaves the copy's body with the last it got.

#include "platform/net/view_stream.hpp"
#include "player/remote_move_state.hpp"

void writeMoveState(eng::net::ViewStream& out, const RemoteMoveState& s);
// False (logged) for a broken one. Fields the stream did not carry keep their value in `s`.
bool readMoveState(eng::net::ViewStream& in, RemoteMoveState& s);

class MoveStateSender {
  public:
    static constexpr int kRepeats = 2;
    static constexpr int kRefreshEvery = 10;  // half a second at 20 sends a second
    static constexpr int kChangesEvery = 2;   // a gradual change goes with every other send
    // Whether this send carries `now`; remembers it as sent when it does.
    bool due(const RemoteMoveState& now);
    const RemoteMoveState& sent() const { return m_sent; }

  private:
    bool m_sentAny = false;
    RemoteMoveState m_sent;
    int m_sinceSent = 0;
    int m_repeatsLeft = 0;
};
