#include "player/body_motions.hpp"

#include <cmath>

using eng::MotionTime;
using eng::Pose;
using eng::Quat;
using eng::Vec3;

namespace {

constexpr float kPi = 3.14159265358979f;

float frac(float x) {
    return x - std::floor(x);
}
float smooth(float t) {
    t = eng::clamp01(t);
    return t * t * (3.f - 2.f * t);
}
// 0 -> 1 -> 0 over t in 0..1, rising over the first `peak` of it.
float bump(float t, float peak) {
    t = eng::clamp01(t);
    return t < peak ? smooth(t / peak) : 1.f - smooth((t - peak) / (1.f - peak));
}
Vec3 mix(Vec3 a, Vec3 b, float t) {
    return eng::lerpUnclamped(a, b, t);
}
float mixf(float a, float b, float t) {
    return eng::lerpUnclamped(a, b, t);
}

}  // namespace

Stride strideAt(float speed, float legReach, bool crouched) {
    speed = std::max(speed, 0.f);
    // Gait from a slow walk (0) to a sprint (1); the game walks at about 6 m/s and runs at 12.
    const float g = std::sqrt(eng::clamp01((speed - 1.f) / 10.f));
    Stride s;
    s.halfStride = mixf(0.22f, 0.42f, g) * legReach / 0.87f * (crouched ? 0.7f : 1.f);
    // A runner's foot lands nearly under the body and leaves well behind it.
    s.centre = -0.07f * g * legReach / 0.87f;
    s.duty = mixf(0.62f, 0.24f, g);
    s.lift = crouched ? 0.06f : mixf(0.07f, 0.30f, g);
    // Near standing still the steps shrink to nothing rather than the pace dropping to zero,
    // so the feet never slide, however slow.
    s.halfStride *= eng::clamp01(speed / 0.8f);
    s.rate = s.halfStride > 1e-4f ? speed * s.duty / (2.f * s.halfStride) : 0.f;
    return s;
}

Vec3 BodyMotion::hipJoint(const Pose& pose, int side) const {
    return boneFrame(m_m, pose, upperLeg(side)).position;
}

void BodyMotion::plantFoot(Pose& pose, int side, Vec3 at, float toePitch, Vec3 kneeToward) const {
    reach(m_m, pose, upperLeg(side), at, kneeToward);
    const BoneFrame hips = boneFrame(m_m, pose, HumanBone::Hips);
    // Level with the hips' heading, whatever their tilt.
    const Vec3 f = hips.rotation * eng::axis::forward;
    const float yaw = std::atan2(f.x, f.z) * eng::kRad2Deg;
    orientEnd(m_m, pose, foot(side), rotY(yaw) * rotX(toePitch));
}

void BodyMotion::swingArm(Pose& pose, int side, float swing, float out, float elbow) const {
    const HumanBone upper = upperArm(side);
    pose[index(upper)].rotation = rotZ(float(side) * out) * rotX(-swing);
    pose[index(upper) + 1].rotation = rotX(-elbow);
}

void BodyMotion::reachHand(Pose& pose, int side, Vec3 at, Vec3 elbowToward) const {
    reach(m_m, pose, upperArm(side), at, elbowToward);
}

namespace {

// Standing: a slight give in the knees, breathing, arms loose.
class Idle final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float breath = std::sin(t.seconds * 2.f * kPi / 3.5f);
        p[index(HumanBone::Hips)].offset = {0, -0.02f, 0};
        p[index(HumanBone::Spine)].rotation = rotX(2.f);
        p[index(HumanBone::Chest)].rotation = rotX(1.f + breath);
        for (int side : {-1, 1}) {
            const Vec3 hip = m.rest[index(upperLeg(side))];
            plantFoot(p, side, {hip.x * 1.25f, m.ankle, side < 0 ? 0.03f : -0.02f});
            swingArm(p, side, 3.f + breath, 9.f, 12.f);
        }
    }
};

