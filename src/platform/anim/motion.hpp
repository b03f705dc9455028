#pragma once

#include "platform/anim/parameters.hpp"
#include "platform/anim/pose.hpp"

namespace eng {

// Where a state is in its motion.
struct MotionTime {
    float seconds = 0;     // since the state was entered
    float cycles = 0;      // looping motions: cycles played since entering (rate integrated)
    float normalized = 0;  // one-shot motions: seconds / duration; looping ones: cycles
};

// A pose, or a cycle of poses, worked out in code from the parameters and the time: the
// procedural counterpart of an animation clip. Motions are shared between the states and
// controllers that use them, so they keep no state of their own.
class Motion {
  public:
    virtual ~Motion() = default;
    // Cycles a second at these parameters; a looping motion's pace can follow a parameter
    // (a walk's steps follow the speed). 0 for a motion measured in seconds.
    virtual float rate(const AnimationParameters&) const { return 0.f; }
    // Seconds of a one-shot motion: its normalized time reaches 1 then.
    virtual float duration() const { return 1.f; }
    // Writes the pose at `time` into `out` (sized to the skeleton, at rest when called).
    virtual void sample(const AnimationParameters& params, const MotionTime& time, Pose& out) const = 0;
};

}  // namespace eng
