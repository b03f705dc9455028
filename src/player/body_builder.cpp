/*
 * Builds a figure from simple meshes hung on a tree of bone objects. The bones are created first,
 * since everything else refers to them; then the body's shapes and the pieces worn on it are
 * placed on those bones. Pieces not marked separate are drawn by the body's one renderer, while
 * each separate piece gets an object and a renderer of its own under its bone. Nearly all sizes
 * and offsets are fractions of the skin's bone measures, so the same recipes fit different builds.
 */
#include "player/body_builder.hpp"

#include "platform/render/skinned_mesh_renderer.hpp"
#include "platform/scene/scene.hpp"

using eng::Vec3;
using Part = eng::SkinnedMeshRenderer::Part;

namespace {

// Leaves the part's bone unset, as the recipes know only offsets; buildBody fills it in where the
// body's renderer draws the part.
Part part(const char* mesh, Vec3 position, Vec3 size, int material, Vec3 rotation = Vec3(0.f)) {
    Part p;
    p.mesh = mesh;
    p.position = position;
    p.size = size;
    p.material = material;
    p.rotation = rotation;
    return p;
}

// The body's own shapes on one bone: rounded limbs, a torso of overlapping ellipsoids.
std::vector<Part> boneParts(const Skin& s, HumanBone b) {
    // Offsets are measured from the bone's joint: torso, neck and head extend up along y, arms,
    // legs and hands hang down it, and positive z is the front, where the nose sits.
    const BoneShape& sh = s.shape(b);
    const float L = sh.length, w = sh.width, d = sh.depth;
    const int mat = sh.material;
    switch (shapeOf(b)) {
        case BoneShapeKind::Hips:
            return {part("low_sphere", {0, L * 0.3f, -0.01f}, {w, L * 1.9f, d}, mat)};
        case BoneShapeKind::Spine:
            // The waist: narrower than chest and hips, hidden at both ends inside them.
            return {part("low_cylinder", {0, L * 0.5f, 0}, {w * 0.86f, L * 0.6f, d * 0.86f}, mat)};
        case BoneShapeKind::Chest:
            return {part("low_sphere", {0, L * 0.48f, 0}, {w, L * 1.3f, d}, mat),
                    // The shoulders: a bar across the top so the arms meet the torso.
                    part("low_capsule", {0, L * 0.8f, -d * 0.05f}, {d * 0.7f, w * 0.4f, d * 0.7f}, mat,
                         {0, 0, 90})};
        case BoneShapeKind::Neck:
            return {part("low_cylinder", {0, L * 0.45f, 0}, {w, L * 0.75f, d}, mat)};
        case BoneShapeKind::Head:
            return {part("low_sphere", {0, L * 0.5f, 0.01f}, {w, L, d}, mat),
                    part("low_sphere", {0, L * 0.38f, d * 0.45f}, {w * 0.16f, L * 0.18f, d * 0.22f},
                         mat)};  // nose
        case BoneShapeKind::UpperArm:
        case BoneShapeKind::LowerArm:
        case BoneShapeKind::UpperLeg:
        case BoneShapeKind::LowerLeg:
            // The extra quarter of the width lengthens the capsule so that neighbouring limbs
            // overlap at the joint. With L 0.4 and w 0.1 its y size is 0.2 + 0.025 = 0.225,
            // centred 0.2 below the joint.
            return {part("low_capsule", {0, -L * 0.5f, 0}, {w, L * 0.5f + w * 0.25f, d}, mat)};
        case BoneShapeKind::Hand:
            return {part("low_sphere", {0, -L * 0.42f, 0}, {w, L * 0.85f, d * 1.2f}, mat),
                    part("low_capsule", {0, -L * 0.2f, d * 0.5f}, {d * 0.8f, L * 0.22f, d * 0.8f}, mat,
                         {-30, 0, 0})};
        case BoneShapeKind::Foot:
            // The foot's length runs forward along z, and d is its height, so both shapes are
            // centred half of d below the joint.
            return {part("box", {0, -d * 0.5f, L * 0.22f}, {w, d, L * 0.78f}, mat),
                    part("low_sphere", {0, -d * 0.5f, L * 0.6f}, {w, d, L * 0.4f}, mat)};
    }
    return {};
}

}  // namespace