// Walking and running: the stride and its pace follow the ground speed so each planted foot
// stays where it was put down.
class Locomotion : public BodyMotion {
  public:
    Locomotion(const BodyMeasures& m, bool crouched) : BodyMotion(m), m_crouched(crouched) {}
    float rate(const eng::AnimationParameters& p) const override {
        return strideAt(p.getFloat("Speed"), measures().legReach(), m_crouched).rate;
    }
    void sample(const eng::AnimationParameters& params, const MotionTime& t, Pose& p) const override {
        pose(params, t.cycles, p);
    }
    // Also used by the wall run, which runs the same legs on a tilted body.
    void pose(const eng::AnimationParameters& params, float cycles, Pose& p,
              Quat bodyTilt = eng::kIdentity) const {
        const BodyMeasures& m = measures();
        const float speed = params.getFloat("Speed");
        const Stride s = strideAt(speed, m.legReach(), m_crouched);
        const float g = std::sqrt(eng::clamp01((speed - 1.f) / 10.f));
        // The way the body travels, in its own frame (backwards and sideways steps too).
        Vec3 dir(params.getFloat("Strafe"), 0.f, params.getFloat("Forward"));
        dir = eng::sqrMagnitude(dir) > 0.01f ? eng::normalized(dir) : eng::axis::forward;
        const float phase = frac(cycles);

        // Hips low enough that the foot reaches the ground at both ends of its contact (at
        // the back end the heel is already up).
        const float r = 0.97f * m.legReach();
        const float front = s.centre + s.halfStride, back = s.centre - s.halfStride;
        const float heelUp = m.footLength * 0.55f * std::sin(30.f * g * eng::kDeg2Rad);
        const float reachable = std::min(m.ankle + std::sqrt(std::max(0.f, r * r - front * front)),
                                         m.ankle + heelUp + std::sqrt(std::max(0.f, r * r - back * back)));
        const float crouch = m_crouched ? 0.38f * m.hipHeight() : 0.03f * g;
        const float base = std::min(m.hipHeight() - crouch, reachable);
        const float bob = (m_crouched ? 0.01f : mixf(0.012f, 0.045f, g)) *
                          (0.5f + 0.5f * std::cos(4.f * kPi * (phase - s.duty * 0.5f)));
        const float twist = 9.f * g * std::sin(2.f * kPi * phase);
        p[index(HumanBone::Hips)].offset = {0, base - bob - m.hipHeight(), 0};
        p[index(HumanBone::Hips)].rotation = bodyTilt * rotY(twist);
        const float lean = m_crouched ? 28.f : mixf(4.f, 15.f, g);
        p[index(HumanBone::Spine)].rotation = rotX(lean * 0.6f) * rotY(-twist * 1.4f);
        p[index(HumanBone::Chest)].rotation = rotX(lean * 0.4f);
        p[index(HumanBone::Head)].rotation = rotX(-lean * 0.7f);

        const BoneFrame hips = boneFrame(m, p, HumanBone::Hips);
        float along[2];
        for (int side : {-1, 1}) {
            const float fp = frac(phase + (side > 0 ? 0.5f : 0.f));
            float z, lift = 0.f, toe = 0.f;
            if (fp < s.duty) {  // planted: the foot passes under the hip at the ground speed
                const float u = fp / s.duty;
                z = s.centre + s.halfStride * (1.f - 2.f * u);
                if (u > 0.75f) toe = 30.f * smooth((u - 0.75f) / 0.25f) * g;
            } else {  // swinging forward for the next step
                const float u = (fp - s.duty) / (1.f - s.duty);
                // Leaving and meeting the ground a little the way it moves under the body, and
                // off it at once, so a foot near the ground is never one sliding over it.
                const float groundSpeed = -2.f * s.halfStride * (1.f - s.duty) / s.duty * 0.35f;
                const float u2 = u * u, u3 = u2 * u;
                z = s.centre + (2.f * u3 - 3.f * u2 + 1.f) * -s.halfStride +
                    (-2.f * u3 + 3.f * u2) * s.halfStride + (u3 - 2.f * u2 + u) * groundSpeed +
                    (u3 - u2) * groundSpeed;
                lift = s.lift * std::sqrt(std::sin(kPi * u));
                toe = 40.f * g * (1.f - u) * (1.f - u) * (1.f - u) - 12.f * u * u * u * u;
            }
            along[side > 0] = z;
            const float heel = m.footLength * 0.55f * std::sin(std::max(toe, 0.f) * eng::kDeg2Rad);
            const Vec3 rest = m.rest[index(upperLeg(side))];
            Vec3 at(rest.x * 1.1f + dir.x * z, m.ankle + lift + heel, dir.z * z);
            // A tilted body (a wall run) carries its feet round its hips.
            at = hips.position + bodyTilt * (at - hips.position);
            plantFoot(p, side, at, toe, hips.rotation * eng::axis::forward);
        }
        // Each arm swings with the opposite leg.
        const float swing = mixf(22.f, 55.f, g);
        const float elbow = m_crouched ? 45.f : mixf(18.f, 95.f, g);
        for (int side : {-1, 1}) {
            const float other = (along[side < 0] - s.centre) / std::max(s.halfStride, 1e-3f);
            swingArm(p, side, swing * other * (s.halfStride > 1e-3f ? 1.f : 0.f) + 4.f, 10.f, elbow);
        }
    }

