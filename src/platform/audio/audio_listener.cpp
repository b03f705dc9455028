/*
 * Hands its object's position, forward and up to the Audio service as the listener pose.
 */
#include "platform/audio/audio_listener.hpp"

#include "platform/audio/audio.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

void AudioListener::place() {
    const Transform& t = transform();
    engine().service<Audio>().setListener({t.position(), t.forward(), t.up()});
}

}  // namespace eng
