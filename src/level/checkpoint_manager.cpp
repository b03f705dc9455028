/*
 * Goes through the scene's list of checkpoint markers: start() reports the empty entries, and
 * DeactivateVFX() hides the markers of the others.
 */
#include "level/checkpoint_manager.hpp"

#include "level/checkpoint_visual.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/game_object.hpp"

void CheckpointManager::fields(eng::Fields& f) {
    f("chk", chk);
}

void CheckpointManager::methods(eng::Methods& m) {
    m("DeactivateVFX", &CheckpointManager::DeactivateVFX);
}

// A gap in the list is scene data gone wrong: said once, then skipped.
void CheckpointManager::start() {
    for (std::size_t i = 0; i < chk.size(); ++i)
        if (!chk[i])
            eng::Log::warn("level", "checkpoint list '" + gameObject().path() + "': entry " +
                                        std::to_string(i) + " names no checkpoint marker; skipped");
}

// An entry that resolves to nothing is passed over without a second warning, since start() has
// already reported the gaps.
void CheckpointManager::DeactivateVFX() {
    for (auto& c : chk)
        if (CheckpointVisual* v = c.get()) v->HideVFX();
}
