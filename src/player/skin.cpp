/*
 * Turns a skin's JSON file into a checked Skin. loadSkin calls tryLoad, which reads the raw
 * SkinFile and hands it to skinFromFile; that runs the material, bone and piece readers in turn.
 * The readers add their faults to one shared list instead of stopping at the first, so a broken
 * file is reported in one go. A single fault rejects the skin, and loadSkin then turns to the
 * default skin and at last to a body built in code.
 */
#include "player/skin.hpp"

#include <array>
#include <set>

#include "platform/core/log.hpp"
#include "platform/scene/data_file.hpp"
#include "platform/scene/engine.hpp"

namespace {

struct PieceInfo {
    PieceKind kind;
    std::string_view name;
    HumanBone bone;
};
// The three lookups below search this table. A kind added to PieceKind needs a row and a larger
// array size; without a row it could not be read from a file, would be named "?" and would sit on
// the head. Kneepads and watch name the left side, and a piece's mirror option adds the right.
constexpr std::array<PieceInfo, 11> kPieces = {{
    {PieceKind::Eyes, "eyes", HumanBone::Head},
    {PieceKind::Hair, "hair", HumanBone::Head},
    {PieceKind::Ponytail, "ponytail", HumanBone::Head},
    {PieceKind::Hood, "hood", HumanBone::Head},
    {PieceKind::Cap, "cap", HumanBone::Head},
    {PieceKind::Helmet, "helmet", HumanBone::Head},
    {PieceKind::Vest, "vest", HumanBone::Chest},
    {PieceKind::Backpack, "backpack", HumanBone::Chest},
    {PieceKind::Belt, "belt", HumanBone::Hips},
    {PieceKind::Kneepads, "kneepads", HumanBone::LowerLegL},
    {PieceKind::Watch, "watch", HumanBone::LowerArmL},
}};

// The same bone on the other side.
HumanBone mirrored(HumanBone b) {
    const int side = sideOf(b);
    if (side == 0) return b;
    // Relies on the order of HumanBone: within a limb the right bones follow the left ones at a
    // fixed distance, and the legs come after the arms. A negative side is left, so LowerLegL
    // moves up by the leg distance to LowerLegR, and LowerLegR moves down by it.
    const std::size_t offset = index(HumanBone::UpperArmR) - index(HumanBone::UpperArmL);
    if (b >= HumanBone::UpperLegL) {
        const std::size_t leg = index(HumanBone::UpperLegR) - index(HumanBone::UpperLegL);
        return side < 0 ? HumanBone(index(b) + leg) : HumanBone(index(b) - leg);
    }
    return side < 0 ? HumanBone(index(b) + offset) : HumanBone(index(b) - offset);
}

const char* kLog = "skin";

}  // namespace

std::string_view pieceName(PieceKind k) {
    for (const PieceInfo& p : kPieces)
        if (p.kind == k) return p.name;
    return "?";
}

bool pieceFromName(std::string_view name, PieceKind& out) {
    for (const PieceInfo& p : kPieces)
        if (p.name == name) {
            out = p.kind;
            return true;
        }
    return false;
}

HumanBone defaultBone(PieceKind k) {
    for (const PieceInfo& p : kPieces)
        if (p.kind == k) return p.bone;
    return HumanBone::Head;
}

void SkinMaterialEntry::fields(eng::Fields& f) {
    f("name", name);
    f("color", color);
    f("texture", texture);
    f("emission", emission);
}
void SkinBoneEntry::fields(eng::Fields& f) {
    f("name", name);
    f("length", length);
    f("width", width);
    f("depth", depth);
    f("material", material);
}
void SkinPieceEntry::fields(eng::Fields& f) {
    f("kind", kind);
    f("bone", bone);
    f("material", material);
    f("scale", scale);
    f("separate", separate);
    f("mirror", mirror);
}
void SkinFile::fields(eng::Fields& f) {
    f("name", name);
    f("parkourGirl", parkourGirl);
    f("soldier", soldier);
    f("materials", materials);
    f("bones", bones);
    f("pieces", pieces);
}

float Skin::legLength() const {
    return shape(BoneShapeKind::UpperLeg).length + shape(BoneShapeKind::LowerLeg).length;
}

