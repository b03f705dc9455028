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
// the source is disabled or destroyed. A spatial source is heard from where its object is,
// fading with the distance to the AudioListener; any other plays as if at the listener.
class AudioSource : public Component {
  public:
    std::string clip;    // sound name; "" for none
    float volume = 1.f;  // 0..1
    float pitch = 1.f;   // playback speed; the game scales it by the time scale itself
    bool loop = false;
    bool playOnAwake = true;  // start `clip` each time the source is enabled
    bool mute = false;
    bool spatial = false;      // placed in the world (another player's steps), or not (the UI)
    float minDistance = 1.f;   // metres of full volume around it
    float maxDistance = 60.f;  // metres past which it fades no further
    float rolloff = 1.f;       // 1 halves the volume at twice minDistance; 0 never fades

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
    Vec3 m_syncedPosition{0.f};
    bool m_syncedLoop = false, m_syncedMute = false;
};

}  // namespace eng
