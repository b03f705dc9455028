#include "platform/render/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/render/mesh.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/transform.hpp"

namespace eng {

Frustum Frustum::fromMatrix(const Mat4& m) {
    // Rows of the matrix added and subtracted (Gribb and Hartmann), normalised so the plane
    // distance is in world units.
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    Frustum f;
    f.planes[0] = row(3) + row(0);
    f.planes[1] = row(3) - row(0);
    f.planes[2] = row(3) + row(1);
    f.planes[3] = row(3) - row(1);
    f.planes[4] = row(3) + row(2);
    f.planes[5] = row(3) - row(2);
    for (Vec4& p : f.planes) {
        float len = glm::length(Vec3(p));
        if (len > 0.f) p /= len;
    }
    return f;
}

bool Frustum::intersectsSphere(Vec3 c, float r) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

float boundingRadius(MeshKind kind, const Mat4& model) {
    Vec3 half(0.5f);
    switch (kind) {
        case MeshKind::Box:
            half = Vec3(0.5f);
            break;
        case MeshKind::Plane:
            half = Vec3(0.5f, 0.f, 0.5f);
            break;
        case MeshKind::Sphere:
        case MeshKind::LowSphere:
        case MeshKind::FarSphere:
        case MeshKind::DistantSphere:
            return (kind == MeshKind::DistantSphere ? 0.5f * kDistantSphereWidening : 0.5f) *
                   std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                             glm::length(Vec3(model[2]))});
        case MeshKind::Capsule:
        case MeshKind::Cylinder:
        case MeshKind::LowCapsule:
        case MeshKind::LowCylinder:
        case MeshKind::FarCapsule:
        case MeshKind::FarCylinder:
            half = Vec3(0.5f, 1.f, 0.5f);
            break;
        case MeshKind::DistantCapsule:
        case MeshKind::DistantCylinder:
            half = Vec3(0.5f * kDistantRoundWidening, 1.f, 0.5f * kDistantRoundWidening);
            break;
        case MeshKind::Triangles:
            return std::numeric_limits<float>::infinity();
    }
    Vec3 a = Vec3(model[0]) * half.x, b = Vec3(model[1]) * half.y, c = Vec3(model[2]) * half.z;
    return std::sqrt(glm::dot(a, a) + glm::dot(b, b) + glm::dot(c, c));
}

void DrawList::clear() {
    // Keep the built-in shapes' batches and their storage: the same level gathers into the same
    // groups every frame. A triangle mesh's batch belongs to that one renderer, which may be
    // gone by the next frame, so it goes.
    std::erase_if(batches, [](const DrawBatch& b) { return b.kind == MeshKind::Triangles; });
    for (DrawBatch& b : batches) {
        b.instances.clear();
        b.shadowCasters.clear();
        b.shadowOnly.clear();
    }
    blobShadows.clear();
    meshCount = 0;
}

DrawBatch& DrawList::batchFor(MeshKind kind, std::uint64_t meshId, const std::string& texture,
                              bool transparent, bool moving) {
    for (DrawBatch& b : batches)
        if (b.kind == kind && b.meshId == meshId && b.texture == texture && b.transparent == transparent &&
            b.moving == moving)
            return b;
    batches.push_back({});
    DrawBatch& b = batches.back();
    b.kind = kind;
    b.meshId = meshId;
    b.texture = texture;
    b.transparent = transparent;
    b.moving = moving;
    return b;
}

void DrawList::add(const MeshRenderer& r, const std::string& texture) {
    MeshKind kind = r.kind();
    std::uint64_t meshId = kind == MeshKind::Triangles ? r.meshId() : 0;
    if (kind == MeshKind::Triangles && (r.vertices.empty() || r.triangles.size() < 3)) return;
    bool transparent = r.color.a < 0.999f;
    DrawBatch& batch = batchFor(kind, meshId, texture, transparent, /*moving=*/false);
    if (kind == MeshKind::Triangles) batch.owner = &r;
    InstanceData d;
    d.model = r.transform().localToWorld();
    d.color = r.color;
    d.params = Vec4(r.tiling.x, r.tiling.y, r.worldTiling ? 1.f : 0.f, clamp01(r.emission));
    if (r.castShadows && !transparent) batch.shadowCasters.push_back(int(batch.instances.size()));
    batch.instances.push_back(d);
    ++meshCount;
}

void DrawList::addBlobShadow(const SkinnedMeshRenderer& r, Vec3 sunDirection) {
    const auto blob = blobShadowOf(r.transform().position(), r.figure, r.ground, sunDirection);
    if (!blob) return;
    InstanceData d;
    d.model = blob->model;
    d.color = Color(0.f, 0.f, 0.f, blob->strength);
    d.params = Vec4(blob->coreLength, 0.f, 0.f, 0.f);
    blobShadows.push_back(d);
}

void DrawList::addPart(const SkinnedMeshRenderer::Part& part, const Material& m, const Mat4& model,
                       const std::string& texture, bool castShadows, Detail level) {
    // A detail a few centimetres across (an eye, a buckle) throws no shadow worth its triangles.
    const float largest = std::max({part.size.x, part.size.y, part.size.z});
    const bool detail = largest < 0.07f;
    // Parts about a hand's width (a toe, the neck, the details) are under ten pixels on a far
    // body: the four-sided shapes outline them as well at half the triangles.
    const bool small = largest < 0.12f;
    if (detail && level == Detail::Distant) return;
    // Parts are built-in shapes only: a triangle list belongs to a MeshRenderer of its own.
    MeshKind kind = meshKindFromName(part.mesh);
    if (kind == MeshKind::Triangles) kind = MeshKind::Box;
    // A far body's shadow is a soft blob of a few texels: the cheapest shapes draw it as well.
    const MeshKind shadowKind = level == Detail::Full ? kind : distantShapeOf(kind);
    if (level == Detail::Far) kind = small ? distantShapeOf(kind) : farShapeOf(kind);
    if (level == Detail::Distant) kind = distantShapeOf(kind);
    const bool transparent = m.color.a < 0.999f;
    InstanceData d;
    d.model = model;
    d.color = m.color;
    // Body textures wrap each part (per face), so a small part is not one blur of a texel.
    d.params = Vec4(m.tiling.x, m.tiling.y, 0.f, clamp01(m.emission));
    if (castShadows && !transparent && !detail) {
        if (shadowKind == kind) {
            DrawBatch& batch = batchFor(kind, 0, texture, transparent, /*moving=*/true);
            batch.shadowCasters.push_back(int(batch.instances.size()));
        } else {
            batchFor(shadowKind, 0, texture, transparent, /*moving=*/true).shadowOnly.push_back(d);
        }
    }
    // Looked up after the shadow's batch, which may have grown the list.
    batchFor(kind, 0, texture, transparent, /*moving=*/true).instances.push_back(d);
    ++meshCount;
}

}  // namespace eng