// For the fallback body, 0.44 + 0.43 m of leg and 0.08 m of foot depth put the hips at 0.95 m.
float Skin::hipHeight() const {
    return legLength() + ankleHeight();
}

Skin Skin::fallback() {
    Skin s;
    s.name = "plain";
    s.materials = {{.name = "skin", .color = {0.86f, 0.68f, 0.56f, 1}},
                   {.name = "cloth", .color = {0.35f, 0.42f, 0.55f, 1}},
                   {.name = "shoes", .color = {0.15f, 0.15f, 0.17f, 1}}};
    // The last argument is a slot in the list above: 0 skin, 1 cloth, 2 shoes.
    auto set = [&](BoneShapeKind k, float length, float width, float depth, int material) {
        s.bones[std::size_t(k)] = {length, width, depth, material};
    };
    set(BoneShapeKind::Hips, 0.12f, 0.30f, 0.20f, 1);
    set(BoneShapeKind::Spine, 0.18f, 0.29f, 0.18f, 1);
    set(BoneShapeKind::Chest, 0.25f, 0.36f, 0.21f, 1);
    set(BoneShapeKind::Neck, 0.08f, 0.10f, 0.10f, 0);
    set(BoneShapeKind::Head, 0.24f, 0.19f, 0.22f, 0);
    set(BoneShapeKind::UpperArm, 0.28f, 0.10f, 0.10f, 1);
    set(BoneShapeKind::LowerArm, 0.25f, 0.085f, 0.085f, 0);
    set(BoneShapeKind::Hand, 0.16f, 0.085f, 0.04f, 0);
    set(BoneShapeKind::UpperLeg, 0.44f, 0.15f, 0.15f, 1);
    set(BoneShapeKind::LowerLeg, 0.43f, 0.11f, 0.11f, 1);
    set(BoneShapeKind::Foot, 0.26f, 0.10f, 0.08f, 2);
    return s;
}

