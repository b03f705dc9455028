/*
 * Turns parkour events into sounds. awake() finds the player's event handler, bindEvents() ties
 * each event to a small handler, and each handler passes its own list and pitch range to play(),
 * which hands them to PlayRandomSound with the component's audio source. The shorter
 * PlayRandomSound takes the time scale and the engine's shared dice from the source's engine; the
 * longer one does the picking and playing with whatever it is given, so it can be run with a
 * chosen time scale and a seeded generator.
 */
#include "player/player_activity_sound.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"

void ac_PlayerActivitySound::fields(eng::Fields& f) {
    // The base registers its own fields first; without this call they would be missing from the
    // component's set.
    FPComponent::fields(f);
    f("DashStartPitch", DashStartPitch);
    f("DashStartSounds", DashStartSounds);
    f("DashStopPitch", DashStopPitch);
    f("DashStopSounds", DashStopSounds);
    f("GroundSlideStartPitch", GroundSlideStartPitch);
    f("GroundSlideStartSounds", GroundSlideStartSounds);
    f("GroundSlideStopPitch", GroundSlideStopPitch);
    f("GroundSlideStopSounds", GroundSlideStopSounds);
    f("LedgeGrabStartPitch", LedgeGrabStartPitch);
    f("LedgeGrabStartSounds", LedgeGrabStartSounds);
    f("LedgeGrabUpPitch", LedgeGrabUpPitch);
    f("LedgeGrabUpSounds", LedgeGrabUpSounds);
    f("LedgeGrabStopPitch", LedgeGrabStopPitch);
    f("LedgeGrabStopSounds", LedgeGrabStopSounds);
    f("WallHangStartPitch", WallHangStartPitch);
    f("WallHangStartSounds", WallHangStartSounds);
    f("WallHangStopPitch", WallHangStopPitch);
    f("WallHangStopSounds", WallHangStopSounds);
    f("WallRunStartPitch", WallRunStartPitch);
    f("WallRunStartSounds", WallRunStartSounds);
    f("WallRunStopPitch", WallRunStopPitch);
    f("WallRunStopSounds", WallRunStopSounds);
    f("JumpPitch", JumpPitch);
    f("JumpSounds", JumpSounds);
    f("DoubleJumpPitch", DoubleJumpPitch);
    f("DoubleJumpSounds", DoubleJumpSounds);
    f("WallJumpPitch", WallJumpPitch);
    f("WallJumpSounds", WallJumpSounds);
}

void ac_PlayerActivitySound::awake() {
    FPComponent::awake();
    // Must be found before bindEvents() runs, which binds nothing without it.
    m_Player.reset(transform().root().gameObject().getComponentInChildren<ac_FPParkourEventHandler>(true));
}

void ac_PlayerActivitySound::bindEvents(eng::EventBinder& b) {
    // With no event handler in the player's hierarchy the component stays silent.
    if (!m_Player) return;
    b.onStart("Dash", &ac_PlayerActivitySound::OnStart_Dash);
    b.onStop("Dash", &ac_PlayerActivitySound::OnStop_Dash);
    b.onStart("Jump", &ac_PlayerActivitySound::OnStart_Jump);
    b.onStart("DoubleJump", &ac_PlayerActivitySound::OnStart_DoubleJump);
    b.onStart("GroundSlide", &ac_PlayerActivitySound::OnStart_GroundSlide);
    b.onStop("GroundSlide", &ac_PlayerActivitySound::OnStop_GroundSlide);
    b.onStart("WallJump", &ac_PlayerActivitySound::OnStart_WallJump);
    b.onStart("WallHang", &ac_PlayerActivitySound::OnStart_WallHang);
    b.onStop("WallHang", &ac_PlayerActivitySound::OnStop_WallHang);
    b.onStart("LedgeGrab", &ac_PlayerActivitySound::OnStart_LedgeGrab);
    b.onStop("LedgeGrab", &ac_PlayerActivitySound::OnStop_LedgeGrab);
    b.onStart("WallRun", &ac_PlayerActivitySound::OnStart_WallRun);
    b.onMessage("ClimbingLedge", &ac_PlayerActivitySound::OnMessage_ClimbingLedge);
}

std::string ac_PlayerActivitySound::PlayRandomSound(eng::AudioSource* source,
                                                    const std::vector<std::string>& sounds,
                                                    eng::Vec2 pitchRange) {
    // Checked here too, because the engine is reached through the source.
    if (!source) return {};
    eng::Engine& engine = source->engine();
    return PlayRandomSound(source, sounds, pitchRange, float(engine.time().timeScale()),
                           engine.service<SoundDice>().random);
}

