/*
 * Turns the fields of a source into voice parameters and keeps a list of the voices it has
 * started. That list holds at most one main sound, replaced by play(), and the one-shots layered
 * over it. Changes reach running voices through syncVoices(), which the setters call at once and
 * lateUpdate() calls when a watched field differs from the value last sent. Voices that have ended
 * are dropped from the list by forget(), and disabling or destroying the source stops the rest.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/game_object.hpp"

namespace eng {

void AudioSource::fields(Fields& f) {
    f("clip", clip);
    f("volume", volume);
    f("pitch", pitch);
    f("loop", loop);
    f("playOnAwake", playOnAwake);
    f("mute", mute);
    f("spatial", spatial);
    f("minDistance", minDistance);
    f("maxDistance", maxDistance);
    f("rolloff", rolloff);
}

void AudioSource::methods(Methods& m) {
    m("Play", &AudioSource::play);
    m("Stop", &AudioSource::stop);
}

Audio* AudioSource::audio() const {
    return &engine().service<Audio>();
}

// Non-finite fields fall back to fixed values: volume and scale to 0, pitch to 1. Volume is
// clamped to 1 but the one-shot scale has no upper limit, so volume 1.4 with scale 0.5 gives 0.5.
// One-shots never loop, whatever `loop` says.
VoiceParams AudioSource::params(const Playing& p) const {
    const float v = std::isfinite(volume) ? clamp01(volume) : 0.f;
    const float scale = std::isfinite(p.volumeScale) ? std::max(0.f, p.volumeScale) : 0.f;
    const float speed = std::isfinite(pitch) ? std::max(0.f, pitch) : 1.f;
    VoiceParams out{mute ? 0.f : v * scale, speed, p.main && loop};
    if (spatial) {
        out.spatial = true;
        out.position = transform().position();
        out.minDistance = std::isfinite(minDistance) ? std::max(minDistance, 0.01f) : 1.f;
        out.maxDistance = std::isfinite(maxDistance) ? std::max(maxDistance, out.minDistance) : 60.f;
        out.rolloff = std::isfinite(rolloff) ? std::max(rolloff, 0.f) : 1.f;
    }
    return out;
}

void AudioSource::forget() {
    Audio* a = audio();
    std::erase_if(m_playing, [&](const Playing& p) { return !a->isPlaying(p.voice); });
}

void AudioSource::play() {
    Audio* a = audio();
    // Looks the name up again when it changed, or when the last lookup gave no clip. A clip set by
    // setClip() passes this test, so it is not replaced by a lookup.
    if (m_clipName != clip || (!m_clip && !clip.empty())) {
        m_clip = a->clip(clip);
        m_clipName = clip;
    }
    for (auto& p : m_playing)
        if (p.main) a->stop(p.voice);
    std::erase_if(m_playing, [](const Playing& p) { return p.main; });
    if (!m_clip) return;
    // The entry is filled in before it has a voice, because params() reads its scale and its main
    // flag.
    Playing main{{}, 1.f, true};
    main.voice = a->play(m_clip, params(main), gameObject().name, false);
    m_playing.push_back(main);
    // Records the values just sent, so lateUpdate() does not send them again.
    syncVoices();
}

void AudioSource::stop() {
    // Looks for the service without requiring it: with no Audio service there is nothing to stop,
    // and the list is still cleared.
    if (Audio* a = engine().findService<Audio>())
        for (auto& p : m_playing)
            a->stop(p.voice);
    m_playing.clear();
}

void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
    playOneShot(audio()->clip(clipName), volumeScale);
}

void AudioSource::playOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    // Ended voices go first, so repeated one-shots do not pile up in the list between updates.
    forget();
    Playing p{{}, volumeScale, false};
    p.voice = audio()->play(oneShot, params(p), gameObject().name, true);
    m_playing.push_back(p);
}

bool AudioSource::isPlaying() const {
    const Audio* a = engine().findService<Audio>();
    return a && std::any_of(m_playing.begin(), m_playing.end(),
                            [&](const Playing& p) { return a->isPlaying(p.voice); });
}

// Leaves a sound that is already playing alone; the next play() uses the new clip. Null clears
// both the clip and its name.
void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
    m_clip = std::move(c);
    clip = m_clip ? m_clip->name() : std::string();
    m_clipName = clip;
}

void AudioSource::setVolume(float v) {
    volume = v;
    syncVoices();
}

void AudioSource::setPitch(float p) {
    pitch = p;
    syncVoices();
}

void AudioSource::syncVoices() {
    m_syncedVolume = volume;
    m_syncedPitch = pitch;
    m_syncedLoop = loop;
    m_syncedMute = mute;
    m_syncedPosition = transform().position();
    Audio* a = audio();
    for (auto& p : m_playing)
        a->update(p.voice, params(p));
}

void AudioSource::onEnable() {
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() {
    stop();
}
void AudioSource::onDestroy() {
    stop();
}

void AudioSource::lateUpdate() {
    // Fields set directly (scene presets, animation) reach the playing sounds once a frame.
    // A placed source that moved carries its sounds along.
    const bool moved = spatial && !m_playing.empty() && !sameVector(transform().position(), m_syncedPosition);
    if (volume != m_syncedVolume || pitch != m_syncedPitch || loop != m_syncedLoop || mute != m_syncedMute ||
        moved)
        syncVoices();
    if (!m_playing.empty()) forget();
}

}  // namespace eng
