/*
 * Fills a component registry with pairs of name and type. One function adds the framework's own
 * types; the other calls the audio, physics, render, interface and network libraries' functions
 * and then that one, so a single call covers them all.
 */
#include "platform/framework/registration.hpp"

#include "platform/audio/registration.hpp"
#include "platform/framework/animator.hpp"
#include "platform/framework/animator_driver.hpp"
#include "platform/framework/body_animator.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/damage_handler.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/footstep_manager.hpp"
#include "platform/framework/input.hpp"
#include "platform/framework/mobile_hud.hpp"
#include "platform/framework/motor.hpp"
#include "platform/framework/touch_controls.hpp"
#include "platform/net/registration.hpp"
#include "platform/physics/registration.hpp"
#include "platform/render/registration.hpp"
#include "platform/scene/registry.hpp"
#include "platform/ui/registration.hpp"

namespace eng {

void registerFrameworkComponents(ComponentRegistry& registry) {
    // The string, not the C++ type name, is what scene files refer to, so renaming a class must
    // leave its string alone or saved scenes no longer find it.
    registry.add<Animator>("Animator");
    registry.add<AnimatorDriver>("AnimatorDriver");
    registry.add<BodyAnimator>("BodyAnimator");
    registry.add<FPCamera>("FPCamera");
    registry.add<PlayerDamageHandler>("PlayerDamageHandler");
    registry.add<FPPlayerEventHandler>("FPPlayerEventHandler");
    registry.add<FootstepManager>("FootstepManager");
    registry.add<FPInput>("FPInput");
    registry.add<MobileHUD>("MobileHUD");
    registry.add<FPMotor>("FPMotor");
    // The shared base TouchControl has no entry of its own, just the controls built on it and
    // their manager.
    registry.add<TouchController>("TouchController");
    registry.add<TouchLookPad>("TouchLookPad");
    registry.add<TouchButton>("TouchButton");
    registry.add<TouchUIManager>("TouchUIManager");
}

void registerEngineComponents(ComponentRegistry& registry) {
    registerAudioComponents(registry);
    registerPhysicsComponents(registry);
    registerRenderComponents(registry);
    registerUiComponents(registry);
    registerNetComponents(registry);
    registerFrameworkComponents(registry);
}

}  // namespace eng
