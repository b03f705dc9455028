#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/math.hpp"

namespace eng {

using VoiceId = std::uint32_t;  // 0: no voice
inline constexpr VoiceId kNoVoice = 0;

struct VoiceParams {
    float volume = 1.f;  // 0..1, before the master volume
    float pitch = 1.f;   // playback speed; 0 holds the sound where it is
    bool loop = false;
    // Placed in the world: heard from `position`, fading with the distance to the listener.
    // Otherwise it plays as if at the listener (interface sounds, the player's own moves).
    bool spatial = false;
    Vec3 position{0.f};
    float minDistance = 1.f;   // metres within which it plays at full volume
    float maxDistance = 60.f;  // metres past which it fades no further
    float rolloff = 1.f;       // how fast it fades past minDistance; 0 does not fade
};

// Where the sounds are heard from: the listener's place and how it faces.
struct ListenerPose {
    Vec3 position{0.f};
    Vec3 forward{0.f, 0.f, 1.f};
    Vec3 up{0.f, 1.f, 0.f};
};

// The share of its volume a placed sound keeps at `distance` from the listener: the inverse
// distance law clamped between the minimum and maximum distances, as OpenAL applies it.
float distanceGain(float distance, const VoiceParams& params);

// Where sounds go: a real output (OpenAL) or the silent recorder. The audio service owns one.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual std::string_view name() const = 0;
    virtual bool silent() const { return false; }
    // The output went away (headphones unplugged, a USB card removed).
    virtual bool lost() const { return false; }

    virtual VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) = 0;
    virtual void update(VoiceId voice, const VoiceParams& params) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual void setListener(const ListenerPose&) {}
    // A device that mixes into memory (OpenAL's loopback) hands out the next `frames` of
    // interleaved stereo; every other device answers false.
    virtual bool renderMix(std::int16_t* /*out*/, int /*frames*/) { return false; }
    // Once a frame with the real time that passed: finished voices are reclaimed.
    virtual void tick(double realDelta) = 0;
};

// No output: keeps time for each voice, so "is it still playing" answers as a real device
// would, and records every sound started, which tests and the trace read.
class SilentAudioDevice final : public AudioDevice {
  public:
    struct Play {
        std::string clip;
        float pitch = 1.f;
        float volume = 1.f;
        float masterVolume = 1.f;
        bool loop = false;
        double time = 0;  // the clock's time when it started (the engine's scaled time)
        bool spatial = false;
        Vec3 position{0.f};  // where it was started (placed sounds)
        // What reaches the ear at the start: volume x distance fade x master volume.
        float gain = 1.f;
        VoiceId voice = kNoVoice;
    };

    explicit SilentAudioDevice(std::function<double()> clock = {}) : m_clock(std::move(clock)) {}

    std::string_view name() const override { return "silent"; }
    bool silent() const override { return true; }
    VoiceId play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) override;
    void update(VoiceId voice, const VoiceParams& params) override;
    void stop(VoiceId voice) override;
    bool isPlaying(VoiceId voice) const override;
    void setMasterVolume(float volume) override { m_master = volume; }
    void setListener(const ListenerPose& listener) override { m_listener = listener; }
    void tick(double realDelta) override;

    const std::vector<Play>& plays() const { return m_plays; }
    const ListenerPose& listener() const { return m_listener; }
    // What a playing voice reaches the ear with now (0 for one that is not playing), and
    // where it is heard from.
    float voiceGain(VoiceId voice) const;
    Vec3 voicePosition(VoiceId voice) const;
    void clearPlays() { m_plays.clear(); }
    float masterVolume() const { return m_master; }
    std::size_t activeVoices() const { return m_voices.size(); }

  private:
    struct Voice {
        double length = 0;
        double position = 0;  // seconds of the clip played
        VoiceParams params;
    };
    std::function<double()> m_clock;
    std::map<VoiceId, Voice> m_voices;
    std::vector<Play> m_plays;
    VoiceId m_next = 1;
    float m_master = 1.f;
    ListenerPose m_listener;
    float gainOf(const VoiceParams& params) const;
};

// OpenAL Soft's default output. Null (with the reason in `error`) when no device opens, for
// example on a machine without a sound card.
std::unique_ptr<AudioDevice> openOpenAlDevice(std::string* error = nullptr);
// OpenAL mixing into memory at `sampleRate`, in stereo, read with renderMix(): what a listener
// would hear, for checking placement and fades without a sound card.
std::unique_ptr<AudioDevice> openOpenAlLoopbackDevice(int sampleRate, std::string* error = nullptr);

}  // namespace eng