namespace {

int materialIndex(const Skin& s, const std::string& name) {
    for (std::size_t i = 0; i < s.materials.size(); ++i)
        if (s.materials[i].name == name) return int(i);
    return -1;
}

void readMaterials(const SkinFile& file, Skin& out, std::vector<std::string>& errors) {
    std::set<std::string, std::less<>> names;
    for (std::size_t i = 0; i < file.materials.size(); ++i) {
        const SkinMaterialEntry& m = file.materials[i];
        const std::string where = "materials[" + std::to_string(i) + "]";
        eng::Material made;
        made.name = m.name;
        made.texture = m.texture;
        made.emission = m.emission;
        if (m.name.empty()) errors.push_back("field '" + where + ".name' is missing");
        if (!names.insert(m.name).second)
            errors.push_back("field '" + where + ".name': '" + m.name + "' twice");
        if (!eng::colorFromHex(m.color, made.color))
            errors.push_back("field '" + where + ".color': '" + m.color + "' is no colour (#rrggbb)");
        // Added even when faulty, so that slot numbers stay equal to positions in the file and
        // later entries still find their material by name.
        out.materials.push_back(made);
    }
    if (file.materials.empty()) errors.push_back("field 'materials' is empty");
}

int material(const Skin& s, const std::string& name, const std::string& where,
             std::vector<std::string>& errors) {
    const int m = materialIndex(s, name);
    if (m < 0) errors.push_back("field '" + where + ".material': no material '" + name + "'");
    // An unknown name yields slot 0 so that reading can go on; the fault just added makes
    // skinFromFile refuse the skin.
    return std::max(m, 0);
}

void readBones(const SkinFile& file, Skin& out, std::vector<std::string>& errors) {
    std::array<bool, kBoneShapeCount> given{};
    for (std::size_t i = 0; i < file.bones.size(); ++i) {
        const SkinBoneEntry& b = file.bones[i];
        const std::string where = "bones[" + std::to_string(i) + "]";
        auto kind = shapeFromName(b.name);
        if (!kind) {
            errors.push_back("field '" + where + ".name': no bone '" + b.name + "'");
            continue;
        }
        if (given[std::size_t(*kind)]) errors.push_back("field '" + where + ".name': '" + b.name + "' twice");
        given[std::size_t(*kind)] = true;
        // Written as negated ranges so that NaN fails too. Depth alone may be 0, which means as
        // deep as wide: width 0.1 and depth 0 give a depth of 0.1.
        if (!(b.length > 0.f && b.length < 2.f) || !(b.width > 0.f && b.width < 2.f) ||
            !(b.depth >= 0.f && b.depth < 2.f))
            errors.push_back("field '" + where + "': lengths must be over 0 and under 2 m");
        out.bones[std::size_t(*kind)] = {b.length, b.width, b.depth > 0.f ? b.depth : b.width,
                                         material(out, b.material, where, errors)};
    }
    // A bone left out would keep BoneShape's 0.1 m defaults unnoticed, so each kind without an
    // entry is a fault.
    for (std::size_t k = 0; k < kBoneShapeCount; ++k)
        if (!given[k])
            errors.push_back("field 'bones': no bone '" + std::string(shapeName(BoneShapeKind(k))) + "'");
}

void readPieces(const SkinFile& file, Skin& out, std::vector<std::string>& errors) {
    for (std::size_t i = 0; i < file.pieces.size(); ++i) {
        const SkinPieceEntry& p = file.pieces[i];
        const std::string where = "pieces[" + std::to_string(i) + "]";
        SkinPiece made;
        if (!pieceFromName(p.kind, made.kind)) {
            errors.push_back("field '" + where + ".kind': no piece '" + p.kind + "'");
            continue;
        }
        made.bone = defaultBone(made.kind);
        if (!p.bone.empty()) {
            auto bone = boneFromName(p.bone);
            if (!bone) {
                errors.push_back("field '" + where + ".bone': no bone '" + p.bone + "'");
                continue;
            }
            made.bone = *bone;
        }
        made.material = material(out, p.material, where, errors);
        // A zero or negative scale counts as 1 and is not a fault.
        made.scale = p.scale > 0.f ? p.scale : 1.f;
        made.separate = p.separate;
        out.pieces.push_back(made);
        // Kneepads on LowerLegL become two pieces, the second on LowerLegR with the same material
        // and scale. A bone in the middle of the body has no other side, so mirror does nothing
        // there.
        if (p.mirror && sideOf(made.bone) != 0) {
            made.bone = mirrored(made.bone);
            out.pieces.push_back(made);
        }
    }
}

}  // namespace

bool skinFromFile(const SkinFile& file, Skin& out, std::vector<std::string>& errors) {
    // Only faults added from here on count, so entries the caller already had in the list do not
    // fail this skin.
    const std::size_t before = errors.size();
    out = Skin{};
    out.name = file.name;
    out.parkourGirl = file.parkourGirl;
    out.soldier = file.soldier;
    // Materials come first: bones and pieces look up their slots in out.materials.
    readMaterials(file, out, errors);
    readBones(file, out, errors);
    readPieces(file, out, errors);
    return errors.size() == before;
}

namespace {

bool tryLoad(eng::Engine& engine, std::string_view name, Skin& out) {
    const std::string path = engine.assetPath("skins/" + std::string(name) + ".json");
    SkinFile file;
    std::vector<std::string> errors;
    // skinFromFile runs only on a file that could be read. After a failure out may be half filled,
    // so the caller must not use it.
    if (eng::readDataFile(path, file, errors) && skinFromFile(file, out, errors)) return true;
    for (const std::string& e : errors)
        eng::Log::error(kLog, path + ": " + e);
    return false;
}

}  // namespace

Skin loadSkin(eng::Engine& engine, std::string_view name) {
    Skin s;
    if (tryLoad(engine, name, s)) return s;
    // A failed default is not tried twice. With a broken "girl" file its faults are logged, then
    // "runner" is tried, and the plain body comes only if that fails too.
    if (name != kDefaultSkin) {
        eng::Log::warn(kLog, "skin '" + std::string(name) + "' is shown as the default skin");
        if (tryLoad(engine, kDefaultSkin, s)) return s;
    }
    eng::Log::warn(kLog, "the default skin cannot be read either; a plain body is shown");
    return Skin::fallback();
}
