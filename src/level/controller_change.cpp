/*
 * Turns a press on a scheme button into a highlighted entry, a stored preference and a changed
 * touch stick, and keeps the volume slider and the stored volume in step. One index ties
 * everything together: the position of a button id is also the position of its stored value,
 * picture, label and icon. Opening the panel goes the other way, from the stored value back to the
 * index, and changes only what is displayed.
 */
#include "level/controller_change.hpp"

#include <array>
#include <string_view>

#include "level/cf_look_speed.hpp"
#include "level/ui_controller.hpp"
#include "platform/audio/audio.hpp"
#include "platform/framework/touch_controls.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprite.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

namespace {

// This list and kSchemeValues run in parallel: "Ver3Btn" is at index 2, so pressing it stores
// kSchemeLookPad. Reordering one means reordering the other, and the scene's button, label and
// icon lists with it.
constexpr std::array<std::string_view, ControllerChange::kSchemes> kButtonIds{"Ver1Btn", "Ver2Btn", "Ver3Btn",
                                                                              "Ver4Btn"};
constexpr std::array<std::string_view, ControllerChange::kSchemes> kSchemeValues{
    prefkeys::kSchemeStatic, prefkeys::kSchemeDynamic, prefkeys::kSchemeLookPad, prefkeys::kSchemeGamepad};

constexpr Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr Color kBlack{0.f, 0.f, 0.f, 1.f};
constexpr Color kRed{0.9f, 0.15f, 0.12f, 1.f};

template <std::size_t N>
int indexOf(const std::array<std::string_view, N>& list, std::string_view v) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == v) return int(i);
    return -1;
}

}  // namespace

void ControllerChange::fields(Fields& f) {
    f("TouchContoller", TouchContoller);
    f("button", button);
    f("label", label);
    f("mobileIcon", mobileIcon);
    f("lookspeed", lookspeed);
    f("toglecheck", toglecheck);
    f("soundSlider", soundSlider);
    f("m_lock", m_lock);
    f("value", value);
    f("returnTo", returnTo);
}

void ControllerChange::methods(Methods& m) {
    m("ChangeController", &ControllerChange::ChangeController);
    m("SoundsVolume", &ControllerChange::SoundsVolume);
    m("Open", &ControllerChange::Open);
    m("Close", &ControllerChange::Close);
}

// Icons are left alone here; highlight() is what switches them.
void ControllerChange::clearHighlight() {
    for (auto& b : button)
        if (Sprite* s = b.get()) s->setColor(kWhite);
    for (auto& l : label)
        if (Label* t = l.get()) t->setColor(kBlack);
    m_highlighted = -1;
}

// Expects an index of 0 or more, as a negative one would pass the size checks and become a huge
// subscript. It colours one entry only, so clearHighlight() has to run first or the previous entry
// stays red. Each list may be shorter than the index; the missing part is skipped.
void ControllerChange::highlight(int index) {
    if (index < int(label.size()))
        if (Label* t = label[std::size_t(index)].get()) t->setColor(kWhite);
    if (index < int(button.size()))
        if (Sprite* s = button[std::size_t(index)].get()) s->setColor(kRed);
    for (auto& icon : mobileIcon)
        if (GameObject* o = icon.get()) o->setActive(false);
    if (index < int(mobileIcon.size()))
        if (GameObject* o = mobileIcon[std::size_t(index)].get()) o->setActive(true);
    m_highlighted = index;
}

// Display only: nothing is applied to the controls when the panel opens.
void ControllerChange::onEnable() {
    Preferences& prefs = engine().service<Preferences>();
    // With no stored scheme the panel shows the static one, without writing it to the preferences.
    value = prefs.hasKey(prefkeys::kController) ? prefkeys::read(prefs, prefkeys::kController)
                                                : std::string(prefkeys::kSchemeStatic);
    // Set without notification, so that showing the stored volume does not count as the player
    // moving the slider.
    if (prefkeys::has(prefs, prefkeys::kSound))
        if (Slider* s = soundSlider.get()) s->setValueWithoutNotify(prefkeys::read(prefs, prefkeys::kSound));
    clearHighlight();
    // The in-level menu's own list words ("Static Joystick"...) name none of these schemes.
    if (int i = indexOf(kSchemeValues, value); i >= 0) highlight(i);
}

// An id that is not in kButtonIds clears the highlight and stores nothing, yet the look-speed
// component is still called at the end.
void ControllerChange::ChangeController(const std::string& id) {
    clearHighlight();
    Preferences& prefs = engine().service<Preferences>();
    int i = indexOf(kButtonIds, id);
    if (i >= 0) {
        highlight(i);
        prefkeys::write(prefs, prefkeys::kController, kSchemeValues[std::size_t(i)]);
    }
    // Of the three joystick schemes only index 1 uses the floating stick; indices 0 and 2 both set
    // the static type and differ in the stored value.
    if (i >= 0 && i < 3) {
        if (TouchController* stick = TouchContoller.get())
            stick->setControllerType(i == 1 ? TouchControllerType::DynamicJoystick
                                            : TouchControllerType::StaticJoystick);
    } else if (i == 3) {
        // The look-speed component below switches gamepad mode when it sits with the HUD
        // controller; doing it here as well would make the gamepad-support object twice.
        cf_LookSpeed* speed = lookspeed.get();
        // The look-speed component counts as responsible only if the UIController is on its very
        // own object; otherwise the nearest one at or above this panel is asked.
        bool speedDoesIt = speed && speed->gameObject().getComponent<UIController>();
        if (!speedDoesIt)
            if (auto* ui = gameObject().getComponentInParent<UIController>()) ui->ChangeGamepadSettings();
    }
    if (cf_LookSpeed* speed = lookspeed.get()) speed->ChangeControllerType();
}

void ControllerChange::SoundsVolume(float v) {
    prefkeys::write(engine().service<Preferences>(), prefkeys::kSound, v);
    // The volume is read back rather than taken from v, so what is heard now matches what a later
    // read of the preference gives.
    engine().service<Audio>().setMasterVolume(
        prefkeys::read(engine().service<Preferences>(), prefkeys::kSound));
}

void ControllerChange::Open() {
    if (GameObject* back = returnTo.get()) back->setActive(false);
    gameObject().setActive(true);
}

// The reverse order of Open(): whichever panel is showing is hidden before the other appears, so
// neither method has both active at once.
void ControllerChange::Close() {
    gameObject().setActive(false);
    if (GameObject* back = returnTo.get()) back->setActive(true);
}
