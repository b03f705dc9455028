#pragma once

// The player's skeleton: seventeen bones from the hips out, each a scene object under the
// body. Rest pose: standing straight, arms hanging at the sides, facing +z, feet at the
// body's origin; every bone's rest rotation is the identity, so a pose is the bones' turns.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

enum class HumanBone : std::size_t {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    UpperArmL,
    LowerArmL,
    HandL,
    UpperArmR,
    LowerArmR,
    HandR,
    UpperLegL,
    LowerLegL,
    FootL,
    UpperLegR,
    LowerLegR,
    FootR,
};

inline constexpr std::size_t kHumanBoneCount = 17;

constexpr std::size_t index(HumanBone b) {
    return static_cast<std::size_t>(b);
}

// The object name of each bone ("Hips", "UpperArm.L"...).
std::string_view boneName(HumanBone b);
std::optional<HumanBone> boneFromName(std::string_view name);
// None for the hips.
std::optional<HumanBone> boneParent(HumanBone b);

// The shapes a skin gives: one per kind of bone, the left and right sides alike.
enum class BoneShapeKind : std::size_t {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    UpperArm,
    LowerArm,
    Hand,
    UpperLeg,
    LowerLeg,
    Foot
};
inline constexpr std::size_t kBoneShapeCount = 11;
std::string_view shapeName(BoneShapeKind k);  // "hips", "upperArm"...
std::optional<BoneShapeKind> shapeFromName(std::string_view name);
BoneShapeKind shapeOf(HumanBone b);
// -1 left, +1 right, 0 the middle.
int sideOf(HumanBone b);