  private:
    bool m_crouched;
};

// In the air: knees up and arms raised going up, legs down and arms out for balance coming
// down, in between by the vertical speed.
class Air final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    void sample(const eng::AnimationParameters& params, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float down = eng::clamp01((1.f - params.getFloat("VerticalMove") * 2.f) * 0.5f);
        const float h = m.hipHeight(), w = m.rest[index(HumanBone::UpperLegR)].x;
        const float flutter = 0.03f * std::sin(t.seconds * 9.f) * down;
        p[index(HumanBone::Spine)].rotation = rotX(mixf(12.f, 4.f, down));
        p[index(HumanBone::Head)].rotation = rotX(mixf(-6.f, 8.f, down));
        plantFoot(p, -1, mix({-w, h - 0.5f, 0.28f}, {-w * 1.5f, h - 0.84f + flutter, 0.1f}, down), 25.f);
        plantFoot(p, 1, mix({w, h - 0.78f, -0.22f}, {w * 1.5f, h - 0.8f - flutter, -0.06f}, down), 25.f);
        for (int side : {-1, 1}) {
            swingArm(p, side, mixf(side < 0 ? 70.f : 45.f, 25.f, down), mixf(12.f, 65.f, down),
                     mixf(45.f, 20.f, down));
        }
    }
};

// Touching down: a dip of the hips that the knees take, then up again.
class Land final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    float duration() const override { return 0.4f; }
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float k = bump(t.normalized, 0.25f);
        p[index(HumanBone::Hips)].offset = {0, -0.24f * k, 0};
        p[index(HumanBone::Spine)].rotation = rotX(18.f * k);
        p[index(HumanBone::Chest)].rotation = rotX(8.f * k);
        p[index(HumanBone::Head)].rotation = rotX(-14.f * k);
        for (int side : {-1, 1}) {
            const Vec3 hip = m.rest[index(upperLeg(side))];
            plantFoot(p, side, {hip.x * 1.35f, m.ankle, side < 0 ? 0.08f : -0.05f});
            swingArm(p, side, 8.f + 30.f * k, 12.f + 20.f * k, 15.f + 25.f * k);
        }
    }
};

// Along a wall: the running legs on a body tilted with its feet against the wall and its
// upper body leaning back into it; up a wall ahead, leaning back with the knees high.
class WallRun final : public BodyMotion {
  public:
    explicit WallRun(const BodyMeasures& m) : BodyMotion(m), m_legs(m, false) {}
    float rate(const eng::AnimationParameters& p) const override {
        // The legs keep pace with the speed along the wall, at least a brisk run.
        return std::max(m_legs.rate(p), 2.4f);
    }
    void sample(const eng::AnimationParameters& params, const MotionTime& t, Pose& p) const override {
        const float angle = params.getFloat("WallAngle");
        const float side = angle >= 0.f ? 1.f : -1.f;  // the wall is on the right when positive
        const bool ahead = std::fabs(angle) < 45.f;
        const Quat tilt = ahead ? rotX(-14.f) : rotZ(side * 24.f);
        m_legs.pose(params, t.cycles, p, tilt);
        p[index(HumanBone::Spine)].rotation =
            (ahead ? rotX(6.f) : rotZ(-side * 10.f) * rotX(8.f)) * p[index(HumanBone::Spine)].rotation;
        p[index(HumanBone::Chest)].rotation =
            (ahead ? eng::kIdentity : rotZ(-side * 8.f)) * p[index(HumanBone::Chest)].rotation;
        p[index(HumanBone::Head)].rotation = ahead ? rotX(-20.f) : rotZ(-side * 6.f);
    }

