/*
 * Flips the player's IsFirstPerson value when the configured key goes down.
 */
#include "player/view_toggle.hpp"

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"

void PlayerViewToggle::update() {
    const auto k = eng::keyFromName(key);
    if (!k) {
        if (!key.empty()) eng::Log::warn("player", "no key named '" + key + "' to switch the view with");
        // An unknown name is dropped after one warning, which would otherwise repeat on every
        // update.
        key.clear();
        return;
    }
    if (engine().service<eng::Input>().getKeyDown(*k)) toggle();
}

void PlayerViewToggle::toggle() {
    auto* p = dynamic_cast<eng::FPPlayerEventHandler*>(player());
    if (!p) return;
    p->IsFirstPerson.set(!p->IsFirstPerson.get());
}
