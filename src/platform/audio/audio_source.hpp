#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/scene/component.hpp"

namespace eng {

// Plays sounds for its object. `clip` names the main sound (Audio::clip); one-shots play on
// top of whatever is playing, with the source's current pitch and volume. Sounds stop when
// the source is disabled or destroyed. Sound is not positioned: every source plays as if at
// the listener.
class AudioSource : public Component {
  public:
    std::string clip;    // sound name; "" for none
    float volume = 1.f;  // 0..1
    float pitch = 1.f;   // playback speed; the game scales it by the time scale itself
    bool loop = false;
    bool playOnAwake = true;  // start `clip` each time the source is enabled
    bool mute = false;

    void fields(Fields& f) override;
    void methods(Methods& m) override;

    // Starts `clip` from its beginning (again, if it was playing).
    void play();
    // Stops the main sound and every one-shot.
    void stop();
    void playOneShot(std::string_view clipName, float volumeScale = 1.f);
    void playOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1.f);
    // The main sound or any one-shot still playing.
    bool isPlaying() const;

    // Sets the main sound directly (a clip made in code); `clip` takes its name.
    void setClip(std::shared_ptr<const AudioClip> clip);
    void setVolume(float v);
    void setPitch(float p);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void lateUpdate() override;

  private:
    struct Playing {
        Audio::Voice voice;
        float volumeScale = 1.f;
        bool main = false;
    };
    Audio* audio() const;
    VoiceParams params(const Playing& p) const;
    void syncVoices();
    void forget();

    std::vector<Playing> m_playing;
    std::shared_ptr<const AudioClip> m_clip;
    std::string m_clipName;  // what m_clip was resolved from
    float m_syncedVolume = 1.f, m_syncedPitch = 1.f;
    bool m_syncedLoop = false, m_syncedMute = false;
};

}  // namespace eng
