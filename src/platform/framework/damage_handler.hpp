#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/framework/fp_component.hpp"
#include "platform/framework/timers.hpp"

namespace eng {

class AudioSource;
class Collider;

// Engine-wide player notices (a death), for whoever listens: a HUD, a level's bookkeeping.
// engine.service<FPGlobalEvents>().
class FPGlobalEvents final : public Subsystem {
  public:
    explicit FPGlobalEvents(Engine&) {}
    Message<Handle<GameObject>> PlayerDied{"PlayerDied"};
    Message<Handle<GameObject>> PlayerReset{"PlayerReset"};
};

// The player's health: hard landings turn into damage, damage into death, death into the
// `Dead` activity. Every step is virtual; the game's damage handler builds on them.
class PlayerDamageHandler : public FPComponent {
  public:
    float MaxHealth = 1.f;
    float CurrentHealth = 1.f;  // set to MaxHealth when created
    // Seconds between the fatal hit and death, picked at random in this range.
    float MinDeathDelay = 0.f;
    float MaxDeathDelay = 0.f;
    bool AllowFallDamage = true;
    // Landings at or below this impact (motor units) do no damage; 0.15 is a drop of about 3 m.
    float FallImpactThreshold = 0.15f;
    // Any landing past the threshold kills outright.
    bool DeathOnFallImpactThreshold = false;
    Vec2 FallImpactPitch{1.f, 1.5f};
    std::vector<std::string> FallImpactSounds;
    std::string DeathSound;
    // Prefabs created where the player dies (a ragdoll, a burst).
    std::vector<std::string> DeathSpawnObjects;
    // The player's own body colliders: off while dead, and the capsule never collides with them.
    std::vector<Ref<Collider>> BodyColliders;
    int Seed = 1;

    void awake() override;
    void fields(Fields& f) override;
    void bindEvents(EventBinder& b) override;

    // Sourceless damage: packed into a record for Damage(info).
    virtual void Damage(float damage);
    // The health step: ignored once dead; death is scheduled when health runs out.
    virtual void Damage(const DamageInfo& info);
    // The death: sound, death objects, body colliders off, `Dead` started, movement stopped,
    // announced. Does nothing on a player already dead.
    virtual void Die();
    // Health and state back to the start.
    virtual void Reset();
    // The fall-damage rule.
    virtual void OnMessage_FallImpact(float impact);

    bool dead() const;
    TimerId pendingDeath() const { return m_deathTimer; }

  protected:
    FPPlayerEventHandler* fpPlayer() const { return dynamic_cast<FPPlayerEventHandler*>(m_Player.get()); }
    // Uniform in [0, 1).
    float random01();
    void setBodyCollidersEnabled(bool on);

    std::mt19937 m_random;
    TimerId m_deathTimer;
};

}  // namespace eng
