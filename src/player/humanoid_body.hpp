#pragma once

#include <string>

#include "platform/scene/component.hpp"
#include "player/body_builder.hpp"
#include "player/body_motions.hpp"

namespace eng {
class Animator;
class BodyAnimator;
}  // namespace eng

// One player body model: built from its skin file when it first wakes (skeleton, parts,
// pieces), with the animation controller of every move on its Animator. The framework's body
// animator on the same object (when there is one) sets the parameters and turns the spine
// toward the view; the body adds that twist to each pose. In first person the neck and head
// fold away, so the view from the eyes is never blocked by the body's own head. Each frame a
// ray down finds the ground a far body's shadow patch lies on.
class HumanoidBody : public eng::Component {
  public:
    std::string skin{kDefaultSkin};  // assets/skins/NAME.json

    void awake() override;
    // Finds the ground below the body for its far shadow (the renderer has no physics).
    void lateUpdate() override;
    void fields(eng::Fields& f) override { f("skin", skin); }

    const Skin& skinData() const { return m_skin; }
    const BodyMeasures& measures() const { return m_measures; }
    eng::GameObject* bone(HumanBone b) const { return m_body.bones[index(b)].get(); }
    eng::SkinnedMeshRenderer* renderer() const { return m_body.renderer.get(); }
    // Separate pieces on the head or neck (a hood, a cap, the eyes).
    const std::vector<eng::Handle<eng::GameObject>>& headPieces() const { return m_body.headPieces; }
    eng::Animator* animator() const { return m_animator.get(); }
    bool built() const { return m_built; }

  private:
    void adjustPose(eng::Pose& pose);

    Skin m_skin;
    BodyMeasures m_measures;
    BuiltBody m_body;
    BodyMotions m_motions;
    eng::Handle<eng::Animator> m_animator;
    eng::Handle<eng::BodyAnimator> m_bodyAnimator;
    bool m_built = false;
};
