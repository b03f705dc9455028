/*
 * Runs the level's pause menu and the scene changes that leave or restart the level. The
 * operations are published by name in methods(), and update() adds the back key, which goes
 * through the same ToggleMenu(). A scene change asks for the load and then clears the pause, as
 * the menu may have stopped time. The control scheme lives in the preferences: awake() applies it
 * to the stick and the list, and changeControllerType() writes it back.
 */
#include "level/mobile_level_menu.hpp"

#include "level/play_mode.hpp"
#include "level/start_game.hpp"
#include "level/ui_controller.hpp"
#include "platform/core/log.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/input.hpp"
#include "platform/framework/mobile_hud.hpp"
#include "platform/framework/time_scale_fade.hpp"
#include "platform/framework/touch_controls.hpp"
#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/list_chooser.hpp"
#include "services/ad_manager.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

namespace {

// Goes by the object's own active flag, not by whether its parents are active; an unset reference
// is skipped.
void flip(const Ref<GameObject>& object) {
    if (GameObject* o = object.get()) o->setActive(!o->activeSelf());
}

void show(const Ref<GameObject>& object) {
    if (GameObject* o = object.get()) o->setActive(true);
}

}  // namespace

void MobileLevelMenu::fields(Fields& f) {
    f("TouchController", TouchController);
    f("Menu", Menu);
    f("UI", UI);
    f("Options", Options);
    f("LoadScreen", LoadScreen);
    f("Customise", Customise);
    f("TouchLookPad", TouchLookPad);
    f("SimpleHUD", SimpleHUD);
    f("ControllerList", ControllerList);
}

void MobileLevelMenu::methods(Methods& m) {
    m("ChangeControllerType", &MobileLevelMenu::ChangeControllerType);
    m("ToggleMenu", &MobileLevelMenu::ToggleMenu);
    m("NextLevel", &MobileLevelMenu::NextLevel);
    m("BestTimeLevel", &MobileLevelMenu::BestTimeLevel);
    m("OpenSettinga", &MobileLevelMenu::OpenSettinga);
    m("BackToMenu", &MobileLevelMenu::BackToMenu);
    m("RestartLevel", &MobileLevelMenu::RestartLevel);
    m("DieRestart", &MobileLevelMenu::DieRestart);
    m("OpenCustomPanel", &MobileLevelMenu::OpenCustomPanel);
    m("ToggleThirdPerson", &MobileLevelMenu::ToggleThirdPerson);
    m("AutoPitchToggle", &MobileLevelMenu::AutoPitchToggle);
    m("HelpTipsToggle", &MobileLevelMenu::HelpTipsToggle);
}

void MobileLevelMenu::awake() {
    applyStoredController();
    // Kept here because switching auto pitch off overwrites the pad's own speed with 0.
    if (eng::TouchLookPad* pad = TouchLookPad.get()) m_AutoPitchSpeed = pad->AutoPitchSpeed;
}

void MobileLevelMenu::applyStoredController() {
    eng::TouchController* stick = TouchController.get();
    if (!stick) return;
    PreferenceStore& prefs = engine().service<eng::Preferences>();
    const std::string stored = prefkeys::read(prefs, prefkeys::kController);
    // A missing key counts as the static joystick, while a text that matches none of the three
    // leaves the stick as it is.
    if (!prefs.hasKey(prefkeys::kController) || stored == prefkeys::kControllerStatic)
        stick->setControllerType(TouchControllerType::StaticJoystick);
    else if (stored == prefkeys::kControllerDynamic)
        stick->setControllerType(TouchControllerType::DynamicJoystick);
    else if (stored == prefkeys::kControllerTouchPad)
        stick->setControllerType(TouchControllerType::TouchPad);
    // The list shows the stored scheme (changing it here must not store it again).
    if (Dropdown* list = ControllerList.get())
        for (std::size_t i = 0; i < list->options.size(); ++i)
            if (list->options[i] == stored) list->setValueWithoutNotify(int(i));
}

void MobileLevelMenu::update() {
    if (engine().service<Input>().getButtonDown(Input::kBackButton) && backKeyAllowed()) ToggleMenu();
}

// Over the end windows and the death screen the back key does not pause: un-pausing there
// would set the player running behind a finished or lost run.
bool MobileLevelMenu::backKeyAllowed() const {
    // An end window that is active itself but sits under a hidden parent does not block the key.
    if (UIController* ui = UIController::Instance.get())
        if (GameObject* end = ui->endGameWindow.get(); end && end->activeInHierarchy()) return false;
    GameObject* player = scene().findWithTag("Player");
    auto* events = player ? player->getComponent<FPPlayerEventHandler>() : nullptr;
    // Without a player or its event handler nothing says the run is lost, so the key stays
    // allowed.
    return !(events && events->Dead.active());
}

void MobileLevelMenu::ToggleMenu() {
    // Both are flipped, not set, so they must start in opposite states to take turns; with both on
    // they would vanish together.
    flip(Menu);
    flip(UI);
    // In networked play the menu opens over a running game.
    if (storedPlayMode(engine().service<eng::Preferences>()) != PlayMode::Network)
        togglePause(engine().time());
    // A countdown hidden with the HUD goes on where it stopped; one still running is left alone.
    if (StartGame* countdown = StartGame::Instance.get()) countdown->Starts();
}

