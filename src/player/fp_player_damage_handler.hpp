#pragma once

// The single-player character's damage and death: the framework keeps the health and turns
// hard landings into damage; this adds the camera shakes of every hit, the death screen in
// place of the HUD, input back on a reset, and keeps the capsule clear of the body's own
// colliders.

#include "platform/framework/damage_handler.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class FPCamera;
class FPMotor;
class CharacterController;
}  // namespace eng

class FPPlayerDamageHandler : public eng::PlayerDamageHandler {
  public:
    // Scales every camera shake this sends; 0.02 makes a fatal fall a firm jolt.
    float CameraShakeFactor = 0.02f;
    float m_DamageAngle = 0.f;        // degrees from the view to the last hit's source
    float m_DamageAngleFactor = 1.f;  // 0..1 weight of that hit's shake
    eng::Ref<eng::GameObject> DieScreen;
    eng::Ref<eng::GameObject> UI;
    bool fall = false;  // not used
    bool isFallCheck = false;
    bool fallChecked = false;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void fields(eng::Fields& f) override;
    void bindEvents(eng::EventBinder& b) override;

    using eng::PlayerDamageHandler::Damage;
    void Damage(float damage) override;
    void Damage(const eng::DamageInfo& info) override;
    void Die() override;
    void Reset() override;
    virtual void RefreshColliders();
    void OnStart_Crouch() { RefreshColliders(); }
    void OnStop_Crouch() { RefreshColliders(); }

  private:
    eng::FPPlayerEventHandler* events();
    eng::FPCamera* camera();
    eng::CharacterController* capsule();
    // A shake of `strength` to a random side.
    void shake(float strength);

    eng::Handle<eng::FPPlayerEventHandler> m_FPPlayer;
    eng::Handle<eng::FPCamera> m_FPCamera;
    eng::Handle<eng::FPMotor> m_controller;
    eng::Handle<eng::CharacterController> m_CharacterController;
};
