/*
 * Works out where each rigid part stands and what it is drawn with: partMatrix checks the part's
 * material slot, then its bone, and gives no matrix if either rules the part out.
 */
#include "platform/render/skinned_mesh_renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/game_object.hpp"

namespace eng {

void SkinnedMeshRenderer::fields(Fields& f) {
    f("materials", m_materials);
    f("parts", parts);
    f("castShadows", castShadows);
}

const Material* SkinnedMeshRenderer::materialOf(const Part& part) const {
    if (part.material < 0 || std::size_t(part.material) >= m_materials.size()) return nullptr;
    return &m_materials[std::size_t(part.material)];
}

bool SkinnedMeshRenderer::partMatrix(const Part& part, Mat4& out) const {
    const Material* m = materialOf(part);
    if (!m || m->drawsNothing) return false;
    const GameObject* bone = part.bone ? part.bone.get() : &gameObject();
    if (!bone->activeInHierarchy()) return false;
    // Read right to left: scale the shape, turn it, shift it, then follow the bone.
    out = bone->transform().localToWorld() * glm::translate(Mat4(1.f), part.position) *
          glm::mat4_cast(euler(part.rotation)) * glm::scale(Mat4(1.f), part.size);
    return true;
}

}  // namespace eng