int MobileLevelMenu::nextLevelIndex(int current) {
    // Index 1 leads to 5 and any other index to the next one, so 5 leads to 6. NextLevelButton
    // asks this same function, which keeps the button and the jump in agreement.
    return current == kIntroLevelIndex ? kCampaignStartIndex : current + 1;
}

// A scene change to a build index with no scene would leave the loading screen up for good.
bool MobileLevelMenu::goTo(int buildIndex) {
    if (engine().scenes().nameOf(buildIndex).empty()) {
        Log::warn("level", "no scene at build index " + std::to_string(buildIndex) + " to go to; staying");
        return false;
    }
    show(LoadScreen);
    engine().scenes().load(buildIndex);
    // Reached only once the load is asked for; a refused index returns above with the pause
    // untouched.
    unpause();
    return true;
}

void MobileLevelMenu::NextLevel() {
    // A refused jump ends here, so the ad manager hears only of level changes that go ahead.
    if (!goTo(nextLevelIndex(engine().scenes().currentIndex()))) return;
    if (AdManager* ads = AdManager::instance.get()) ads->NeedAds();
}

void MobileLevelMenu::reload() {
    // Loads the running scene again by name, without the index check or the loading screen of
    // goTo().
    engine().scenes().load(engine().scenes().currentName());
}

void MobileLevelMenu::unpause() {
    // Sets the state outright instead of toggling it, so it also fits a caller that was not
    // paused.
    engine().time().setPaused(false);
}

void MobileLevelMenu::BestTimeLevel() {
    // Stored before the reload, because the mode reaches the reloaded level through the
    // preferences: after a free run this replay is a timed one.
    storePlayMode(engine().service<eng::Preferences>(), PlayMode::Single);
    reload();
    unpause();
    if (AdManager* ads = AdManager::instance.get()) ads->countRestart();
}

void MobileLevelMenu::RestartLevel() {
    reload();
    unpause();
    if (AdManager* ads = AdManager::instance.get()) ads->countRestart();
}

// The same reload as RestartLevel(), but counted as a death instead of a restart.
void MobileLevelMenu::DieRestart() {
    reload();
    unpause();
    if (AdManager* ads = AdManager::instance.get()) ads->countDie();
}

void MobileLevelMenu::BackToMenu() {
    // If the main menu's scene is not in the list, goTo() logs it and the level stays as it was,
    // paused or not.
    goTo(kMainMenuIndex);
}

// Without the panel to switch to, the menu stays: hiding it would leave the paused player
// with nothing on screen.
void MobileLevelMenu::OpenSettinga() {
    if (!Options)
        return Log::warn("level", "in-level menu '" + gameObject().path() + "' has no Options panel");
    // The two panels trade places on each call, so the same operation opens the options and
    // returns from them.
    flip(Menu);
    flip(Options);
}

void MobileLevelMenu::OpenCustomPanel() {
    if (!Customise)
        return Log::warn("level", "in-level menu '" + gameObject().path() + "' has no Customise panel");
    // Customise trades places with Options, not with Menu, so it expects to be opened from the
    // options panel.
    flip(Options);
    flip(Customise);
}

void MobileLevelMenu::ChangeControllerType(int listIndex) {
    Dropdown* list = ControllerList.get();
    // The range is checked before the cast to an unsigned index, where -1 would turn into a huge
    // number.
    if (!list || listIndex < 0 || listIndex >= int(list->options.size())) {
        Log::warn("level", "control scheme list item " + std::to_string(listIndex) + " is not there");
        return;
    }
    changeControllerType(list->options[std::size_t(listIndex)]);
}

bool MobileLevelMenu::changeControllerType(const std::string& text) {
    TouchControllerType type;
    if (text == prefkeys::kControllerDynamic)
        type = TouchControllerType::DynamicJoystick;
    else if (text == prefkeys::kControllerStatic)
        type = TouchControllerType::StaticJoystick;
    else if (text == prefkeys::kControllerTouchPad)
        type = TouchControllerType::TouchPad;
    else {
        Log::warn("level", "control scheme '" + text + "' is unknown; the stored scheme stays");
        return false;
    }
    // The scheme is stored even without a stick to set; applyStoredController() picks it up at the
    // next awake().
    if (eng::TouchController* stick = TouchController.get()) stick->setControllerType(type);
    prefkeys::write(engine().service<eng::Preferences>(), prefkeys::kController, text);
    return true;
}

void MobileLevelMenu::ToggleThirdPerson() {
    // Both components are looked up on this menu's own object, and the crosshair switches even
    // when there is no player input to change the view.
    auto* manager = getComponent<TouchUIManager>();
    if (FPInput* input = manager ? manager->playerInput() : nullptr) input->toggleThirdPerson();
    if (auto* ui = getComponent<UIController>()) ui->TurnOnOffCrosshair();
}

void MobileLevelMenu::AutoPitchToggle(bool on) {
    eng::TouchLookPad* pad = TouchLookPad.get();
    if (!pad) return;
    // A pad that began at 1.5 goes to 0 and back to 1.5; one that began at 0 gets 2.75 when
    // switched on.
    pad->AutoPitchSpeed = on ? (m_AutoPitchSpeed != 0.f ? m_AutoPitchSpeed : kDefaultAutoPitchSpeed) : 0.f;
}

void MobileLevelMenu::HelpTipsToggle(bool on) {
    if (MobileHUD* hud = SimpleHUD.get()) hud->setShowHelpTips(on);
}
