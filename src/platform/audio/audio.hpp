#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/audio_device.hpp"
#include "platform/scene/engine.hpp"

namespace eng {

// The game's sound: the output device, the clip library and the listener's master volume.
//
//     auto& audio = engine.service<eng::Audio>();
//     audio.setMasterVolume(0.5f);
//     auto jump = audio.clip("jump_1");
//
// The device is OpenAL Soft's default output when one opens; otherwise, and always when the
// engine runs headless, the silent device, which records each sound started. PARKOUR_AUDIO
// set to "silent" or "openal" overrides the choice. Every sound started is also a "sound"
// line in the trace.
class Audio final : public Subsystem {
  public:
    // A playing sound. Stale after a device change: such a voice reads as stopped.
    struct Voice {
        VoiceId id = kNoVoice;
        std::uint32_t generation = 0;
    };

    explicit Audio(Engine& engine);
    ~Audio() override;

    AudioDevice& device() { return *m_device; }
    // The recorder when the silent device is in use, else null.
    SilentAudioDevice* silentDevice();
    void useDevice(std::unique_ptr<AudioDevice> device);
    void useSilentDevice();
    // OpenAL's default output, or the silent device when none opens; true for OpenAL.
    bool openOutputDevice();

    float masterVolume() const { return m_masterVolume; }
    // Clamped to 0..1.
    void setMasterVolume(float volume);
    // Where placed sounds are heard from (the AudioListener sets it every frame).
    const ListenerPose& listener() const { return m_listener; }
    void setListener(const ListenerPose& listener);

    // By name: a WAV file assets/sounds/NAME.wav when there is one, else the synthesised
    // sound of that name (sound_synth.hpp). A name with neither is logged once and gives null;
    // "" gives null quietly (an empty slot in a list of sounds).
    std::shared_ptr<const AudioClip> clip(std::string_view name);
    // Makes a clip of one's own available by its name (replaces one of that name).
    void addClip(std::shared_ptr<const AudioClip> clip);

    // --- used by AudioSource ---
    // `by` names who played it, for the trace.
    Voice play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params, std::string_view by,
               bool oneShot);
    void update(Voice voice, const VoiceParams& params);
    void stop(Voice voice);
    bool isPlaying(Voice voice) const;

    // --- driven by the engine ---
    void beginFrame() override;

  private:
    Engine& m_engine;
    std::unique_ptr<AudioDevice> m_device;
    std::uint32_t m_generation = 1;
    float m_masterVolume = 1.f;
    ListenerPose m_listener;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> m_clips;
};

}  // namespace eng
