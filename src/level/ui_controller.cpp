/*
 * Runs the level's HUD around one float, time, which two clocks share: update() adds to it each
 * frame while stop is false, and deliveryCountdown() takes one from it each second while delStop
 * is true. Each change made here is followed by split(), which refreshes the parts the labels are
 * built from. StartGame() or DeliveryStart() sets a clock going; LevelEnd() or FreeRunEnd() sets
 * stop and swaps the control window for the end window. starsCount is read but not worked out
 * here, so it must be in place before LevelEnd().
 */
#include "level/ui_controller.hpp"

#include <cmath>

#include "level/game_manager.hpp"
#include "level/level_objects.hpp"
#include "level/level_time.hpp"
#include "platform/core/log.hpp"
#include "platform/framework/touch_controls.hpp"
#include "platform/render/renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/sprite.hpp"
#include "services/ad_manager.hpp"

using namespace eng;

Handle<UIController> UIController::Instance;

namespace {

// An unset or vanished reference is skipped, so a level scene may leave out HUD parts it has no
// use for.
void show(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->setActive(shown);
}

void showAll(const std::vector<Ref<GameObject>>& objects, bool shown) {
    for (auto& o : objects)
        show(o, shown);
}

void setText(const Ref<Label>& label, std::string text) {
    if (Label* l = label.get()) l->setText(std::move(text));
}

}  // namespace

void UIController::fields(Fields& f) {
    f("time", time);
    f("stop", stop);
    f("delStop", delStop);
    f("starsCount", starsCount);
    f("freerun", freerun);
    f("timerText", timerText);
    f("extraTimeText", extraTimeText);
    f("endTime", endTime);
    f("stars", stars);
    f("endGameWindow", endGameWindow);
    f("controlWindow", controlWindow);
    f("nextButton", nextButton);
    f("crosshair", crosshair);
    f("skipLevelAd", skipLevelAd);
    f("getExtraStarAd", getExtraStarAd);
    f("timersText", timersText);
    f("freeRunStraff", freeRunStraff);
    f("gamepadControls", gamepadControls);
    f("gamepadSupport", gamepadSupport);
    f("lastLevel", lastLevel);
    f("promoStoreUrl", promoStoreUrl);
}

void UIController::methods(Methods& m) {
    m("StartGame", &UIController::StartGame);
    m("DeliveryStart", &UIController::DeliveryStart);
    m("AddExtraTime", &UIController::AddExtraTime);
    m("FreeRunMode", &UIController::FreeRunMode);
    m("LevelEnd", &UIController::LevelEnd);
    m("FreeRunEnd", &UIController::FreeRunEnd);
    m("ShowUI", &UIController::ShowUI);
    m("ShowRewardExtraStar", &UIController::ShowRewardExtraStar);
    m("ShowAdButton", &UIController::ShowAdButton);
    m("PressShowReward", &UIController::PressShowReward);
    m("TurnOnOffCrosshair", &UIController::TurnOnOffCrosshair);
    m("ChangeGamepadSettings", &UIController::ChangeGamepadSettings);
    m("ResetSettings", &UIController::ResetSettings);
    m("OpenURL", &UIController::OpenURL);
}

void UIController::awake() {
    Instance.reset(this);
    // The HUD brings its own crosshair (the one third person hides); the renderer's plain
    // one would sit on top of it.
    if (auto* renderer = engine().findService<Renderer>()) {
        // The renderer is an engine service shared with other scenes, so its setting is kept here
        // for onDestroy() to put back.
        m_rendererCrosshair = renderer->settings().crosshair;
        renderer->settings().crosshair = false;
    }
}

void UIController::onDestroy() {
    if (auto* renderer = engine().findService<Renderer>())
        renderer->settings().crosshair = m_rendererCrosshair;
}

// --- the clock ---

void UIController::update() {
    // The qualified name is needed: the float member time hides the base class's time().
    if (!stop) tick(eng::Component::time().deltaTime());
}

void UIController::tick(float dt) {
    time += dt;
    split();
}

void UIController::split() {
    const LevelTime t = LevelTime::fromSeconds(time);
    minutes = t.minutes;
    seconds = t.seconds;
    // The remainder within the current second, in milliseconds: 75.25 s gives 75250, and so 250.
    fraction = std::fmod(time * 1000.f, 1000.f);
}

void UIController::StartGame() {
    // Cleared before the routine starts, because timerLabel() ends as soon as it finds stop set.
    stop = false;
    startRoutine(timerLabel());
}

Routine UIController::timerLabel() {
    while (!stop) {
        setText(timerText, clockText(minutes, seconds, fraction));
        // The label is rewritten ten times a second, while update() moves the clock every frame.
        // The member seconds hides the wait function, hence eng:: in front.
        co_await eng::seconds(0.1);
    }
}

// Replaces whatever time the clock held. stop is left alone and has to be true during a delivery,
// or update() would add to the same value the countdown lowers.
void UIController::DeliveryStart(float timeDel) {
    delStop = true;
    time = timeDel;
    split();
    startRoutine(deliveryCountdown());
}

