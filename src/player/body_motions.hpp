#pragma once

// The player body's procedural motions, one per move, each a pose or a cycle worked out from
// the body's measures and the animator's parameters (BodyAnimator and ac_FPParkourBodyAnimator
// name them). Running keeps the planted foot still on the ground: the cycle's pace is the
// ground speed over the stride, and the legs reach for where the feet were put down.

#include <memory>

#include "platform/anim/motion.hpp"
#include "player/body_rig.hpp"

class BodyMotion : public eng::Motion {
  public:
    explicit BodyMotion(const BodyMeasures& m) : m_m(m) {}

  protected:
    const BodyMeasures& measures() const { return m_m; }
    // Hip joint of a side (-1 left, +1 right) and the leg's bone.
    eng::Vec3 hipJoint(const eng::Pose& pose, int side) const;
    static HumanBone upperLeg(int side) { return side < 0 ? HumanBone::UpperLegL : HumanBone::UpperLegR; }
    static HumanBone upperArm(int side) { return side < 0 ? HumanBone::UpperArmL : HumanBone::UpperArmR; }
    static HumanBone foot(int side) { return side < 0 ? HumanBone::FootL : HumanBone::FootR; }
    static HumanBone hand(int side) { return side < 0 ? HumanBone::HandL : HumanBone::HandR; }
    // Foot put at `at` (body space, the ankle), flat but for `toePitch` (degrees, + toe down),
    // knee bending toward `kneeToward`.
    void plantFoot(eng::Pose& pose, int side, eng::Vec3 at, float toePitch = 0.f,
                   eng::Vec3 kneeToward = eng::axis::forward) const;
    // Arm swung forward by `swing` degrees (negative swings it back), out by `out`, elbow bent
    // by `elbow`.
    void swingArm(eng::Pose& pose, int side, float swing, float out, float elbow) const;
    void reachHand(eng::Pose& pose, int side, eng::Vec3 at, eng::Vec3 elbowToward) const;

  private:
    BodyMeasures m_m;
};

// The motions by move; each keeps the measures of the body it was made for.
struct BodyMotions {
    std::shared_ptr<eng::Motion> idle, locomotion, crouch, air, land, wallRun, wallRunArms, ledgeHang, climb,
        vault, wallHang, wallJump, doubleJump, dash, slide, death;
    static BodyMotions make(const BodyMeasures& m);
};

// The locomotion cycle's numbers at a ground speed (m/s), shared with the tests.
struct Stride {
    float halfStride;  // metres the foot travels either side of the middle of its contact
    float centre;      // where that middle is, metres ahead of the hip (behind when negative)
    float duty;        // share of a cycle a foot is on the ground
    float lift;        // metres the swinging foot rises
    float rate;        // cycles a second: in contact time the foot passes 2 x halfStride at the speed
};
Stride strideAt(float speed, float legReach, bool crouched);
