#include "player/humanoid_body.hpp"

#include "platform/framework/animator.hpp"
#include "platform/framework/body_animator.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/blob_shadow.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"
#include "platform/scene/scene.hpp"
#include "player/body_controller.hpp"

namespace {
// A folded neck: small enough to vanish, not zero, so nothing divides by it.
constexpr float kFolded = 1e-3f;
// The ray for the ground starts this far above the feet (inside the player's own capsule, which
// a ray starting in it does not hit; above a step the feet stand a little into) and looks as
// far down as a far shadow patch still shows.
constexpr float kGroundRayStart = 0.5f;
}  // namespace

void HumanoidBody::awake() {
    if (m_built) return;
    // A copy of a built body comes with the original's skeleton: it is built anew, so its
    // parts and animator point at bones of its own.
    for (eng::Transform* child : std::vector<eng::Transform*>(transform().children()))
        if (child->gameObject().name == boneName(HumanBone::Hips)) {
            child->gameObject().setActive(false);
            scene().destroy(child->gameObject());
        }
    m_skin = loadSkin(engine(), skin);
    m_measures = BodyMeasures::of(m_skin);
    m_body = buildBody(gameObject(), m_skin, m_measures);
    m_motions = BodyMotions::make(m_measures);
    eng::Animator* a = getComponent<eng::Animator>();
    if (!a) a = &gameObject().addComponent<eng::Animator>();
    m_animator.reset(a);
    m_bodyAnimator.reset(getComponent<eng::BodyAnimator>());
    a->setController(makeBodyController(m_motions));
    std::vector<eng::Handle<eng::GameObject>> bones(m_body.bones.begin(), m_body.bones.end());
    a->bindBones(std::move(bones));
    a->poseHook = [this](eng::Pose& pose) { adjustPose(pose); };
    m_built = true;
}

void HumanoidBody::lateUpdate() {
    eng::SkinnedMeshRenderer* r = renderer();
    if (!r) return;
    r->ground.found = false;
    auto* physics = engine().findService<eng::PhysicsWorld>();
    if (!physics) return;
    const eng::Vec3 from = transform().position() + eng::axis::up * kGroundRayStart;
    if (const eng::RaycastHit hit =
            physics->raycast(from, eng::axis::down, kGroundRayStart + eng::kBlobFadeHeight)) {
        r->ground.found = true;
        r->ground.point = hit.point;
        r->ground.normal = hit.normal;
    }
}

void HumanoidBody::adjustPose(eng::Pose& pose) {
    const bool firstPerson = m_animator && m_animator->getBool("IsFirstPerson");
    if (eng::BodyAnimator* b = m_bodyAnimator.get()) {
        // The spine takes its share of the turn toward the view, the head the rest; the head
        // also nods with the view, the chest a little (not in first person, where a bending
        // chest would come up under the eyes).
        const eng::Vec2 spine = b->spine();
        const float share = b->SpineTwistShare > 0.01f ? b->SpineTwistShare : 1.f;
        const float full = spine.x / share;
        const float pitch = eng::clamp(spine.y, -60.f, 60.f);
        const float bend = firstPerson ? 0.f : pitch * 0.2f;
        auto turn = [&](HumanBone bone, eng::Quat by) {
            pose[index(bone)].rotation = by * pose[index(bone)].rotation;
        };
        turn(HumanBone::Spine, rotY(spine.x * 0.4f) * rotX(bend * 0.5f));
        turn(HumanBone::Chest, rotY(spine.x * 0.6f) * rotX(bend * 0.5f));
        turn(HumanBone::Head, rotY(full - spine.x) * rotX(pitch * 0.6f - bend));
    }
    if (eng::GameObject* neck = bone(HumanBone::Neck))
        neck->transform().setLocalScale(eng::Vec3(firstPerson ? kFolded : 1.f));
}