// The scale multiplies sizes but not positions, so a scaled piece grows around its own centres and
// stays in place: at 1.2 an eye is 0.0432 high instead of 0.036, still at 0.52 of the head's
// length. Sizes given as plain numbers, such as eyes and pouches, do not follow the bone's
// measures.
std::vector<Part> pieceParts(const Skin& s, const SkinPiece& piece) {
    const BoneShape& sh = s.shape(piece.bone);
    const float L = sh.length, w = sh.width, d = sh.depth, k = piece.scale;
    const int m = piece.material;
    switch (piece.kind) {
        case PieceKind::Eyes:
            return {
                part("low_sphere", {-w * 0.2f, L * 0.52f, d * 0.44f}, Vec3(0.03f, 0.036f, 0.02f) * k, m),
                part("low_sphere", {w * 0.2f, L * 0.52f, d * 0.44f}, Vec3(0.03f, 0.036f, 0.02f) * k, m),
                part("box", {-w * 0.2f, L * 0.62f, d * 0.43f}, Vec3(0.045f, 0.01f, 0.015f) * k, m, {0, 0, 8}),
                part("box", {w * 0.2f, L * 0.62f, d * 0.43f}, Vec3(0.045f, 0.01f, 0.015f) * k, m,
                     {0, 0, -8})};
        case PieceKind::Hair:
            // Slightly wider and deeper than the head so that it covers it, and shifted back so
            // that the face stays free.
            return {
                part("low_sphere", {0, L * 0.6f, -d * 0.07f}, Vec3(w * 1.08f, L * 0.92f, d * 1.06f) * k, m),
                part("low_sphere", {0, L * 0.82f, d * 0.22f}, Vec3(w * 0.9f, L * 0.3f, d * 0.5f) * k,
                     m)};  // fringe
        case PieceKind::Ponytail:
            return {part("low_sphere", {0, L * 0.72f, -d * 0.5f}, Vec3(0.07f, 0.07f, 0.07f) * k, m),
                    part("low_capsule", {0, L * 0.42f, -d * 0.66f}, Vec3(0.075f, 0.13f, 0.07f) * k, m,
                         {22, 0, 0})};
        case PieceKind::Hood:
            return {
                part("low_sphere", {0, L * 0.54f, -d * 0.14f}, Vec3(w * 1.3f, L * 1.12f, d * 1.22f) * k, m),
                // The gathered cloth at the back of the neck.
                part("low_sphere", {0, -L * 0.05f, -d * 0.42f}, Vec3(w * 1.2f, L * 0.35f, d * 0.5f) * k, m)};
        case PieceKind::Cap:
            return {
                part("low_sphere", {0, L * 0.76f, -0.005f}, Vec3(w * 1.1f, L * 0.56f, d * 1.08f) * k, m),
                part("box", {0, L * 0.66f, d * 0.56f}, Vec3(w * 0.8f, 0.016f, d * 0.48f) * k, m, {-4, 0, 0})};
        case PieceKind::Helmet:
            return {part("low_sphere", {0, L * 0.8f, -0.01f}, Vec3(w * 1.24f, L * 0.66f, d * 1.22f) * k, m),
                    part("low_cylinder", {0, L * 0.64f, -0.01f}, Vec3(w * 1.32f, 0.008f, d * 1.3f) * k, m)};
        case PieceKind::Vest:
            // Deeper than the chest, so it shows in front and behind. Its front face lies at 0.57
            // of d at scale 1, and the pouches are centred just ahead of that.
            return {part("box", {0, L * 0.4f, 0}, Vec3(w * 0.86f, L * 0.95f, d * 1.14f) * k, m),
                    part("box", {-w * 0.22f, L * 0.3f, d * 0.64f}, Vec3(0.09f, 0.1f, 0.05f) * k, m),
                    part("box", {0, L * 0.3f, d * 0.64f}, Vec3(0.09f, 0.1f, 0.05f) * k, m),
                    part("box", {w * 0.22f, L * 0.3f, d * 0.64f}, Vec3(0.09f, 0.1f, 0.05f) * k, m),
                    part("box", {-w * 0.26f, L * 0.92f, 0}, Vec3(0.08f, 0.03f, d * 1.1f) * k, m),
                    part("box", {w * 0.26f, L * 0.92f, 0}, Vec3(0.08f, 0.03f, d * 1.1f) * k, m)};
        case PieceKind::Backpack:
            // The 0.085 is half of the 0.17 depth, so at scale 1 the pack's near face touches the
            // back of the chest at -d * 0.5. The pocket is centred on its far face.
            return {part("box", {0, L * 0.42f, -d * 0.5f - 0.085f}, Vec3(w * 0.78f, L * 1.15f, 0.17f) * k, m),
                    part("box", {0, L * 0.2f, -d * 0.5f - 0.17f}, Vec3(w * 0.6f, L * 0.45f, 0.05f) * k, m),
                    part("box", {-w * 0.24f, L * 0.95f, 0}, Vec3(0.045f, 0.03f, d * 1.08f) * k, m),
                    part("box", {w * 0.24f, L * 0.95f, 0}, Vec3(0.045f, 0.03f, d * 1.08f) * k, m),
                    part("box", {-w * 0.24f, L * 0.5f, d * 0.5f}, Vec3(0.045f, L * 0.85f, 0.02f) * k, m),
                    part("box", {w * 0.24f, L * 0.5f, d * 0.5f}, Vec3(0.045f, L * 0.85f, 0.02f) * k, m)};
        case PieceKind::Belt:
            return {part("low_cylinder", {0, L * 0.75f, -0.01f}, Vec3(w * 1.02f, 0.025f, d * 1.04f) * k, m),
                    part("box", {0, L * 0.75f, d * 0.52f}, Vec3(0.06f, 0.045f, 0.02f) * k, m)};
        case PieceKind::Kneepads:
            return {part("low_sphere", {0, -0.02f, w * 0.42f}, Vec3(w * 0.95f, 0.11f, 0.07f) * k, m)};
        case PieceKind::Watch:
            // At 0.85 of the length down the bone, near its far end, and wider than the limb so
            // that it shows around it.
            return {part("low_cylinder", {0, -L * 0.85f, 0}, Vec3(w * 1.18f, 0.018f, d * 1.18f) * k, m)};
    }
    return {};
}

