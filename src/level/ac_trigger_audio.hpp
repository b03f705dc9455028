#pragma once

// A one-shot sound trigger: the first thing to enter plays the sound and, when set, drops a
// copy of `cake` at the trigger. Later entries do nothing.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class AudioSource;
class Collider;
}  // namespace eng

class ac_TriggerAudio : public eng::Component {
  public:
    eng::Ref<eng::AudioSource> m_Audio;
    eng::Ref<eng::Collider> m_Collider;  // not used
    eng::Ref<eng::GameObject> cake;      // template
    bool triggered = false;

    void fields(eng::Fields& f) override;
    void onTriggerEnter(eng::Collider& other) override;
};
