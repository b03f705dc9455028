#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/anim/animation_controller.hpp"
#include "platform/anim/parameters.hpp"
#include "platform/anim/pose.hpp"
#include "platform/scene/component.hpp"

namespace eng {

// An animation controller's parameters by name (floats, bools, ints and triggers) and, when a
// model gives it one, the controller and the bones its poses move. Game code and the body
// animator write the parameters; advance() runs the controller and poses the bones.
//
// Bone i of the controller's poses is bones()[i]: its local rotation becomes its rest rotation
// turned by the pose, its local position the rest position plus the pose's offset.
class Animator : public Component, public AnimationParameters {
  public:
    // Advance once a frame by itself (in the late step). A body animator that sets the
    // parameters in its own late step turns this off and advances the animator after them.
    bool autoUpdate = true;

    void fields(Fields& f) override { f("autoUpdate", autoUpdate); }
    void lateUpdate() override;

    void setController(std::shared_ptr<AnimationController> controller);
    AnimationController* controller() const { return m_controller.get(); }
    // The bones, by the controller's bone index; their rest is their transform now.
    void bindBones(std::vector<Handle<GameObject>> bones);
    const std::vector<Handle<GameObject>>& bones() const { return m_bones; }
    // The model's last word on each pose before it reaches the bones (a look-at, a twist).
    std::function<void(Pose&)> poseHook;

    // Runs the controller `dt` seconds on and poses the bones; nothing without a controller.
    void advance(float dt);
    const Pose& pose() const { return m_pose; }

  private:
    struct Rest {
        Vec3 position{0.f};
        Quat rotation = kIdentity;
    };
    std::shared_ptr<AnimationController> m_controller;
    std::vector<Handle<GameObject>> m_bones;
    std::vector<Rest> m_rest;
    Pose m_pose;
};

}  // namespace eng
