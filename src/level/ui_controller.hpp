#pragma once

// The level's HUD controller: the clock (timed and delivery), the penalty notice, the level
// end and free-run end windows with their stars and offers, the gamepad switch and the
// crosshair. One per level scene; `Instance` is the last one created.

#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/routine.hpp"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

class UIController : public eng::Component {
  public:
    static eng::Handle<UIController> Instance;
    // The colour of an earned star.
    static constexpr eng::Color kEarnedStar{1.f, 0.f, 0.f, 1.f};
    static constexpr float kPenaltySeconds = 25.f;

    // --- the clock ---
    float time = 0.f;  // seconds run (timed) or left (delivery)
    float minutes = 0.f;
    float seconds = 0.f;
    float fraction = 0.f;  // the milliseconds part
    bool stop = true;      // the timed clock is not running
    bool delStop = false;  // the delivery countdown runs
    int starsCount = 0;
    bool freerun = false;

    // --- scene data ---
    eng::Ref<eng::Label> timerText;      // the running clock
    eng::Ref<eng::Label> extraTimeText;  // "+ 00:25"
    eng::Ref<eng::Label> endTime;
    std::vector<eng::Ref<eng::Sprite>> stars;
    eng::Ref<eng::GameObject> endGameWindow;
    eng::Ref<eng::GameObject> controlWindow;
    eng::Ref<eng::GameObject> nextButton;
    eng::Ref<eng::GameObject> crosshair;
    eng::Ref<eng::GameObject> skipLevelAd;
    eng::Ref<eng::GameObject> getExtraStarAd;
    std::vector<eng::Ref<eng::GameObject>> timersText;
    std::vector<eng::Ref<eng::GameObject>> freeRunStraff;
    std::vector<eng::Ref<eng::GameObject>> gamepadControls;
    eng::Ref<eng::GameObject> gamepadSupport;  // template, copied when the gamepad scheme is chosen
    bool lastLevel = false;
    std::string promoStoreUrl;

    void awake() override;
    void onDestroy() override;
    void update() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    // --- the clock ---
    void StartGame();
    void DeliveryStart(float timeDel);
    void AddExtraTime();
    void FreeRunMode();

    // --- end windows and offers ---
    void LevelEnd();
    void FreeRunEnd();
    void ShowUI();
    void ShowRewardExtraStar();
    void ShowAdButton();
    void PressShowReward();
    void TurnOnOffCrosshair();
    void ChangeGamepadSettings();
    void ResetSettings();
    void OpenURL();

  private:
    void tick(float dt);
    void split();
    eng::Routine timerLabel();
    eng::Routine deliveryCountdown();
    eng::Routine hideExtraTime();
    void colourStars(int earned);
    void setNextButton(bool shown);
    void setTouchManagerEnabled(bool on);
    eng::RoutineId m_penaltyNotice;
    bool m_rendererCrosshair = true;
};