Routine UIController::deliveryCountdown() {
    // The first second passes before anything is taken off or written: a start at 3 shows 2, 1 and
    // 0 after one, two and three seconds, and the player dies with the 0.
    co_await eng::seconds(1);
    while (delStop) {
        time -= 1.f;
        split();
        setText(timerText, countdownText(minutes, seconds));
        if (time <= 0.f) {
            // Marks the countdown as over before the player is killed, so that code run by the
            // death already sees it ended.
            delStop = false;
            GameObject* player = scene().findWithTag("Player");
            if (!player || !killPlayer(*player))
                Log::warn("level",
                          "delivery time is up, but no player with a damage handler is there to die");
            co_return;
        }
        co_await eng::seconds(1);
    }
}

void UIController::AddExtraTime() {
    setText(extraTimeText, "+ 00:25");
    if (Label* l = extraTimeText.get()) l->gameObject().setActive(true);
    // On the timed clock this is a penalty, 40 s becoming 65 s; on the delivery countdown the same
    // addition leaves the player more time.
    time += kPenaltySeconds;
    split();
    // A second penalty inside the notice's 2 s shows its own full 2 s.
    stopRoutine(m_penaltyNotice);
    // The id is kept so that the next call can stop this routine before it hides the newer notice.
    m_penaltyNotice = startRoutine(hideExtraTime());
}

Routine UIController::hideExtraTime() {
    co_await eng::seconds(2);
    if (Label* l = extraTimeText.get()) l->gameObject().setActive(false);
}

void UIController::FreeRunMode() {
    if (Label* l = timerText.get()) l->gameObject().setActive(false);
    if (Label* l = endTime.get()) l->gameObject().setActive(false);
    freerun = true;
}

// --- end windows ---

void UIController::colourStars(int earned) {
    // Colours from the first star on and stops at the shorter of earned and the list. Nothing is
    // coloured back, so a later call can only add stars.
    for (int i = 0; i < earned && i < int(stars.size()); ++i)
        if (Sprite* s = stars[std::size_t(i)].get()) s->setColor(kEarnedStar);
}

void UIController::setNextButton(bool shown) {
    show(nextButton, shown);
}

// Ends a timed level. Setting stop halts both the ticking and the label routine, so minutes and
// seconds still hold the last tick when the end time is written. A count outside 1 to 3 leaves the
// window without coloured stars or an offer. One star also hides the next button, and one or two
// stars bring the extra star offer, provided an ad manager exists.
void UIController::LevelEnd() {
    if (lastLevel) setNextButton(false);
    stop = true;
    setText(endTime, endTimeText({minutes, seconds}));
    show(controlWindow, false);
    show(endGameWindow, true);
    if (freerun) setNextButton(false);
    if (starsCount < 1 || starsCount > 3) return;
    colourStars(starsCount);
    if (starsCount == 1) setNextButton(false);
    if (starsCount < 3) show(getExtraStarAd, bool(AdManager::instance));
}

void UIController::FreeRunEnd() {
    showAll(timersText, false);
    showAll(freeRunStraff, true);
    stop = true;
    show(controlWindow, false);
    show(endGameWindow, true);
}

void UIController::ShowUI() {
    show(controlWindow, true);
    show(endGameWindow, false);
}

void UIController::ShowRewardExtraStar() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowReward();
    show(getExtraStarAd, false);
    // starsCount itself stays as it was, so at most one of these two lines applies: 2 colours
    // three stars, 1 colours two.
    if (starsCount == 2) colourStars(3);
    if (starsCount == 1) colourStars(2);
    // The next button was hidden for a single star; the second star brings it back, except on the
    // last level, where there is nothing to go on to.
    if (!lastLevel) setNextButton(true);
    if (GameManager* manager = GameManager::instance.get()) manager->GiveExtraStar();
}

void UIController::ShowAdButton() {
    AdManager* ads = AdManager::instance.get();
    // Only ever shows the button. Scene index 10 with a restartCount of 2 qualifies; index 11, or
    // a restartCount of 1, does not.
    if (engine().scenes().currentIndex() <= 10 && ads && ads->restartCount > 1) show(skipLevelAd, true);
}

void UIController::PressShowReward() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowRewardDie();
}

void UIController::TurnOnOffCrosshair() {
    // Flips the object's own flag, so the result does not depend on whether a parent is hidden at
    // that moment.
    if (GameObject* c = crosshair.get()) c->setActive(!c->activeSelf());
}

// --- gamepad scheme ---

void UIController::setTouchManagerEnabled(bool on) {
    if (auto* manager = getComponent<TouchUIManager>()) manager->setEnabled(on);
}

void UIController::ChangeGamepadSettings() {
    showAll(gamepadControls, false);
    setTouchManagerEnabled(false);
    if (GameObject* support = gamepadSupport.get()) {
        // The copy goes under the template's own parent, beside it, and is activated separately
        // because the template may be kept inactive.
        GameObject& copy = scene().instantiate(*support, {}, {}, support->transform().parent());
        copy.setActive(true);
    }
}

void UIController::ResetSettings() {
    showAll(gamepadControls, true);
    setTouchManagerEnabled(true);
}

void UIController::OpenURL() {
    // The engine opens no links yet; the address is logged for whoever reads the log.
    Log::info("level",
              "store page of the promoted game: " + (promoStoreUrl.empty() ? "(none set)" : promoStoreUrl));
}
