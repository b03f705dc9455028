/*
 * Stands in for an output by counting time for each voice. play() logs the start and adds a voice,
 * tick() moves the voices on and removes those that ended, and a voice counts as playing for as
 * long as it is in the map. Gains are computed on request from the voice's latest parameters, the
 * master volume and the listener.
 */
#include "platform/audio/audio_device.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

// Needs just the clip's name and length, so samples that are made on demand are not made here.
VoiceId SilentAudioDevice::play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params) {
    if (!clip) return kNoVoice;
    const VoiceId id = m_next++;
    m_voices[id] = Voice{clip->length(), 0.0, params};
    m_plays.push_back({clip->name(), params.pitch, params.volume, m_master, params.loop,
                       m_clock ? m_clock() : 0.0, params.spatial, params.position, gainOf(params), id});
    return id;
}

// With minDistance 1, maxDistance 60 and rolloff 1, distance 2 gives 1 / (1 + 1) = 0.5, and
// distance 100 is clamped to 60 and gives 1/60. The floor on minD keeps the division away from
// zero.
float distanceGain(float distance, const VoiceParams& p) {
    const float minD = std::max(p.minDistance, 1e-3f);
    const float maxD = std::max(p.maxDistance, minD);
    const float d = std::clamp(distance, minD, maxD);
    const float rolloff = std::max(p.rolloff, 0.f);
    return minD / (minD + rolloff * (d - minD));
}

float SilentAudioDevice::gainOf(const VoiceParams& p) const {
    // Volume 0.5 with master 0.8 gives 0.4; a placed sound with a distance gain of 0.5 ends at
    // 0.2.
    float g = std::max(p.volume, 0.f) * m_master;
    if (p.spatial) g *= distanceGain(distance(p.position, m_listener.position), p);
    return g;
}

float SilentAudioDevice::voiceGain(VoiceId voice) const {
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? 0.f : gainOf(it->second.params);
}

Vec3 SilentAudioDevice::voicePosition(VoiceId voice) const {
    auto it = m_voices.find(voice);
    return it == m_voices.end() ? Vec3(0.f) : it->second.params.position;
}

void SilentAudioDevice::update(VoiceId voice, const VoiceParams& params) {
    auto it = m_voices.find(voice);
    if (it != m_voices.end()) it->second.params = params;
}

void SilentAudioDevice::stop(VoiceId voice) {
    m_voices.erase(voice);
}

bool SilentAudioDevice::isPlaying(VoiceId voice) const {
    return m_voices.count(voice) != 0;
}

void SilentAudioDevice::tick(double realDelta) {
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        Voice& v = it->second;
        // Pitch scales the time played: 0.1 s at pitch 2 uses up 0.2 s of the clip, and at pitch 0
        // the voice stays where it is.
        v.position += realDelta * (v.params.pitch > 0 ? v.params.pitch : 0);
        // Wraps the overshoot: in a 2 s loop, position 2.5 becomes 0.5. A zero length is kept out
        // because fmod by zero gives NaN.
        if (v.params.loop && v.length > 0) v.position = std::fmod(v.position, v.length);
        if (!v.params.loop && v.position >= v.length)
            it = m_voices.erase(it);
        else
            ++it;
    }
}

}  // namespace eng