  private:
    Locomotion m_legs;
};

// The arms of a wall run (a layer of their own): the hand on the wall's side touches it, the
// other pumps; up a wall ahead both reach up it.
class WallRunArms final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    void sample(const eng::AnimationParameters& params, const MotionTime& t, Pose& p) const override {
        const float angle = params.getFloat("WallAngle");
        const int wall = angle >= 0.f ? 1 : -1;
        const bool ahead = std::fabs(angle) < 45.f;
        const float shoulder = boneFrame(measures(), p, HumanBone::UpperArmR).position.y;
        if (ahead) {
            for (int side : {-1, 1})
                reachHand(p, side, {float(side) * 0.22f, shoulder + 0.4f, 0.42f}, {float(side), -0.3f, 0});
            return;
        }
        const float pump = std::sin(t.seconds * 2.f * kPi * 2.6f);
        reachHand(p, wall, {float(wall) * 0.62f, shoulder + 0.12f + 0.05f * pump, 0.18f},
                  {float(wall) * 0.3f, -1.f, -0.4f});
        swingArm(p, -wall, 20.f + 40.f * pump, 14.f, 85.f);
    }
};

// Hanging from a ledge: both hands up on its edge, the legs hanging a little forward.
class LedgeHang final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float sway = std::sin(t.seconds * 2.2f);
        const float shoulder = boneFrame(m, p, HumanBone::UpperArmR).position.y;
        const float handY = shoulder + 0.93f * (m.upperArm + m.foreArm);
        p[index(HumanBone::Spine)].rotation = rotX(-4.f + sway);
        p[index(HumanBone::Head)].rotation = rotX(-12.f);
        for (int side : {-1, 1}) {
            reachHand(p, side, {float(side) * 0.2f, handY, 0.34f}, {float(side), 0.f, -0.6f});
            orientEnd(m, p, hand(side), rotX(180.f));
            const float w = m.rest[index(upperLeg(side))].x;
            plantFoot(p, side, {w * 1.2f, m.hipHeight() - 0.82f, 0.12f + 0.04f * sway * float(side)}, 35.f);
        }
    }
};

// Climbing up from a hang: the arms pull the body up past the hands, a knee comes up onto
// the ledge, the other leg follows.
class Climb final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    float duration() const override { return 0.5f; }
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float u = eng::clamp01(t.normalized);
        const float pull = smooth(u / 0.7f);
        const float shoulder = boneFrame(m, p, HumanBone::UpperArmR).position.y;
        const float handY = mixf(shoulder + 0.93f * (m.upperArm + m.foreArm), m.hipHeight() + 0.05f, pull);
        p[index(HumanBone::Spine)].rotation = rotX(30.f * bump(u, 0.6f));
        p[index(HumanBone::Chest)].rotation = rotX(10.f * bump(u, 0.6f));
        const float h = m.hipHeight();
        for (int side : {-1, 1}) {
            reachHand(p, side, {float(side) * 0.24f, handY, mixf(0.2f, 0.3f, pull)},
                      {float(side), 0.f, -1.f});
            const float step = smooth((u - (side < 0 ? 0.35f : 0.6f)) / 0.35f);
            const float w = m.rest[index(upperLeg(side))].x;
            plantFoot(p, side, mix({w * 1.2f, h - 0.82f, 0.12f}, {w, h - 0.38f, 0.38f}, step), 20.f);
        }
    }
};