std::string ac_PlayerActivitySound::PlayRandomSound(eng::AudioSource* source,
                                                    const std::vector<std::string>& sounds,
                                                    eng::Vec2 pitchRange, float timeScale,
                                                    std::mt19937& random) {
    // An empty list must stop here: size() - 1 would wrap round to a huge index.
    if (!source || sounds.empty()) return {};
    std::uniform_int_distribution<std::size_t> pick(0, sounds.size() - 1);
    // The slot is drawn before the empty and paused checks, so empty names weigh in the odds: with
    // one name and three empty slots, about one event in four is heard.
    const std::string& clip = sounds[pick(random)];
    if (clip.empty()) return {};
    // Paused: a sound at pitch 0 would hang silent on the source (and some devices refuse it).
    if (!(timeScale > 0.f)) return {};
    float pitch = timeScale;
    // A range of (1, 1) draws nothing from the dice and leaves the pitch at the time scale.
    if (!eng::nearlyEqual(pitchRange, eng::Vec2(1.f, 1.f))) {
        // The ends may come in either order: (1.5, 1) works like (1, 1.5).
        const float lo = std::min(pitchRange.x, pitchRange.y), hi = std::max(pitchRange.x, pitchRange.y);
        // The distribution leaves out its upper end, so that end is moved one float up to let hi
        // itself be drawn; this also keeps the interval from being empty when both ends are equal,
        // as in (1.2, 1.2).
        std::uniform_real_distribution<float> draw(lo, std::nextafter(hi, hi + 1.f));
        // The min keeps a draw from passing hi. A draw of 1.3 at half speed gives a pitch of 0.65.
        pitch = std::min(draw(random), hi) * timeScale;
    }
    // Set before the shot so that it starts at this pitch; the source is left with it afterwards.
    source->setPitch(pitch);
    source->playOneShot(clip);
    return clip;
}

// A move with no sounds configured returns before the engine or its dice are touched. A missing
// audio source is handled further on, in PlayRandomSound.
void ac_PlayerActivitySound::play(const std::vector<std::string>& sounds, eng::Vec2 range) {
    if (sounds.empty()) return;
    PlayRandomSound(m_Audio.get(), sounds, range);
}

// This handler and those below differ only in the list and range they name; when adding one, keep
// the two from the same event and bind it in bindEvents().
void ac_PlayerActivitySound::OnStart_Dash() {
    play(DashStartSounds, DashStartPitch);
}
void ac_PlayerActivitySound::OnStop_Dash() {
    play(DashStopSounds, DashStopPitch);
}
void ac_PlayerActivitySound::OnStart_Jump() {
    play(JumpSounds, JumpPitch);
}
void ac_PlayerActivitySound::OnStart_DoubleJump() {
    play(DoubleJumpSounds, DoubleJumpPitch);
}
void ac_PlayerActivitySound::OnStart_GroundSlide() {
    play(GroundSlideStartSounds, GroundSlideStartPitch);
}
void ac_PlayerActivitySound::OnStop_GroundSlide() {
    play(GroundSlideStopSounds, GroundSlideStopPitch);
}
void ac_PlayerActivitySound::OnStart_WallJump() {
    play(WallJumpSounds, WallJumpPitch);
}
void ac_PlayerActivitySound::OnStart_WallHang() {
    play(WallHangStartSounds, WallHangStartPitch);
}
void ac_PlayerActivitySound::OnStop_WallHang() {
    play(WallHangStopSounds, WallHangStopPitch);
}
void ac_PlayerActivitySound::OnStart_LedgeGrab() {
    play(LedgeGrabStartSounds, LedgeGrabStartPitch);
}
void ac_PlayerActivitySound::OnStop_LedgeGrab() {
    play(LedgeGrabStopSounds, LedgeGrabStopPitch);
}
void ac_PlayerActivitySound::OnStart_WallRun() {
    play(WallRunStartSounds, WallRunStartPitch);
}
// The names differ here: the "ClimbingLedge" message plays the LedgeGrabUp list, apart from the
// sounds for the grab's start and stop.
void ac_PlayerActivitySound::OnMessage_ClimbingLedge() {
    play(LedgeGrabUpSounds, LedgeGrabUpPitch);
}
