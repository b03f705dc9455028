#include "app/services.hpp"

#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/localization.hpp"

namespace app {

void installServices(eng::Engine& engine, bool) {
    // Input first: services sample in the order they were made, and the interface reads
    // this frame's touches after input has taken them.
    engine.service<eng::Input>();
    // The sound device opens now rather than at the first sound (headless: the silent one).
    auto& audio = engine.service<eng::Audio>();
    if (engine.prefs().hasKey("sound")) audio.setMasterVolume(engine.prefs().getFloat("sound"));
    // The start language is chosen (and stored) before the first label asks for a text.
    engine.service<eng::Localization>();
}

}  // namespace app
