/*
 * Adds the audio listener and source components to the registry, under the names "AudioListener"
 * and "AudioSource".
 */
#include "platform/audio/registration.hpp"

#include "platform/audio/audio_listener.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/scene/registry.hpp"

namespace eng {

void registerAudioComponents(ComponentRegistry& registry) {
    registry.add<AudioListener>("AudioListener");
    registry.add<AudioSource>("AudioSource");
}

}  // namespace eng
