/*
 * Hides the marker object at creation unless the stored play mode is free run; HideVFX() can also
 * be called later, and repeating it changes nothing.
 */
#include "level/checkpoint_visual.hpp"

#include "level/play_mode.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"

void CheckpointVisual::fields(eng::Fields& f) {
    f("cp_vfx", cp_vfx);
}

void CheckpointVisual::methods(eng::Methods& m) {
    m("HideVFX", &CheckpointVisual::HideVFX);
}

void CheckpointVisual::awake() {
    if (storedPlayMode(engine().service<eng::Preferences>()) != PlayMode::FreeRun) HideVFX();
}

void CheckpointVisual::HideVFX() {
    if (eng::GameObject* vfx = cp_vfx.get()) vfx->setActive(false);
}
