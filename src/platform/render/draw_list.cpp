#include "platform/render/draw_list.hpp"

#include "platform/scene/game_object.hpp"
#include "platform/scene/transform.hpp"

namespace eng {

void DrawList::clear() {
    // Keep the batches' storage: the same level gathers into the same groups every frame.
    for (DrawBatch& b : batches) {
        b.instances.clear();
        b.shadowCasters.clear();
    }
    meshCount = 0;
}

void DrawList::add(const MeshRenderer& r, const std::string& texture) {
    MeshKind kind = r.kind();
    std::uint64_t meshId = kind == MeshKind::Triangles ? r.meshId() : 0;
    if (kind == MeshKind::Triangles && (r.vertices.empty() || r.triangles.size() < 3)) return;
    bool transparent = r.color.a < 0.999f;
    DrawBatch* batch = nullptr;
    for (DrawBatch& b : batches)
        if (b.kind == kind && b.meshId == meshId && b.texture == texture && b.transparent == transparent) {
            batch = &b;
            break;
        }
    if (!batch) {
        batches.push_back({});
        batch = &batches.back();
        batch->kind = kind;
        batch->meshId = meshId;
        batch->texture = texture;
        batch->transparent = transparent;
    }
    if (kind == MeshKind::Triangles) batch->owner = &r;
    InstanceData d;
    d.model = r.transform().localToWorld();
    d.color = r.color;
    d.params = Vec4(r.tiling.x, r.tiling.y, r.worldTiling ? 1.f : 0.f, clamp01(r.emission));
    if (r.castShadows && !transparent) batch->shadowCasters.push_back(int(batch->instances.size()));
    batch->instances.push_back(d);
    ++meshCount;
}

}  // namespace eng
