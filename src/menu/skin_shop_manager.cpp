/*
 * Lets the player page through skins and choose one. Two indices carry the state: currentSkin is
 * the skin on view, chooseSkin the one that counts as chosen, and the caption depends on whether
 * they are equal. onEnable reloads chooseSkin from the preferences, the Move methods change
 * currentSkin and redraw, and ChoicePlayer copies currentSkin to both the preferences and
 * chooseSkin. RewardDone sets chooseSkin too, but hands the skin to OnceGameSkin instead of
 * storing it.
 */
#include "menu/skin_shop_manager.hpp"

#include "platform/input/input.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/trace.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"
#include "player/once_game_skin.hpp"
#include "services/ad_manager.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

namespace {

void setShown(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

}  // namespace

void SkinShopManager::fields(Fields& f) {
    f("NameField", NameField);
    f("players", players);
    f("buttonLeft", buttonLeft);
    f("buttonRight", buttonRight);
    f("choiceButton", choiceButton);
    f("choiseButtonText", choiseButtonText);
    f("chooseSkin", chooseSkin);
    f("currentSkin", currentSkin);
    f("mainMenu", mainMenu);
    f("multiplayerMenu", multiplayerMenu);
    f("openFromMenu", openFromMenu);
    f("rewardButton", rewardButton);
    f("stage", stage);
    f("hideWhileOpen", hideWhileOpen);
}

void SkinShopManager::methods(Methods& m) {
    m("MoveRight", &SkinShopManager::MoveRight);
    m("MoveLeft", &SkinShopManager::MoveLeft);
    m("ChoicePlayer", &SkinShopManager::ChoicePlayer);
    m("OpenFromMainMenu", &SkinShopManager::OpenFromMainMenu);
    m("OpenClosePanel", &SkinShopManager::OpenClosePanel);
    m("PressRewardButton", &SkinShopManager::PressRewardButton);
    m("RewardDone", &SkinShopManager::RewardDone);
}

void SkinShopManager::start() {
    Instance.reset(this);
}

// currentSkin is not reset here, so the shop reopens on the skin last viewed, which need not be
// the chosen one.
void SkinShopManager::onEnable() {
    setShown(stage, true);
    for (auto& o : hideWhileOpen)
        setShown(o, false);
    chooseSkin = prefkeys::read(engine().service<Preferences>(), prefkeys::kSkin);
    showSkin(currentSkin);
    captionCheck();
}

// Mirrors onEnable: whatever is hidden on opening is shown again, whether or not it was visible
// before.
void SkinShopManager::onDisable() {
    setShown(stage, false);
    for (auto& o : hideWhileOpen)
        setShown(o, true);
}

// Activates the one model whose index matches and hides the others. The arrows mark the ends of
// the range 0 to 3: at 0 the left one is hidden, at 3 the right one. The limit 3 is fixed here and
// in MoveRight, so a further skin means changing both.
void SkinShopManager::showSkin(int skin) {
    for (std::size_t i = 0; i < players.size(); ++i)
        setShown(players[i], int(i) == skin);
    // The range check guards the index below; outside it the name label keeps its last text.
    if (skin >= 0 && std::size_t(skin) < players.size())
        if (GameObject* p = players[std::size_t(skin)].get())
            if (Label* l = NameField.get()) l->setText(p->name);
    setShown(buttonLeft, skin > 0);
    setShown(buttonRight, skin < 3);
}

void SkinShopManager::setCaption(const char* key) {
    if (Label* l = choiseButtonText.get()) l->setKey(key);
}

// Starts from the "choose" state and then overrides it, so the comparison with chooseSkin must
// come last. With chooseSkin 2, viewing skin 1 leaves "choose_btn" and viewing skin 2 ends on
// "chosen_btn".
void SkinShopManager::captionCheck() {
    if (Button* b = choiceButton.get()) {
        b->gameObject().setActive(true);
        b->setInteractable(true);
    }
    setCaption("choose_btn");
    // No advertising is shown in this game, so the reward offer never appears.
    if (currentSkin == 0 || !AdManager::instance) setShown(rewardButton, false);
    if (chooseSkin == currentSkin) setCaption("chosen_btn");
}

void SkinShopManager::MoveRight() {
    if (currentSkin != 3) {
        currentSkin += 1;
        showSkin(currentSkin);
    }
    captionCheck();
}

void SkinShopManager::MoveLeft() {
    if (currentSkin != 0) {
        currentSkin -= 1;
        showSkin(currentSkin);
    }
    captionCheck();
}

void SkinShopManager::ChoicePlayer() {
    setCaption("chosen_btn");
    prefkeys::write(engine().service<Preferences>(), prefkeys::kSkin, currentSkin);
    chooseSkin = currentSkin;
    engine().trace().event("skin_chosen", {{"skin", std::int64_t(currentSkin)}});
}

// Takes an int as its flag: 0 makes OpenClosePanel return to the multiplayer menu, any other value
// to the main menu.
void SkinShopManager::OpenFromMainMenu(int x) {
    openFromMenu = x != 0;
}

void SkinShopManager::OpenClosePanel() {
    gameObject().setActive(false);
    setShown(openFromMenu ? mainMenu : multiplayerMenu, true);
}

void SkinShopManager::PressRewardButton() {
    if (AdManager* ads = AdManager::instance.get()) ads->ShowReward();
}

// Nothing is written to the preferences, so the next onEnable reads the stored choice back into
// chooseSkin.
void SkinShopManager::RewardDone() {
    setShown(rewardButton, false);
    chooseSkin = currentSkin;
    setCaption("chosen_btn");
    OnceGameSkin& once = engine().service<OnceGameSkin>();
    once.SkinRewarded = true;
    once.ChosenSkin = currentSkin;
}

void RotateSkinShop::fields(Fields& f) {
    f("rotSpeed", rotSpeed);
}

void RotateSkinShop::update() {
    const Input& input = engine().service<Input>();
    if (!input.getMouseButton(MouseButton::Left) && input.touchCount() == 0) return;
    const float dx = input.getAxisRaw("Mouse X");
    if (dx == 0.f) return;
    Transform& t = transform();
    // Multiplying on the right turns the model about its own up axis, whatever its present
    // rotation. At the default rotSpeed of 150 a dx of 1 turns it by about -2.6 degrees.
    t.setLocalRotation(t.localRotation() *
                       glm::angleAxis(glm::radians(-dx * rotSpeed * 0.017453292f), Vec3(0, 1, 0)));
}
