/*
 * Applies the stored look sensitivity and control scheme at the start and again when the settings
 * call in. Preferences are the source at `start`; afterwards the slider drives the sensitivity,
 * while the scheme is read from preferences each time.
 */
#include "level/cf_look_speed.hpp"

#include "level/ui_controller.hpp"
#include "platform/framework/touch_controls.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/slider.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

void cf_LookSpeed::fields(Fields& f) {
    f("TouchController", TouchController);
    f("look", look);
    f("s_look", s_look);
    f("f_sensitivity", f_sensitivity);
    f("slider_sens", slider_sens);
    f("LookPad", LookPad);
    f("smallLookPad", smallLookPad);
    f("first", first);
}

void cf_LookSpeed::methods(Methods& m) {
    m("ChangeControllerType", &cf_LookSpeed::ChangeControllerType);
    m("ChangeSenS", &cf_LookSpeed::ChangeSenS);
}

void cf_LookSpeed::applySensitivity() {
    for (TouchLookPad* pad : {look.get(), s_look.get()})
        if (pad) pad->RotationSensitivity = Vec2(f_sensitivity);
}

void cf_LookSpeed::start() {
    Preferences& prefs = engine().service<Preferences>();
    // Writes the default on a first run, so the read below finds a stored value.
    if (!prefkeys::has(prefs, prefkeys::kSensitivity)) prefkeys::write(prefs, prefkeys::kSensitivity, 0.3f);
    f_sensitivity = prefkeys::read(prefs, prefkeys::kSensitivity);
    applySensitivity();
    // The slider holds the sensitivity divided by `kSliderScale`; `ChangeSenS` multiplies it back.
    if (Slider* s = slider_sens.get()) s->setValue(f_sensitivity / kSliderScale);
    ChangeControllerType();
}

void cf_LookSpeed::ChangeControllerType() {
    Preferences& prefs = engine().service<Preferences>();
    // With no scheme stored, the stick and pads stay as the scene has them.
    if (!prefs.hasKey(prefkeys::kController)) return;
    const std::string scheme = prefkeys::read(prefs, prefkeys::kController);
    // Exactly one of the two pads is on: `true` shows `LookPad`, `false` shows `smallLookPad`.
    auto pads = [this](bool large) {
        if (GameObject* s = smallLookPad.get()) s->setActive(!large);
        if (GameObject* l = LookPad.get()) l->setActive(large);
    };
    eng::TouchController* stick = TouchController.get();
    // Both schemes use the fixed stick and differ only in the pad: static gets the large one, the
    // look pad scheme the small one.
    if (scheme == prefkeys::kSchemeStatic || scheme == prefkeys::kSchemeLookPad) {
        if (stick) stick->setControllerType(TouchControllerType::StaticJoystick);
        pads(scheme == prefkeys::kSchemeStatic);
    } else if (scheme == prefkeys::kSchemeDynamic) {
        if (stick) stick->setControllerType(TouchControllerType::DynamicJoystick);
        pads(true);
    } else if (scheme == prefkeys::kSchemeGamepad) {
        if (UIController* ui = gameObject().getComponent<UIController>()) ui->ChangeGamepadSettings();
    }
}

void cf_LookSpeed::ChangeSenS() {
    // The first call only sets the flag, neither applying nor storing anything; with `first`
    // already set in the scene, that call counts too.
    if (!first) {
        first = true;
        return;
    }
    if (Slider* s = slider_sens.get()) f_sensitivity = s->value * kSliderScale;
    applySensitivity();
    prefkeys::write(engine().service<Preferences>(), prefkeys::kSensitivity, f_sensitivity);
}
