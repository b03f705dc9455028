/*
 * Fixed tables and switches that describe the skeleton: each bone's object name, its parent, the
 * shape it takes from a skin and the side it is on. Both name tables are read by enum value in one
 * direction and searched in the other, so their order must match the enums in the header. The
 * functions keep no state and may be called in any order.
 */
#include "player/humanoid_skeleton.hpp"

namespace {

// Indexed by HumanBone. A name too few would still compile and leave the last entry empty, so a
// new bone needs its name at the same position as its enumerator.
constexpr std::array<std::string_view, kHumanBoneCount> kBoneNames = {
    "Hips",       "Spine",  "Chest",      "Neck",       "Head",   "UpperArm.L",
    "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R", "UpperLeg.L",
    "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"};

constexpr std::array<std::string_view, kBoneShapeCount> kShapeNames = {
    "hips", "spine", "chest", "neck", "head", "upperArm", "lowerArm", "hand", "upperLeg", "lowerLeg", "foot"};

}  // namespace

std::string_view boneName(HumanBone b) {
    return kBoneNames[index(b)];
}

// The match is exact and case-sensitive: "UpperArm.L" gives UpperArmL, while the shape name
// "upperArm" gives none.
std::optional<HumanBone> boneFromName(std::string_view name) {
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        if (kBoneNames[i] == name) return HumanBone(i);
    return std::nullopt;
}

std::optional<HumanBone> boneParent(HumanBone b) {
    switch (b) {
        case HumanBone::Hips:
            return std::nullopt;
        case HumanBone::Spine:
        case HumanBone::UpperLegL:
        case HumanBone::UpperLegR:
            return HumanBone::Hips;
        case HumanBone::Chest:
            return HumanBone::Spine;
        case HumanBone::Neck:
        case HumanBone::UpperArmL:
        case HumanBone::UpperArmR:
            return HumanBone::Chest;
        case HumanBone::Head:
            return HumanBone::Neck;
        // This holds only while each limb is listed from the body outward: HandL is 7, so its
        // parent is 6, LowerArmL.
        default:
            // Every other bone hangs off the one before it in the list.
            return HumanBone(index(b) - 1);
    }
}

std::string_view shapeName(BoneShapeKind k) {
    return kShapeNames[static_cast<std::size_t>(k)];
}

std::optional<BoneShapeKind> shapeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kBoneShapeCount; ++i)
        if (kShapeNames[i] == name) return BoneShapeKind(i);
    return std::nullopt;
}

BoneShapeKind shapeOf(HumanBone b) {
    switch (b) {
        case HumanBone::Hips:
            return BoneShapeKind::Hips;
        case HumanBone::Spine:
            return BoneShapeKind::Spine;
        case HumanBone::Chest:
            return BoneShapeKind::Chest;
        case HumanBone::Neck:
            return BoneShapeKind::Neck;
        case HumanBone::Head:
            return BoneShapeKind::Head;
        case HumanBone::UpperArmL:
        case HumanBone::UpperArmR:
            return BoneShapeKind::UpperArm;
        case HumanBone::LowerArmL:
        case HumanBone::LowerArmR:
            return BoneShapeKind::LowerArm;
        case HumanBone::HandL:
        case HumanBone::HandR:
            return BoneShapeKind::Hand;
        case HumanBone::UpperLegL:
        case HumanBone::UpperLegR:
            return BoneShapeKind::UpperLeg;
        case HumanBone::LowerLegL:
        case HumanBone::LowerLegR:
            return BoneShapeKind::LowerLeg;
        case HumanBone::FootL:
        case HumanBone::FootR:
            return BoneShapeKind::Foot;
    }
    // Reached only by a value outside the enum, since every bone has its case above.
    return BoneShapeKind::Hips;
}

int sideOf(HumanBone b) {
    switch (b) {
        case HumanBone::UpperArmL:
        case HumanBone::LowerArmL:
        case HumanBone::HandL:
        case HumanBone::UpperLegL:
        case HumanBone::LowerLegL:
        case HumanBone::FootL:
            return -1;
        case HumanBone::UpperArmR:
        case HumanBone::LowerArmR:
        case HumanBone::HandR:
        case HumanBone::UpperLegR:
        case HumanBone::LowerLegR:
        case HumanBone::FootR:
            return 1;
        // The hips, spine, chest, neck and head end here; so would a limb bone added without a
        // case of its own.
        default:
            return 0;
    }
}
