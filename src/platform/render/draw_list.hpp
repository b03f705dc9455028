#pragma once

// What one frame draws, gathered from the scene on the CPU: mesh renderers grouped by shape
// and texture into instanced batches (a level of a few thousand boxes is a handful of groups),
// the light and the camera. Kept apart from GL so the grouping can be checked headless.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/blob_shadow.hpp"
#include "platform/render/components.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"

namespace eng {

class Scene;

struct InstanceData {
    Mat4 model{1.f};
    Color color{1.f};
    Vec4 params{1.f, 1.f, 1.f, 0.f};  // tiling x, tiling y, world tiling (0/1), emission
};

struct DrawBatch {
    MeshKind kind = MeshKind::Box;
    std::uint64_t meshId = 0;  // Triangles: the renderer's mesh; 0 for built-in shapes
    // Triangles: where the corners come from; valid until the next gather (the batch goes then).
    const MeshRenderer* owner = nullptr;
    std::string texture;  // resolved name, never empty
    bool transparent = false;
    // Parts of skinned renderers: they move every frame (bodies animate), so they are kept
    // apart from the still world, whose shadows need not be drawn again for them.
    bool moving = false;
    std::vector<InstanceData> instances;
    std::vector<int> shadowCasters;  // indices into instances
    // Cast shadows but are not drawn in colour: the shadow of a far body's part whose colour is
    // drawn with a finer shape, in another batch.
    std::vector<InstanceData> shadowOnly;
};

// The six planes of a view (or light) volume, for leaving out what cannot be seen.
struct Frustum {
    Vec4 planes[6];  // inside where dot(plane.xyz, p) + plane.w >= 0
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool intersectsSphere(Vec3 centre, float radius) const;
};

// A sphere around an instance of a built-in shape (a box, plane, sphere, capsule or cylinder
// under `model`); triangle meshes have no known size and get an endless radius.
float boundingRadius(MeshKind kind, const Mat4& model);

// Where the frame is seen from, for drawing far bodies more simply: a skinned renderer farther
// than `farFrom` metres from `eye` draws its round parts with the far_ shapes (the distant_ ones
// for parts under 12 cm) and their shadows with the distant_ ones; beyond twice that it draws them with the
// distant_ shapes too and leaves out its details (parts a few centimetres across, under a pixel or two
// there). A far renderer casts as its farShadow says: into the shadow map, as a patch on the ground thrown
// along `sunDirection`, or not at all.
struct ViewDistance {
    Vec3 eye{0.f};
    float farFrom = std::numeric_limits<float>::infinity();
    Vec3 sunDirection = axis::down;
};

struct DrawList {
    std::vector<DrawBatch> batches;
    // Far figures' shadows as patches on the ground (see blobShadowOf): the patch's placement
    // in model, its strength in color.a, the length of its straight middle in params.x.
    std::vector<InstanceData> blobShadows;
    std::size_t meshCount = 0;
    void clear();
    // Gathers every live MeshRenderer and SkinnedMeshRenderer of `scene`; `resolveTexture`
    // maps a texture name to the one used.
    template <class Resolve>
    void gather(const Scene& scene, Resolve&& resolveTexture, const ViewDistance& view = {});
    void add(const MeshRenderer& renderer, const std::string& texture);
    // Every drawn part of a skinned renderer; `resolveTexture` as for gather.
    template <class Resolve>
    void add(const SkinnedMeshRenderer& renderer, Resolve&& resolveTexture, const ViewDistance& view = {});

  private:
    DrawBatch& batchFor(MeshKind kind, std::uint64_t meshId, const std::string& texture, bool transparent,
                        bool moving);
    enum class Detail { Full, Far, Distant };
    void addBlobShadow(const SkinnedMeshRenderer& renderer, Vec3 sunDirection);
    void addPart(const SkinnedMeshRenderer::Part& part, const Material& material, const Mat4& model,
                 const std::string& texture, bool castShadows, Detail detail);
};

}  // namespace eng

#include "platform/scene/scene.hpp"

namespace eng {

template <class Resolve>
void DrawList::gather(const Scene& scene, Resolve&& resolveTexture, const ViewDistance& view) {
    clear();
    for (MeshRenderer* r : scene.findComponents<MeshRenderer>())
        if (r->enabled()) add(*r, resolveTexture(r->texture));
    for (SkinnedMeshRenderer* r : scene.findComponents<SkinnedMeshRenderer>())
        if (r->enabled()) add(*r, resolveTexture, view);
}

template <class Resolve>
void DrawList::add(const SkinnedMeshRenderer& renderer, Resolve&& resolveTexture, const ViewDistance& view) {
    const float distance = glm::length(renderer.transform().position() - view.eye);
    const Detail detail = distance > 2.f * view.farFrom ? Detail::Distant
                          : distance > view.farFrom     ? Detail::Far
                                                        : Detail::Full;
    const bool castsParts =
        renderer.castShadows && (detail == Detail::Full || renderer.farShadow == FarShadow::ShadowMap);
    Mat4 model(1.f);
    for (const SkinnedMeshRenderer::Part& part : renderer.parts) {
        if (!renderer.partMatrix(part, model)) continue;
        const Material& m = *renderer.materialOf(part);
        addPart(part, m, model, resolveTexture(m.texture), castsParts, detail);
    }
    if (renderer.castShadows && detail != Detail::Full && renderer.farShadow == FarShadow::Blob)
        addBlobShadow(renderer, view.sunDirection);
}

}  // namespace eng
