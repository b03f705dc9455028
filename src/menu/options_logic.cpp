/*
 * Keeps the options controls, the engine services and the stored preferences in step. onEnable
 * goes from storage to screen each time the panel becomes active; the Change methods and LockFPS
 * go the other way, from a control to its preference key. Every control reference may be empty,
 * and that control is then skipped while the rest still works.
 */
#include "menu/options_logic.hpp"

#include "menu/number_text.hpp"
#include "platform/audio/audio.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/quality.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/event.hpp"
#include "platform/services/game_services.hpp"
#include "platform/services/localization.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

void OptionsLogic::fields(Fields& f) {
    f("fps_lock", fps_lock);
    f("sensivity", sensivity);
    f("f_sens", f_sens);
    f("flags", flags);
    f("localizationFlag", localizationFlag);
    f("sensText", sensText);
    f("volumeText", volumeText);
    f("gamepadToggle", gamepadToggle);
    f("soundsValue", soundsValue);
    f("soundSlide", soundSlide);
    f("networkMenu", networkMenu);
    f("isSigned", isSigned);
}

void OptionsLogic::methods(Methods& m) {
    m("GetLocalizationSprite", &OptionsLogic::GetLocalizationSprite);
    m("LockFPS", &OptionsLogic::LockFPS);
    m("ChangeSensitivity", &OptionsLogic::ChangeSensitivity);
    m("ChangeVolume", &OptionsLogic::ChangeVolume);
    m("GameServicesBtn", &OptionsLogic::GameServicesBtn);
}

void OptionsLogic::onEnable() {
    Preferences& prefs = engine().service<Preferences>();
    // Absent reads 0 here: the level's look component stores 0.3 at its first start.
    f_sens =
        prefkeys::has(prefs, prefkeys::kSensitivity) ? prefkeys::read(prefs, prefkeys::kSensitivity) : 0.f;
    if (Slider* s = sensivity.get()) s->setValue(f_sens);
    if (Label* l = sensText.get()) l->setText(menu::roundedText(f_sens, 2));
    GetLocalizationSprite();
    // Just a stored 1 switches the toggle on; with no key or another value it keeps the state it
    // has.
    if (prefkeys::has(prefs, prefkeys::kGamepad) && prefkeys::read(prefs, prefkeys::kGamepad) == 1)
        if (Toggle* t = gamepadToggle.get()) t->setIsOn(true);
    if (prefkeys::has(prefs, prefkeys::kSound)) {
        soundsValue = prefkeys::read(prefs, prefkeys::kSound);
        if (Slider* s = soundSlide.get()) s->setValue(soundsValue);
    }
}

// Shows the flags entry at the language's position in kLanguages, so both lists must keep one
// order: "German" is index 3 and shows flags[3]. The size check covers a shorter flags list, and
// an unlisted language leaves the label as it was.
void OptionsLogic::GetLocalizationSprite() {
    const std::string& current = engine().service<Localization>().language();
    for (std::size_t i = 0; i < 9 && i < flags.size(); ++i)
        if (current == kLanguages[i]) {
            if (Label* l = localizationFlag.get()) l->setText(flags[i]);
            return;
        }
}

// On leads to 60 frames and a stored 0, off or a missing toggle to 30 frames and a stored 1. The
// toggle is set without notifying, so that this write raises no further change call.
void OptionsLogic::LockFPS() {
    Toggle* toggle = fps_lock.get();
    auto& quality = engine().service<QualitySettings>();
    Preferences& prefs = engine().service<Preferences>();
    if (toggle && toggle->isOn) {
        quality.targetFrameRate = 60;
        prefkeys::write(prefs, prefkeys::kFPSLock, 0);
        toggle->setIsOnWithoutNotify(false);
    } else {
        quality.targetFrameRate = 30;
        prefkeys::write(prefs, prefkeys::kFPSLock, 1);
        if (toggle) toggle->setIsOnWithoutNotify(true);
    }
}

void OptionsLogic::ChangeSensitivity() {
    if (Slider* s = sensivity.get()) f_sens = s->value;
    if (Label* l = sensText.get()) l->setText(menu::roundedText(f_sens, 1));
    prefkeys::write(engine().service<Preferences>(), prefkeys::kSensitivity, f_sens);
}

// Just the text is rounded: 0.75 shows as 0.8 but is applied and stored as 0.75.
void OptionsLogic::ChangeVolume(float value) {
    engine().service<Audio>().setMasterVolume(value);
    if (Label* l = volumeText.get()) l->setText(menu::roundedText(value, 1));
    prefkeys::write(engine().service<Preferences>(), prefkeys::kSound, value);
}

// With a networkMenu the press is handed to that object by method name; otherwise sign-in starts
// here, unless the player is already signed in.
void OptionsLogic::GameServicesBtn() {
    if (GameObject* menu = networkMenu.get()) {
        invokeMethod(*menu, "NetworkMenuLogic.SignOut", MethodArg{isSigned});
        return;
    }
    GameServices& services = GameServices::of(engine());
    if (!services.signedIn()) services.signIn();
}
