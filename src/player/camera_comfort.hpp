#pragma once

// Comfort settings for players prone to motion sickness: the field of view, and how much of
// each camera motion is shown (the roll of wall runs and strafing, the head bob, the shake of a
// head impact), each from 0 % (the camera does not move for it at all) to 100 % (as tuned),
// and a reduced-motion switch that takes them all to 0. Kept in the preference store; the
// player's camera follows them every frame, so a change shows at once.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class Camera;
class FPCamera;
class PreferenceStore;
class Label;
class Slider;
class Toggle;
}  // namespace eng

namespace comfort {

inline constexpr std::string_view kFieldOfView = "FieldOfView";      // float, degrees
inline constexpr std::string_view kCameraRoll = "CameraRoll";        // float, percent
inline constexpr std::string_view kHeadBob = "HeadBob";              // float, percent
inline constexpr std::string_view kCameraShake = "CameraShake";      // float, percent
inline constexpr std::string_view kReducedMotion = "ReducedMotion";  // int, 1 on
inline constexpr float kMinFieldOfView = 60.f, kMaxFieldOfView = 110.f, kDefaultFieldOfView = 70.f;

struct Settings {
    float fieldOfView = kDefaultFieldOfView;
    float rollPercent = 100.f, bobPercent = 100.f, shakePercent = 100.f;
    bool reducedMotion = false;

    float roll() const { return reducedMotion ? 0.f : rollPercent / 100.f; }
    float bob() const { return reducedMotion ? 0.f : bobPercent / 100.f; }
    float shake() const { return reducedMotion ? 0.f : shakePercent / 100.f; }
};

// Absent keys read as the defaults; values out of range are brought into it.
Settings load(const eng::PreferenceStore& prefs);
void store(eng::PreferenceStore& prefs, const Settings& settings);

}  // namespace comfort

// On the player: applies the comfort settings to its cameras (the first-person camera's motions,
// the rendering camera's field of view) every frame.
class CameraComfort : public eng::Component {
  public:
    void update() override;
    // Now, without waiting for the frame (tests, the options panel).
    void apply();

  private:
    // The store is read again only after a write: reading it costs a database query a key.
    comfort::Settings m_settings;
    const eng::PreferenceStore* m_readFrom = nullptr;
    std::uint64_t m_readAt = 0;
    // The cameras found under the player, searched for again when the hierarchy changes.
    std::vector<eng::Handle<eng::FPCamera>> m_motionCameras;
    std::vector<eng::Handle<eng::Camera>> m_viewCameras;
    std::uint64_t m_foundAt = 0;
    bool m_found = false;
};

// On the options panel: its comfort sliders and switch, filled from the store when the panel
// opens; each change is stored at once.
class ComfortOptions : public eng::Component {
  public:
    eng::Ref<eng::Slider> fieldOfView;  // 60..110
    eng::Ref<eng::Slider> cameraRoll;   // 0..100
    eng::Ref<eng::Slider> headBob;
    eng::Ref<eng::Slider> cameraShake;
    eng::Ref<eng::Toggle> reducedMotion;
    eng::Ref<eng::Label> fieldOfViewValue;  // "75°"
    eng::Ref<eng::Label> cameraRollValue;   // "40 %"
    eng::Ref<eng::Label> headBobValue;
    eng::Ref<eng::Label> cameraShakeValue;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void onEnable() override;

    void SetFieldOfView(float degrees);
    void SetCameraRoll(float percent);
    void SetHeadBob(float percent);
    void SetCameraShake(float percent);
    void SetReducedMotion(bool on);

  private:
    void change(void (*edit)(comfort::Settings&, float), float value);
    void show(const comfort::Settings& s);
};
