/*
 * Turns hard landings and other damage into lost health, and the loss of the last health into a
 * delayed death. A FallImpact message becomes an amount that passes through both Damage overloads;
 * the second lowers CurrentHealth and, once nothing is left, sets a timer that calls Die. Die
 * switches the player's activities and announces the death, while Reset cancels a waiting timer
 * and restores health, colliders and state. Fall sounds, the death delay and random01 share the
 * m_random generator, so an extra draw in one shifts the results of the others.
 */
#include "platform/framework/damage_handler.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/framework/random_sound.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

// CurrentHealth is not listed: awake derives it from MaxHealth, which must hold its final value by
// then.
void PlayerDamageHandler::fields(Fields& f) {
    FPComponent::fields(f);
    f("MaxHealth", MaxHealth);
    f("MinDeathDelay", MinDeathDelay);
    f("MaxDeathDelay", MaxDeathDelay);
    f("AllowFallDamage", AllowFallDamage);
    f("FallImpactThreshold", FallImpactThreshold);
    f("DeathOnFallImpactThreshold", DeathOnFallImpactThreshold);
    f("FallImpactPitch", FallImpactPitch);
    f("FallImpactSounds", FallImpactSounds);
    f("DeathSound", DeathSound);
    f("DeathSpawnObjects", DeathSpawnObjects);
    f("BodyColliders", BodyColliders);
    f("Seed", Seed);
}

void PlayerDamageHandler::awake() {
    CurrentHealth = MaxHealth;
    m_random.seed(std::uint32_t(Seed));
    FPComponent::awake();
    if (!m_Audio) {
        auto& source = gameObject().addComponent<AudioSource>();
        source.playOnAwake = false;
        m_Audio.reset(&source);
    }
}

void PlayerDamageHandler::bindEvents(EventBinder& b) {
    b.onMessage("FallImpact", &PlayerDamageHandler::OnMessage_FallImpact);
}

float PlayerDamageHandler::random01() {
    return std::uniform_real_distribution<float>(0.f, 1.f)(m_random);
}

// A missing player handler, or one that is not an FPPlayerEventHandler, counts as alive.
bool PlayerDamageHandler::dead() const {
    auto* p = fpPlayer();
    return p && p->Dead.active();
}

void PlayerDamageHandler::OnMessage_FallImpact(float impact) {
    if (dead() || !AllowFallDamage || impact <= FallImpactThreshold) return;
    if (auto* source = m_Audio.get())
        playRandomSound(*source, FallImpactSounds, FallImpactPitch, time().timeScale(), m_random);
    // The impact acts as a fraction of full health: with MaxHealth 100, an impact of 0.4 costs 40.
    // fabs keeps the amount from going negative, which the health step would add as healing.
    const float damage = DeathOnFallImpactThreshold ? MaxHealth : MaxHealth * impact;
    Damage(std::fabs(damage));
}

void PlayerDamageHandler::Damage(float damage) {
    if (!isActiveAndEnabled()) return;
    Damage(DamageInfo{damage, {}});
}

void PlayerDamageHandler::Damage(const DamageInfo& info) {
    if (!isActiveAndEnabled() || CurrentHealth <= 0.f) return;
    // Only the top is clamped. Negative damage heals, so 0.9 health with damage -0.3 gives 1.2,
    // cut to a MaxHealth of 1.
    CurrentHealth = std::min(CurrentHealth - info.damage, MaxHealth);
    if (CurrentHealth > 0.f) return;
    // The limits may come in either order: 3 and 1 become lo 1 and hi 3. Equal limits skip the
    // draw and use lo.
    const float lo = std::min(MinDeathDelay, MaxDeathDelay), hi = std::max(MinDeathDelay, MaxDeathDelay);
    const double delay = hi > lo ? std::uniform_real_distribution<float>(lo, hi)(m_random) : lo;
    auto& timers = engine().service<Timers>();
    // m_deathTimer holds a single id, so an earlier countdown is cancelled before its id is
    // overwritten; Reset could not reach it afterwards.
    timers.cancel(m_deathTimer);
    m_deathTimer = timers.in(
        delay, [this] { Die(); }, this);
}

void PlayerDamageHandler::Die() {
    if (!isActiveAndEnabled()) return;
    // A kill zone or a countdown may call this again on a dead player: one death is enough
    // (no second death sound, no second set of death objects, no second announcement).
    if (dead()) return;
    if (auto* source = m_Audio.get(); source && !DeathSound.empty()) {
        source->setPitch(time().timeScale());
        source->playOneShot(DeathSound);
    }
    for (const auto& prefab : DeathSpawnObjects)
        scene().instantiatePrefab(prefab, transform().position(), transform().rotation());
    setBodyCollidersEnabled(false);
    if (auto* p = fpPlayer()) {
        p->Dead.start();
        p->Run.stop();
        p->Jump.stop();
        p->Crouch.stop();
    }
    engine().service<FPGlobalEvents>().PlayerDied.send(Handle<GameObject>(&transform().root().gameObject()));
}

void PlayerDamageHandler::Reset() {
    engine().service<Timers>().cancel(m_deathTimer);
    m_deathTimer = {};
    CurrentHealth = MaxHealth;
    setBodyCollidersEnabled(true);
    if (auto* p = fpPlayer()) {
        // Dead has to stop before the Default call, which keeps the states of activities that are
        // still active.
        p->Dead.stop();
        p->setState("Default");
    }
    engine().service<FPGlobalEvents>().PlayerReset.send(Handle<GameObject>(&transform().root().gameObject()));
}

void PlayerDamageHandler::setBodyCollidersEnabled(bool on) {
    for (auto& c : BodyColliders)
        if (Collider* col = c.get()) col->setEnabled(on);
}

}  // namespace eng
