/*
 * Makes the button on the same object usable when CheckStatus is called, and logs a warning when
 * there is no such button.
 */
#include "level/checkpoint_button.hpp"

#include "platform/core/log.hpp"
#include "platform/ui/button.hpp"

void CheckpointButton::methods(eng::Methods& m) {
    m("CheckStatus", &CheckpointButton::CheckStatus);
}

void CheckpointButton::CheckStatus(int) {
    if (auto* button = getComponent<eng::Button>())
        button->setInteractable(true);
    else
        eng::Log::warn("level", "checkpoint button '" + gameObject().path() + "' has no button beside it");
}
