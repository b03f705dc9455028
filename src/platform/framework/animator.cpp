/*
 * Runs the controller for a time step and writes its pose to the bound bones. Each pose is applied
 * to the rest transforms taken in bindBones, not to the bones' current ones, so poses do not add
 * up from frame to frame.
 */
#include "platform/framework/animator.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

void Animator::lateUpdate() {
    if (autoUpdate) advance(time().deltaTime());
}

void Animator::setController(std::shared_ptr<AnimationController> controller) {
    m_controller = std::move(controller);
    m_pose.clear();
}

void Animator::bindBones(std::vector<Handle<GameObject>> bones) {
    m_bones = std::move(bones);
    m_rest.clear();
    // A dead handle still gets an entry, which keeps m_rest in step with m_bones by index.
    for (const auto& b : m_bones)
        m_rest.push_back(b ? Rest{b->transform().localPosition(), b->transform().localRotation()} : Rest{});
}

void Animator::advance(float dt) {
    if (!m_controller) return;
    m_controller->update(dt, *this);
    m_controller->evaluate(*this, m_pose);
    if (poseHook) poseHook(m_pose);
    // Pose and skeleton may differ in size; extras on either side are left alone.
    const std::size_t n = std::min(m_pose.size(), m_bones.size());
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* bone = m_bones[i].get();
        if (!bone) continue;
        Transform& t = bone->transform();
        t.setLocalPositionAndRotation(m_rest[i].position + m_pose[i].offset,
                                      m_rest[i].rotation * m_pose[i].rotation);
    }
}

}  // namespace eng
