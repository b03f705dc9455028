#pragma once

// The measures of a body that its motions need, and the forward kinematics and two-bone reach
// they are built from. Everything is in body space: the feet's origin, +z forward, y up.

#include <array>

#include "platform/anim/pose.hpp"
#include "player/humanoid_skeleton.hpp"

struct Skin;

struct BodyMeasures {
    // Each bone's rest position in its parent's space.
    std::array<eng::Vec3, kHumanBoneCount> rest{};
    float thigh = 0.44f, shin = 0.43f, ankle = 0.08f;
    float upperArm = 0.28f, foreArm = 0.25f;
    float footLength = 0.26f;

    float hipHeight() const { return rest[index(HumanBone::Hips)].y; }
    float legReach() const { return thigh + shin; }

    static BodyMeasures of(const Skin& skin);
};

// A bone's place in body space under a pose.
struct BoneFrame {
    eng::Vec3 position{0.f};
    eng::Quat rotation = eng::kIdentity;
};

// Where `bone` is under `pose`, walking down from the hips.
BoneFrame boneFrame(const BodyMeasures& m, const eng::Pose& pose, HumanBone bone);

// Turns the upper and lower bone of a limb (resting straight down) so that its end reaches
// `target` (body space), bending its middle joint toward `bendToward`. Past its reach the
// limb points straight at the target.
void reach(const BodyMeasures& m, eng::Pose& pose, HumanBone upper, eng::Vec3 target, eng::Vec3 bendToward);

// The end bone (foot, hand) turned to `rotation` in body space, whatever its limb does.
void orientEnd(const BodyMeasures& m, eng::Pose& pose, HumanBone end, eng::Quat rotation);

eng::Quat rotX(float degrees);  // pitch: a bone pointing down swings back, one pointing up leans forward
eng::Quat rotY(float degrees);  // yaw: forward turns to the right
eng::Quat rotZ(float degrees);  // roll: +x turns toward +y
