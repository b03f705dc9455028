/*
 * Plays a sound and places an optional copy on the first entry; that entry uses the trigger up
 * even when neither reference is set.
 */
#include "level/ac_trigger_audio.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/physics/collider.hpp"

void ac_TriggerAudio::fields(eng::Fields& f) {
    f("m_Audio", m_Audio);
    f("m_Collider", m_Collider);
    f("cake", cake);
    f("triggered", triggered);
}

void ac_TriggerAudio::onTriggerEnter(eng::Collider&) {
    if (triggered) return;
    if (eng::GameObject* c = cake.get()) {
        eng::GameObject& copy = scene().instantiate(*c, transform().position(), eng::Quat(1, 0, 0, 0));
        copy.setActive(true);
    }
    if (eng::AudioSource* a = m_Audio.get()) a->play();
    // Also a registered field, so a trigger can start out already spent.
    triggered = true;
}