// Each call creates new bones and separate pieces but reuses a renderer already on the body, so
// objects from an earlier build are the caller's to remove.
BuiltBody buildBody(eng::GameObject& body, const Skin& skin, const BodyMeasures& measures) {
    eng::Scene& scene = body.scene();
    BuiltBody out;
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
        const HumanBone b = HumanBone(i);
        const auto parent = boneParent(b);
        // Needs each parent to come before its children in HumanBone, because the parent's object
        // is looked up among those already created. A bone without a parent hangs on the body
        // itself.
        eng::Transform& under = parent ? out.bones[index(*parent)]->transform() : body.transform();
        eng::GameObject& bone = scene.createObject(std::string(boneName(b)));
        bone.transform().setParent(&under, false);
        // The rest offset is relative to the parent, so the parent is set first.
        bone.transform().setLocalPosition(measures.rest[i]);
        bone.layer = body.layer;
        out.bones[i].reset(&bone);
    }
    auto& renderer = body.getComponent<eng::SkinnedMeshRenderer>()
                         ? *body.getComponent<eng::SkinnedMeshRenderer>()
                         : body.addComponent<eng::SkinnedMeshRenderer>();
    renderer.setMaterials(skin.materials);
    // A reused renderer may still hold the parts of an earlier skin.
    renderer.parts.clear();
    // Far away the body's shadow is a patch on the ground below it, as wide as the chest and as
    // tall as the body standing; its separate pieces are part of that patch.
    renderer.farShadow = eng::FarShadow::Blob;
    // The standing height is the head joint's height in a fresh pose plus the head's length: a
    // joint at 1.5 and a head of 0.25 give 1.75.
    const float top = boneFrame(measures, eng::Pose(kHumanBoneCount), HumanBone::Head).position.y +
                      skin.shape(HumanBone::Head).length;
    renderer.figure = eng::Vec2(skin.shape(HumanBone::Chest).width, top);
    for (std::size_t i = 0; i < kHumanBoneCount; ++i)
        for (Part p : boneParts(skin, HumanBone(i))) {
            p.bone = out.bones[i];
            renderer.parts.push_back(p);
        }
    for (const SkinPiece& piece : skin.pieces) {
        // The pieces may name any bone, so they wait until the whole skeleton exists.
        eng::GameObject* bone = out.bones[index(piece.bone)].get();
        if (!piece.separate) {
            for (Part p : pieceParts(skin, piece)) {
                p.bone.reset(bone);
                renderer.parts.push_back(p);
            }
            continue;
        }
        eng::GameObject& obj = scene.createObject(std::string(pieceName(piece.kind)));
        obj.transform().setParent(&bone->transform(), false);
        obj.layer = body.layer;
        auto& r = obj.addComponent<eng::SkinnedMeshRenderer>();
        r.setMaterials(skin.materials);
        // These parts get no bone, since the object holding them is itself a child of the bone and
        // their offsets count from there.
        r.parts = pieceParts(skin, piece);
        r.farShadow = eng::FarShadow::None;
        out.pieces.emplace_back(&obj);
        // Head pieces are listed in both places and refer to the same objects, so the caller can
        // treat them apart from the rest.
        if (piece.bone == HumanBone::Head || piece.bone == HumanBone::Neck) out.headPieces.emplace_back(&obj);
    }
    // Only the body's renderer is returned here; those of separate pieces are reached through
    // their objects.
    out.renderer.reset(&renderer);
    return out;
}