// Over a low ledge: hands planted on it, the legs tucked and swung through to one side.
class Vault final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    float duration() const override { return 0.55f; }
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float u = eng::clamp01(t.normalized);
        const float k = bump(u, 0.45f);
        const float h = m.hipHeight();
        p[index(HumanBone::Hips)].rotation = rotZ(-18.f * k) * rotY(-15.f * k);
        p[index(HumanBone::Spine)].rotation = rotX(22.f * k) * rotZ(10.f * k);
        const float handOn = 1.f - smooth((u - 0.55f) / 0.3f);
        for (int side : {-1, 1}) {
            reachHand(
                p, side,
                mix({float(side) * 0.3f, h - 0.1f, 0.1f}, {float(side) * 0.2f, h + 0.05f, 0.42f}, handOn),
                {float(side), 0.f, -1.f});
            const float w = m.rest[index(upperLeg(side))].x;
            plantFoot(p, side, mix({w, m.ankle, 0.f}, {w - 0.28f, h - 0.42f, 0.22f}, k), 20.f,
                      {-0.5f, 0.f, 1.f});
        }
    }
};

// Clinging to a wall: hands spread on it, knees bent, feet against it.
class WallHang final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float strain = 0.02f * std::sin(t.seconds * 6.f);
        const float shoulder = boneFrame(m, p, HumanBone::UpperArmR).position.y;
        p[index(HumanBone::Hips)].rotation = rotX(-8.f);
        p[index(HumanBone::Spine)].rotation = rotX(10.f);
        p[index(HumanBone::Head)].rotation = rotX(-10.f);
        for (int side : {-1, 1}) {
            reachHand(p, side, {float(side) * 0.42f, shoulder + 0.28f + strain, 0.34f},
                      {float(side), -0.5f, -0.2f});
            const float w = m.rest[index(upperLeg(side))].x;
            plantFoot(p, side, {w * 1.6f, m.hipHeight() - 0.7f, 0.3f}, -10.f);
        }
    }
};

// Pushing off a wall: one leg kicks out straight, the other knee comes up, arms swing high.
class WallJump final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    float duration() const override { return 0.45f; }
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float k = bump(t.normalized, 0.3f);
        const float h = m.hipHeight(), w = m.rest[index(HumanBone::UpperLegR)].x;
        p[index(HumanBone::Spine)].rotation = rotX(-6.f * k);
        plantFoot(p, 1, mix({w, h - 0.8f, 0.f}, {w * 1.3f, h - 0.8f, -0.42f}, k), 30.f);
        plantFoot(p, -1, mix({-w, h - 0.75f, 0.05f}, {-w, h - 0.42f, 0.32f}, k), 20.f);
        for (int side : {-1, 1})
            swingArm(p, side, mixf(30.f, 150.f, k), 22.f, mixf(30.f, 25.f, k));
    }
};

// The second jump: knees pulled to the chest, arms round them, unfolding as it ends.
class DoubleJump final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    float duration() const override { return 0.5f; }
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float k = bump(t.normalized, 0.3f);
        const float h = m.hipHeight();
        p[index(HumanBone::Spine)].rotation = rotX(28.f * k);
        p[index(HumanBone::Chest)].rotation = rotX(12.f * k);
        p[index(HumanBone::Head)].rotation = rotX(-18.f * k);
        for (int side : {-1, 1}) {
            const float w = m.rest[index(upperLeg(side))].x;
            plantFoot(p, side, mix({w * 1.3f, h - 0.8f, 0.f}, {w, h - 0.3f, 0.26f}, k), 30.f);
            swingArm(p, side, mixf(40.f, 55.f, k), mixf(40.f, 12.f, k), mixf(25.f, 110.f, k));
        }
    }
};

// A burst forward: low and leaning in, legs split, arms swept back.
class Dash final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float k = smooth(t.seconds / 0.1f);
        p[index(HumanBone::Hips)].offset = {0, -0.08f * k, 0};
        p[index(HumanBone::Spine)].rotation = rotX(20.f * k);
        p[index(HumanBone::Chest)].rotation = rotX(10.f * k);
        p[index(HumanBone::Head)].rotation = rotX(-22.f * k);
        const float h = m.hipHeight(), w = m.rest[index(HumanBone::UpperLegR)].x;
        plantFoot(p, -1, mix({-w, m.ankle, 0.f}, {-w, m.ankle + 0.05f, 0.45f}, k));
        plantFoot(p, 1, mix({w, m.ankle, 0.f}, {w, h - 0.72f, -0.42f}, k), 35.f * k);
        for (int side : {-1, 1})
            swingArm(p, side, -55.f * k, 18.f, 20.f);
    }
};

