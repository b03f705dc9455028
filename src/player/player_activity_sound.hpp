#pragma once

#include <random>
#include <string>
#include <vector>

#include "parkour/parkour_event_handler.hpp"
#include "platform/framework/fp_component.hpp"
#include "platform/scene/engine.hpp"

namespace eng {
class AudioSource;
}

// The dice of the random sounds: one per engine, so engines sharing a process (tests, the
// game with its embedded server) draw their own.
class SoundDice final : public eng::Subsystem {
  public:
    explicit SoundDice(eng::Engine&) {}
    std::mt19937 random{0x50f7d1ceu};
};

// The player's movement sounds: as a parkour move starts or stops, one sound picked at random
// from that event's list plays once on the player's sound source, at a random pitch from the
// event's range times the time scale. Lists name sounds (see sound_synth.hpp); an empty name
// is a slot that plays nothing.
class ac_PlayerActivitySound : public eng::FPComponent {
  public:
    eng::Vec2 DashStartPitch{1.f, 1.5f};
    std::vector<std::string> DashStartSounds;
    eng::Vec2 DashStopPitch{1.f, 1.5f};
    std::vector<std::string> DashStopSounds;
    eng::Vec2 GroundSlideStartPitch{1.f, 1.5f};
    std::vector<std::string> GroundSlideStartSounds;
    eng::Vec2 GroundSlideStopPitch{1.f, 1.5f};
    std::vector<std::string> GroundSlideStopSounds;
    eng::Vec2 LedgeGrabStartPitch{1.f, 1.5f};
    std::vector<std::string> LedgeGrabStartSounds;
    eng::Vec2 LedgeGrabUpPitch{1.f, 1.5f};
    std::vector<std::string> LedgeGrabUpSounds;
    eng::Vec2 LedgeGrabStopPitch{1.f, 1.5f};
    std::vector<std::string> LedgeGrabStopSounds;
    eng::Vec2 WallHangStartPitch{1.f, 1.5f};
    std::vector<std::string> WallHangStartSounds;
    eng::Vec2 WallHangStopPitch{1.f, 1.5f};
    std::vector<std::string> WallHangStopSounds;
    eng::Vec2 WallRunStartPitch{1.f, 1.5f};
    std::vector<std::string> WallRunStartSounds;
    // Configurable, but no event plays them.
    eng::Vec2 WallRunStopPitch{1.f, 1.5f};
    std::vector<std::string> WallRunStopSounds;
    eng::Vec2 JumpPitch{1.f, 1.5f};
    std::vector<std::string> JumpSounds;
    eng::Vec2 DoubleJumpPitch{1.f, 1.5f};
    std::vector<std::string> DoubleJumpSounds;
    eng::Vec2 WallJumpPitch{1.f, 1.5f};
    std::vector<std::string> WallJumpSounds;
    eng::Handle<ac_FPParkourEventHandler> m_Player;

    void awake() override;
    void fields(eng::Fields& f) override;
    void bindEvents(eng::EventBinder& b) override;

    // One sound of `sounds`, picked at random, played once on top of what `source` plays, at
    // a pitch drawn from `pitchRange` (both ends included) times the time scale; exactly the
    // time scale when the range is (1, 1). Nothing plays with no source, an empty list, an
    // empty slot picked, or while the game is paused (a pitch of 0 is no sound). Returns the
    // sound played, "" for none.
    static std::string PlayRandomSound(eng::AudioSource* source, const std::vector<std::string>& sounds,
                                       eng::Vec2 pitchRange = {1.f, 1.f});
    static std::string PlayRandomSound(eng::AudioSource* source, const std::vector<std::string>& sounds,
                                       eng::Vec2 pitchRange, float timeScale, std::mt19937& random);

    void OnStart_Dash();
    void OnStop_Dash();
    void OnStart_Jump();
    void OnStart_DoubleJump();
    void OnStart_GroundSlide();
    void OnStop_GroundSlide();
    void OnStart_WallJump();
    void OnStart_WallHang();
    void OnStop_WallHang();
    void OnStart_LedgeGrab();
    void OnStop_LedgeGrab();
    void OnStart_WallRun();
    void OnMessage_ClimbingLedge();

  private:
    void play(const std::vector<std::string>& sounds, eng::Vec2 range);
};
