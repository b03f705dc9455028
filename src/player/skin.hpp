#pragma once

// A skin: the proportions, the colours and the pieces that set one player body apart from the
// others, described as data in assets/skins/NAME.json:
//
//   { "name": "Runner", "parkourGirl": false, "soldier": false,
//     "materials": [ {"name": "skin", "color": "#e0b094"}, {"name": "top", "color": "#3a6ea5"}, ... ],
//     "bones": [ {"name": "hips", "length": 0.12, "width": 0.3, "depth": 0.2, "material": "bottom"}, ... ],
//     "pieces": [ {"kind": "hood", "material": "top"}, {"kind": "kneepads", "material": "pads", "mirror":
//     true} ] }
//
// "materials" are the body renderer's slots in order (the parkour girl's head slot is the
// sixth). "bones" gives every kind of bone once (the left and right sides share one): hips,
// spine, chest, neck, head, upperArm, lowerArm, hand, upperLeg, lowerLeg, foot; lengths run
// along the bone, width across it, depth front to back (for the foot: length toe to heel,
// depth its height), metres. "pieces" are the extras (kinds below), on a bone of their kind
// unless "bone" names another ("Head", "Chest", "LowerLeg.L"...), drawn by a renderer of
// their own unless "separate" is false, in which case they are parts of the body's renderer.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/skinned_mesh_renderer.hpp"
#include "player/humanoid_skeleton.hpp"

namespace eng {
class Engine;
}

enum class PieceKind { Eyes, Hair, Ponytail, Hood, Cap, Helmet, Vest, Backpack, Belt, Kneepads, Watch };
std::string_view pieceName(PieceKind k);
bool pieceFromName(std::string_view name, PieceKind& out);
// Where a kind of piece sits when the skin does not say.
HumanBone defaultBone(PieceKind k);

// --- the file, as written ---
struct SkinMaterialEntry {
    std::string name;
    std::string color = "#ffffff";
    std::string texture;
    float emission = 0;
    void fields(eng::Fields& f);
};
struct SkinBoneEntry {
    std::string name;
    float length = 0, width = 0, depth = 0;  // depth 0: as wide as it is
    std::string material;
    void fields(eng::Fields& f);
};
struct SkinPieceEntry {
    std::string kind;
    std::string bone;  // "": the kind's own bone
    std::string material;
    float scale = 1;
    bool separate = true;
    bool mirror = false;  // one on each side (knee pads)
    void fields(eng::Fields& f);
};
struct SkinFile {
    std::string name;
    bool parkourGirl = false;
    bool soldier = false;
    std::vector<SkinMaterialEntry> materials;
    std::vector<SkinBoneEntry> bones;
    std::vector<SkinPieceEntry> pieces;
    void fields(eng::Fields& f);
};

// --- the skin, checked ---
struct BoneShape {
    float length = 0.1f, width = 0.1f, depth = 0.1f;
    int material = 0;
};
struct SkinPiece {
    PieceKind kind = PieceKind::Eyes;
    HumanBone bone = HumanBone::Head;
    int material = 0;
    float scale = 1;
    bool separate = true;
};

struct Skin {
    std::string name;
    bool parkourGirl = false;
    bool soldier = false;
    std::vector<eng::Material> materials;
    std::array<BoneShape, kBoneShapeCount> bones{};
    std::vector<SkinPiece> pieces;

    const BoneShape& shape(BoneShapeKind k) const { return bones[std::size_t(k)]; }
    const BoneShape& shape(HumanBone b) const { return shape(shapeOf(b)); }
    // Heights above the feet, metres.
    float ankleHeight() const { return shape(BoneShapeKind::Foot).depth; }
    float hipHeight() const;
    float legLength() const;  // hip joint to ankle, stretched

    // A plain body for when no skin file can be read at all.
    static Skin fallback();
};

// Checks a file's content; false with each fault in `errors`, naming the field.
bool skinFromFile(const SkinFile& file, Skin& out, std::vector<std::string>& errors);

// The skins by index (0..3), as files under assets/skins/.
inline constexpr std::array<std::string_view, 4> kSkinFiles = {"runner", "girl", "courier", "soldier"};
inline constexpr std::string_view kDefaultSkin = "runner";

// assets/skins/NAME.json. A missing or broken file is logged (file, then each field at
// fault) and the default skin is used instead (the plain built-in body if that fails too).
Skin loadSkin(eng::Engine& engine, std::string_view name);
