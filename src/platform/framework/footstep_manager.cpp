/*
 * Plays a footstep sound that suits the ground each time the camera's bob reports a step. The
 * callback added in onEnable leads to onFootstep, which takes the texture of the collider under
 * the motor, looks it up in SurfaceTypes and plays one of that entry's sounds. The camera and
 * motor are looked up once in awake, and steps make no sound without them.
 */
#include "platform/framework/footstep_manager.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/motor.hpp"
#include "platform/framework/random_sound.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

void FootstepManager::fields(Fields& f) {
    FPComponent::fields(f);
    f("SurfaceTypes", SurfaceTypes);
    f("PitchRange", PitchRange);
    f("AutoFootsteps", AutoFootsteps);
    f("Seed", Seed);
}

void FootstepManager::awake() {
    m_random.seed(std::uint32_t(Seed));
    FPComponent::awake();
    if (!m_Audio) {
        auto& source = gameObject().addComponent<AudioSource>();
        source.playOnAwake = false;
        m_Audio.reset(&source);
    }
    // The search starts at the root because the camera and motor may sit on other objects of the
    // player.
    GameObject& root = transform().root().gameObject();
    m_camera.reset(root.getComponentInChildren<FPCamera>(true));
    m_motor.reset(root.getComponentInChildren<FPMotor>(true));
}

void FootstepManager::onEnable() {
    FPComponent::onEnable();
    if (auto* cam = m_camera.get())
        cam->BobStepCallback.add(HandlerOwner(this), [this] {
            // The flag is read at each step, so it can be switched while the component is enabled.
            if (AutoFootsteps) onFootstep();
        });
}

void FootstepManager::onDisable() {
    // Pairs with the add in onEnable; otherwise every further enabling would add another callback
    // and double the steps.
    if (auto* cam = m_camera.get()) cam->BobStepCallback.removeOwner(this);
    FPComponent::onDisable();
}

void FootstepManager::onFootstep() {
    FPMotor* motor = m_motor.get();
    if (!motor || !motor->grounded()) return;
    int surface = surfaceForTexture(groundTexture());
    // An unknown or missing texture gives -1 and falls back to entry 0. With no surface types at
    // all, playSound rejects index 0 and nothing plays.
    playSound(surface < 0 ? 0 : surface);
}

std::string FootstepManager::groundTexture() const {
    FPMotor* motor = m_motor.get();
    CharacterController* c = motor ? motor->controller() : nullptr;
    Collider* ground = c ? c->ground() : nullptr;
    if (!ground) return {};
    auto* r = ground->gameObject().getComponent<MeshRenderer>();
    return r ? r->texture : std::string();
}

int FootstepManager::surfaceForTexture(std::string_view texture) const {
    if (texture.empty()) return -1;
    // The first match wins: a texture listed under entries 1 and 3 gives 1.
    for (std::size_t i = 0; i < SurfaceTypes.size(); ++i)
        for (const auto& t : SurfaceTypes[i].Textures)
            if (t == texture) return int(i);
    return -1;
}

bool FootstepManager::playSound(int surfaceIndex) {
    if (surfaceIndex < 0 || std::size_t(surfaceIndex) >= SurfaceTypes.size()) return false;
    return playSound(SurfaceTypes[std::size_t(surfaceIndex)]);
}

bool FootstepManager::playSound(const SurfaceType& surface) {
    AudioSource* source = m_Audio.get();
    if (!source) return false;
    // m_lastSound is overwritten even when no sound was picked; it is then empty and the result is
    // false.
    m_lastSound = playRandomSound(*source, surface.Sounds, PitchRange, time().timeScale(), m_random);
    return !m_lastSound.empty();
}

}  // namespace eng
