/*
 * Turns a skin's bone sizes into rest positions for the joints, then works out from them where a
 * bone is under a pose and which rotations bring a limb's end to a point. A pose holds rotations
 * relative to the parent bone, so each solve walks up the parents to reach body space and converts
 * its result back. A limb is therefore solved after the bones above it are posed, and its foot or
 * hand is turned after the limb.
 */
#include "player/body_rig.hpp"

#include <cmath>

#include "player/skin.hpp"

using eng::Quat;
using eng::Vec3;

Quat rotX(float d) {
    return eng::angleAxis(d, eng::axis::right);
}
Quat rotY(float d) {
    return eng::angleAxis(d, eng::axis::up);
}
Quat rotZ(float d) {
    return eng::angleAxis(d, eng::axis::forward);
}

BodyMeasures BodyMeasures::of(const Skin& s) {
    BodyMeasures m;
    const BoneShape& hips = s.shape(BoneShapeKind::Hips);
    const BoneShape& spine = s.shape(BoneShapeKind::Spine);
    const BoneShape& chest = s.shape(BoneShapeKind::Chest);
    const BoneShape& neck = s.shape(BoneShapeKind::Neck);
    const BoneShape& upperArm = s.shape(BoneShapeKind::UpperArm);
    const BoneShape& upperLeg = s.shape(BoneShapeKind::UpperLeg);
    m.thigh = upperLeg.length;
    m.shin = s.shape(BoneShapeKind::LowerLeg).length;
    m.ankle = s.ankleHeight();
    m.upperArm = upperArm.length;
    m.foreArm = s.shape(BoneShapeKind::LowerArm).length;
    m.footLength = s.shape(BoneShapeKind::Foot).length;
    auto at = [&](HumanBone b, Vec3 p) { m.rest[index(b)] = p; };
    at(HumanBone::Hips, {0, s.hipHeight(), 0});
    at(HumanBone::Spine, {0, hips.length, 0});
    at(HumanBone::Chest, {0, spine.length, 0});
    at(HumanBone::Neck, {0, chest.length, 0});
    at(HumanBone::Head, {0, neck.length, 0});
    // With a chest 0.4 wide and an arm 0.1 wide the joint is 0.2 - 0.025 = 0.175 from the middle,
    // a quarter of the arm's width inside the chest's side.
    const float shoulder = chest.width * 0.5f - upperArm.width * 0.25f;
    const float shoulderY = chest.length - upperArm.width * 0.6f;
    for (int side : {-1, 1}) {
        const bool left = side < 0;
        at(left ? HumanBone::UpperArmL : HumanBone::UpperArmR, {float(side) * shoulder, shoulderY, 0});
        at(left ? HumanBone::LowerArmL : HumanBone::LowerArmR, {0, -upperArm.length, 0});
        at(left ? HumanBone::HandL : HumanBone::HandR, {0, -m.foreArm, 0});
        at(left ? HumanBone::UpperLegL : HumanBone::UpperLegR,
           {float(side) * (hips.width * 0.5f - upperLeg.width * 0.5f), 0, 0});
        at(left ? HumanBone::LowerLegL : HumanBone::LowerLegR, {0, -m.thigh, 0});
        at(left ? HumanBone::FootL : HumanBone::FootR, {0, -m.shin, 0});
    }
    return m;
}

BoneFrame boneFrame(const BodyMeasures& m, const eng::Pose& pose, HumanBone bone) {
    const auto parent = boneParent(bone);
    // The hips have no parent and start from the identity frame, which makes their rest position a
    // body-space one.
    const BoneFrame up = parent ? boneFrame(m, pose, *parent) : BoneFrame{};
    const eng::BonePose& p = pose[index(bone)];
    return {up.position + up.rotation * (m.rest[index(bone)] + p.offset), up.rotation * p.rotation};
}

void reach(const BodyMeasures& m, eng::Pose& pose, HumanBone upper, Vec3 target, Vec3 bendToward) {
    // Relies on the enum listing the lower bone directly after its upper one.
    const HumanBone lower = HumanBone(index(upper) + 1);
    const bool leg = shapeOf(upper) == BoneShapeKind::UpperLeg;
    const float l1 = leg ? m.thigh : m.upperArm;
    const float l2 = leg ? m.shin : m.foreArm;
    const BoneFrame parent = boneFrame(m, pose, *boneParent(upper));
    const Vec3 root = parent.position + parent.rotation * (m.rest[index(upper)] + pose[index(upper)].offset);
    const Vec3 toTarget = target - root;
    const float wanted = eng::magnitude(toTarget);
    const Vec3 dir = wanted > 1e-5f ? toTarget / wanted : Vec3(0, -1, 0);
    // Kept just inside both limits so the triangle below exists: with 0.44 and 0.43 the distance
    // stays between 0.011 and about 0.8699, and a target farther off is pointed at but not
    // touched.
    const float d = eng::clamp(wanted, std::fabs(l1 - l2) + 1e-3f, (l1 + l2) * 0.9999f);
    // The middle joint: along the line by a, off it toward the bend by h (law of cosines).
    const float a = (l1 * l1 - l2 * l2 + d * d) / (2.f * d);
    const float h = std::sqrt(std::max(l1 * l1 - a * a, 0.f));
    // Only the part of the bend square to the limb's line counts. When nothing is left of it, the
    // cross product stands in, which for a limb hanging straight down gives forward.
    Vec3 bend = bendToward - dir * eng::dot(bendToward, dir);
    bend = eng::sqrMagnitude(bend) > 1e-8f ? eng::normalized(bend)
                                           : eng::normalized(eng::cross(dir, eng::axis::right));
    const Vec3 joint = root + dir * a + bend * h;
    const Vec3 end = root + dir * d;

    const Quat invParent = eng::inverse(parent.rotation);
    const Quat upperRot = eng::fromToRotation(Vec3(0, -1, 0), eng::normalized(invParent * (joint - root)));
    pose[index(upper)].rotation = upperRot;
    const Quat upperWorld = parent.rotation * upperRot;
    pose[index(lower)].rotation =
        eng::fromToRotation(Vec3(0, -1, 0), eng::normalized(eng::inverse(upperWorld) * (end - joint)));
}

void orientEnd(const BodyMeasures& m, eng::Pose& pose, HumanBone end, Quat rotation) {
    // Reads the limb's current rotation, so a later reach would turn the end bone away again.
    const BoneFrame parent = boneFrame(m, pose, *boneParent(end));
    pose[index(end)].rotation = eng::inverse(parent.rotation) * rotation;
}
