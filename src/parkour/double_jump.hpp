#pragma once

#include "parkour/parkour_parts.hpp"
#include "platform/scene/fields.hpp"

// Scene tuning of the double jump (fields of ac_FPParkour).
struct DoubleJumpTuning {
    float DoubleJumpForwardForce = 0.15f;  // push in the input direction
    float DoubleJumpForce = 0.4f;          // upward throttle: 0.4 rises about 3.1 m
    int DoubleJumpCount = 1;               // per airtime

    void tuningFields(eng::Fields& f);
};

// One more jump in the air (started by the touch controller's input). Landing, the end of a
// wall jump and the end of a wall run give the count back; touching a wall in the air
// disarms it until one of those.
class DoubleJumpMove {
  public:
    DoubleJumpMove(ParkourParts& parts, const DoubleJumpTuning& tuning) : m_parts(parts), m_tuning(tuning) {}

    void reset();  // at creation: the full count
    // The move's own rule; the controller adds that no wall move or ledge grab is under way.
    bool canStart() const;
    void onStart();
    void onStop();
    void rearm();   // armed again with the full count
    void disarm();  // a wall was touched in the air

    bool m_DoubleJumpAble = false;
    int m_currentDoubleJump = 1;
    bool m_MotorDoubleJumpDone = true;

  private:
    ParkourParts& m_parts;
    const DoubleJumpTuning& m_tuning;
};