// Sliding on the ground: leaning back on one hand, the lead leg out in front, the other
// folded under.
class Slide final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float k = smooth(t.seconds / 0.15f);
        // The seat on the ground: the hip joints a hand's width above it.
        const float low = 0.17f;
        p[index(HumanBone::Hips)].offset = {0, -(m.hipHeight() - low) * k, -0.1f * k};
        p[index(HumanBone::Hips)].rotation = rotX(-34.f * k);
        p[index(HumanBone::Spine)].rotation = rotX(-6.f * k);
        p[index(HumanBone::Head)].rotation = rotX(26.f * k);
        const float w = m.rest[index(HumanBone::UpperLegR)].x;
        const float h = m.hipHeight();
        plantFoot(p, 1, mix({w, m.ankle, 0.f}, {w * 1.2f, m.ankle + 0.05f, 0.78f}, k), -20.f * k);
        plantFoot(p, -1, mix({-w, m.ankle, 0.f}, {-w - 0.12f, m.ankle + 0.02f, 0.28f}, k), 0.f,
                  mix(eng::axis::forward, Vec3(-0.7f, 0.7f, 0.2f), k));
        reachHand(p, -1, mix({-0.25f, h - 0.7f, 0.f}, {-0.42f, 0.05f, -0.3f}, k), {-1.f, 0.3f, -0.3f});
        swingArm(p, 1, 45.f * k, 25.f * k, 35.f);
    }
};

// Down: the knees give and the body falls back to lie on the ground.
class Death final : public BodyMotion {
  public:
    using BodyMotion::BodyMotion;
    float duration() const override { return 0.9f; }
    void sample(const eng::AnimationParameters&, const MotionTime& t, Pose& p) const override {
        const BodyMeasures& m = measures();
        const float u = eng::clamp01(t.normalized);
        const float fall = u * u;  // slow to give, then all at once
        p[index(HumanBone::Hips)].offset = {0, -(m.hipHeight() - 0.12f) * fall, -0.35f * fall};
        p[index(HumanBone::Hips)].rotation = rotX(-84.f * fall) * rotZ(6.f * fall);
        p[index(HumanBone::Spine)].rotation = rotX(4.f * fall);
        p[index(HumanBone::Head)].rotation = rotY(25.f * fall) * rotX(-8.f * fall);
        for (int side : {-1, 1}) {
            const HumanBone leg = upperLeg(side);
            p[index(leg)].rotation =
                rotZ(float(side) * 8.f * fall) * rotX(-20.f * fall * (side < 0 ? 1.f : 0.4f));
            p[index(leg) + 1].rotation = rotX(35.f * fall * (side < 0 ? 1.f : 0.3f));
            swingArm(p, side, 40.f * fall, 55.f * fall + 8.f, 25.f * fall);
        }
    }
};

}  // namespace

BodyMotions BodyMotions::make(const BodyMeasures& m) {
    BodyMotions s;
    s.idle = std::make_shared<Idle>(m);
    s.locomotion = std::make_shared<Locomotion>(m, false);
    s.crouch = std::make_shared<Locomotion>(m, true);
    s.air = std::make_shared<Air>(m);
    s.land = std::make_shared<Land>(m);
    s.wallRun = std::make_shared<WallRun>(m);
    s.wallRunArms = std::make_shared<WallRunArms>(m);
    s.ledgeHang = std::make_shared<LedgeHang>(m);
    s.climb = std::make_shared<Climb>(m);
    s.vault = std::make_shared<Vault>(m);
    s.wallHang = std::make_shared<WallHang>(m);
    s.wallJump = std::make_shared<WallJump>(m);
    s.doubleJump = std::make_shared<DoubleJump>(m);
    s.dash = std::make_shared<Dash>(m);
    s.slide = std::make_shared<Slide>(m);
    s.death = std::make_shared<Death>(m);
    return s;
}
