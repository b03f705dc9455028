/*
 * Adds the player's feedback to the framework's damage handling: hits become head impacts and a
 * HUD flash, death swaps the HUD for the death screen and stops gameplay input, and a reset gives
 * input back. The overrides call the base class for the health itself and send their effects
 * through the player's event handler. The components they need are looked up on first use and kept
 * in handles, and a missing one just drops its effect.
 */
#include "player/fp_player_damage_handler.hpp"

#include <cmath>

#include "level/ui_controller.hpp"
#include "platform/framework/camera.hpp"
#include "platform/framework/motor.hpp"
#include "platform/framework/random_sound.hpp"
#include "platform/framework/time_scale_fade.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void FPPlayerDamageHandler::fields(Fields& f) {
    PlayerDamageHandler::fields(f);
    f("CameraShakeFactor", CameraShakeFactor);
    f("DieScreen", DieScreen);
    f("UI", UI);
    f("fall", fall);
    f("isFallCheck", isFallCheck);
    f("fallChecked", fallChecked);
}

void FPPlayerDamageHandler::bindEvents(EventBinder& b) {
    PlayerDamageHandler::bindEvents(b);
    b.onStart("Crouch", &FPPlayerDamageHandler::OnStart_Crouch);
    b.onStop("Crouch", &FPPlayerDamageHandler::OnStop_Crouch);
}

void FPPlayerDamageHandler::onEnable() {
    PlayerDamageHandler::onEnable();
    RefreshColliders();
}

void FPPlayerDamageHandler::onDisable() {
    PlayerDamageHandler::onDisable();
}

FPPlayerEventHandler* FPPlayerDamageHandler::events() {
    if (!m_FPPlayer) m_FPPlayer.reset(getComponent<FPPlayerEventHandler>());
    return m_FPPlayer.get();
}

FPCamera* FPPlayerDamageHandler::camera() {
    if (!m_FPCamera) m_FPCamera.reset(gameObject().getComponentInChildren<FPCamera>(true));
    return m_FPCamera.get();
}

CharacterController* FPPlayerDamageHandler::capsule() {
    // Searched from the root of the hierarchy, so the capsule may sit outside this object's own
    // children.
    if (!m_CharacterController)
        m_CharacterController.reset(
            transform().root().gameObject().getComponentInChildren<CharacterController>(true));
    return m_CharacterController.get();
}

void FPPlayerDamageHandler::shake(float strength) {
    if (auto* e = events()) e->HeadImpact.send(random01() < 0.5f ? strength : -strength);
}

void FPPlayerDamageHandler::Damage(float damage) {
    if (!isActiveAndEnabled()) return;
    PlayerDamageHandler::Damage(damage);
    if (auto* e = events()) e->HUDDamageFlash.send(DamageInfo{damage, {}});
    // At the default factor, 10 damage gives a shake of 0.2 to a random side.
    shake(damage * CameraShakeFactor);
}

void FPPlayerDamageHandler::Damage(const DamageInfo& info) {
    shake(10.f * CameraShakeFactor);
    if (!isActiveAndEnabled()) return;
    PlayerDamageHandler::Damage(info);
    GameObject* source = info.source.get();
    FPCamera* cam = camera();
    if (!source || !cam) return;
    m_DamageAngle = horizontalAngleTo(cam->transform().position(), cam->transform().forward(),
                                      source->transform().position());
    const float off = std::fabs(m_DamageAngle);
    // The weight grows with the angle from the view: a hit from dead ahead adds no sideways shake,
    // one at 15 degrees weighs 0.495, and beyond 30 degrees it is full.
    m_DamageAngleFactor = off > 30.f ? 1.f : lerp(0.f, 1.f, off * 0.033f);
    const float side = m_DamageAngle < 0.f ? 1.f : -1.f;
    if (auto* e = events()) e->HeadImpact.send(side * info.damage * CameraShakeFactor * m_DamageAngleFactor);
}

void FPPlayerDamageHandler::Die() {
    // Read before the base class handles the death, so that a repeated call does not trace a
    // second one.
    const bool alreadyDead = dead();
    PlayerDamageHandler::Die();
    if (!isActiveAndEnabled()) return;
    if (auto* e = events()) e->InputAllowGameplay.set(false);
    if (GameObject* ui = UI.get()) ui->setActive(false);
    if (GameObject* screen = DieScreen.get()) screen->setActive(true);
    if (UIController* hud = UIController::Instance.get()) hud->ShowAdButton();
    if (!alreadyDead) engine().trace().event("player_died", {{"player", gameObject().name}});
}

void FPPlayerDamageHandler::Reset() {
    PlayerDamageHandler::Reset();
    // Undoes the input lock set by Die and clears the damage flash; the HUD and the death screen
    // are not switched back here.
    if (auto* e = events()) {
        e->InputAllowGameplay.set(true);
        e->HUDDamageFlash.send(std::nullopt);
    }
    RefreshColliders();
}

// Makes physics ignore contacts between the capsule and the body's colliders. Disabled colliders
// are passed over, so the pairs are set again on enabling, on a reset and at both ends of a
// crouch.
void FPPlayerDamageHandler::RefreshColliders() {
    CharacterController* c = capsule();
    if (!c || !c->enabled()) return;
    auto& physics = engine().service<PhysicsWorld>();
    for (auto& body : BodyColliders)
        if (Collider* col = body.get(); col && col->enabled()) physics.ignoreCollision(*c, *col);
}

void FPPlayerDamageHandler::update() {
    auto* e = events();
    // A death during slow motion would otherwise leave the game slowed; the fade is asked for each
    // frame until the scale is back at 1.
    if (e && e->Dead.active() && time().timeScale() < 1.f) fadeTimeScale(engine().time(), 1.f, 0.05f);
}
