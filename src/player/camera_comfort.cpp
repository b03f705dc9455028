/*
 * Keeps the comfort settings in the preference store and carries them to the player's cameras and
 * to the options panel. The panel's setters load the settings, edit one value and store them all;
 * the camera side compares the store's revision each frame and reloads when it has moved. The two
 * components share no state but the store, and limits are applied both on reading and on writing.
 */
#include "player/camera_comfort.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/framework/camera.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"

using namespace eng;

namespace comfort {

namespace {

float readFloat(const PreferenceStore& prefs, std::string_view key, float fallback, float lo, float hi) {
    if (!prefs.hasKey(key)) return fallback;
    const float v = prefs.getFloat(key, fallback);
    // The finite test comes before the clamp because clamping a NaN gives back a NaN. An infinite
    // value also reads as the fallback, not as the nearest limit.
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

}  // namespace

Settings load(const PreferenceStore& prefs) {
    Settings s;
    s.fieldOfView = readFloat(prefs, kFieldOfView, kDefaultFieldOfView, kMinFieldOfView, kMaxFieldOfView);
    s.rollPercent = readFloat(prefs, kCameraRoll, 100.f, 0.f, 100.f);
    s.bobPercent = readFloat(prefs, kHeadBob, 100.f, 0.f, 100.f);
    s.shakePercent = readFloat(prefs, kCameraShake, 100.f, 0.f, 100.f);
    s.reducedMotion = prefs.getInt(kReducedMotion) != 0;
    return s;
}

void store(PreferenceStore& prefs, const Settings& s) {
    prefs.setFloat(kFieldOfView, std::clamp(s.fieldOfView, kMinFieldOfView, kMaxFieldOfView));
    prefs.setFloat(kCameraRoll, std::clamp(s.rollPercent, 0.f, 100.f));
    prefs.setFloat(kHeadBob, std::clamp(s.bobPercent, 0.f, 100.f));
    prefs.setFloat(kCameraShake, std::clamp(s.shakePercent, 0.f, 100.f));
    prefs.setInt(kReducedMotion, s.reducedMotion ? 1 : 0);
}

}  // namespace comfort

void CameraComfort::update() {
    apply();
}

void CameraComfort::apply() {
    const PreferenceStore& prefs = engine().service<Preferences>();
    // The store's address is compared as well as its revision, since another store could happen to
    // be at the same revision.
    if (m_readFrom != &prefs || m_readAt != prefs.revision()) {
        m_settings = comfort::load(prefs);
        m_readFrom = &prefs;
        m_readAt = prefs.revision();
    }
    const comfort::Settings& s = m_settings;
    const std::uint64_t structure = scene().structureVersion();
    // The flag forces the first search even if the scene's version is still 0, the value m_foundAt
    // starts with.
    if (!m_found || m_foundAt != structure) {
        m_motionCameras.clear();
        for (FPCamera* cam : gameObject().getComponentsInChildren<FPCamera>(true))
            m_motionCameras.emplace_back(cam);
        m_viewCameras.clear();
        for (Camera* cam : gameObject().getComponentsInChildren<Camera>(true))
            m_viewCameras.emplace_back(cam);
        m_found = true;
        m_foundAt = structure;
    }
    // Written every frame, so other code that sets these amounts is overruled at the next update.
    // A stored 40 % arrives as 0.4, and reduced motion makes all three 0. The handles are checked
    // because a camera may be gone since the search.
    for (const Handle<FPCamera>& h : m_motionCameras)
        if (FPCamera* cam = h.get()) {
            cam->RollAmount = s.roll();
            cam->BobAmount = s.bob();
            cam->ShakeAmount = s.shake();
        }
    // Reduced motion leaves the field of view as chosen.
    for (const Handle<Camera>& h : m_viewCameras)
        if (Camera* cam = h.get()) cam->fieldOfView = s.fieldOfView;
}

void ComfortOptions::fields(Fields& f) {
    f("fieldOfView", fieldOfView);
    f("cameraRoll", cameraRoll);
    f("headBob", headBob);
    f("cameraShake", cameraShake);
    f("reducedMotion", reducedMotion);
    f("fieldOfViewValue", fieldOfViewValue);
    f("cameraRollValue", cameraRollValue);
    f("headBobValue", headBobValue);
    f("cameraShakeValue", cameraShakeValue);
}

void ComfortOptions::methods(Methods& m) {
    m("SetFieldOfView", &ComfortOptions::SetFieldOfView);
    m("SetCameraRoll", &ComfortOptions::SetCameraRoll);
    m("SetHeadBob", &ComfortOptions::SetHeadBob);
    m("SetCameraShake", &ComfortOptions::SetCameraShake);
    m("SetReducedMotion", &ComfortOptions::SetReducedMotion);
}

// Fills the controls from the store each time the panel is enabled; the sliders are set without
// notifying, so that filling them does not count as a change by the player. Controls that are not
// assigned are skipped.
void ComfortOptions::onEnable() {
    const comfort::Settings s = comfort::load(engine().service<Preferences>());
    if (Slider* c = fieldOfView.get()) c->setValueWithoutNotify(s.fieldOfView);
    if (Slider* c = cameraRoll.get()) c->setValueWithoutNotify(s.rollPercent);
    if (Slider* c = headBob.get()) c->setValueWithoutNotify(s.bobPercent);
    if (Slider* c = cameraShake.get()) c->setValueWithoutNotify(s.shakePercent);
    if (Toggle* t = reducedMotion.get()) t->isOn = s.reducedMotion;
    show(s);
}

void ComfortOptions::show(const comfort::Settings& s) {
    // With reduced motion on, the labels read 0 % while the stored percentages stay as they were,
    // so switching it off brings the earlier numbers back.
    auto percent = [&](Label* l, float v, bool off) {
        if (l) l->setText(off ? "0 %" : std::to_string(int(std::lround(v))) + " %");
    };
    if (Label* l = fieldOfViewValue.get())
        l->setText(std::to_string(int(std::lround(s.fieldOfView))) + "\xc2\xb0");
    percent(cameraRollValue.get(), s.rollPercent, s.reducedMotion);
    percent(headBobValue.get(), s.bobPercent, s.reducedMotion);
    percent(cameraShakeValue.get(), s.shakePercent, s.reducedMotion);
}

// Loads, edits one field through a captureless function, stores all five keys and loads again. The
// second load makes the labels show what was really kept: a field of view of 150 is stored as 110
// and shown as 110°.
void ComfortOptions::change(void (*edit)(comfort::Settings&, float), float value) {
    PreferenceStore& prefs = engine().service<Preferences>();
    comfort::Settings s = comfort::load(prefs);
    edit(s, value);
    comfort::store(prefs, s);
    show(comfort::load(prefs));
}

void ComfortOptions::SetFieldOfView(float degrees) {
    change([](comfort::Settings& s, float v) { s.fieldOfView = v; }, degrees);
}
void ComfortOptions::SetCameraRoll(float percent) {
    change([](comfort::Settings& s, float v) { s.rollPercent = v; }, percent);
}
void ComfortOptions::SetHeadBob(float percent) {
    change([](comfort::Settings& s, float v) { s.bobPercent = v; }, percent);
}
void ComfortOptions::SetCameraShake(float percent) {
    change([](comfort::Settings& s, float v) { s.shakePercent = v; }, percent);
}
void ComfortOptions::SetReducedMotion(bool on) {
    // The switch travels as 1 or 0 because the shared edit function takes a float.
    change([](comfort::Settings& s, float v) { s.reducedMotion = v != 0.f; }, on ? 1.f : 0.f);
}
