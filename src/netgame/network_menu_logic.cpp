/*
 * Switches the main menu between single play and multiplayer, and looks after the name and picture
 * shown for the player. The play mode, skin and accepted nickname go into the preferences, where
 * other code can read them; the name also goes straight to the network client. Opening multiplayer
 * enables the LobbyNetwork on the same object, which does the connecting and takes its name from
 * nickName here.
 */
#include "netgame/network_menu_logic.hpp"

#include <algorithm>
#include <random>

#include "netgame/lobby_network.hpp"
#include "netgame/plain_text.hpp"
#include "platform/net/network_service.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/game_services.hpp"
#include "platform/ui/rect_transform.hpp"

using namespace eng;

void NetworkMenuLogic::fields(Fields& f) {
    f("mpMenu", mpMenu);
    f("sMenu", sMenu);
    f("connectWindow", connectWindow);
    f("nicknamePanel", nicknamePanel);
    f("playerName", playerName);
    f("playerIcon", playerIcon);
    f("nickName", nickName);
}

void NetworkMenuLogic::methods(Methods& m) {
    m("OpenMultiplayer", &NetworkMenuLogic::OpenMultiplayer);
    m("OpenMPTabs", &NetworkMenuLogic::OpenMPTabs);
    m("BackToMenu", &NetworkMenuLogic::BackToMenu);
    m("OpenNickname", &NetworkMenuLogic::OpenNickname);
    m("AcceptPlayerNickname", &NetworkMenuLogic::AcceptPlayerNickname);
    m("OpenAchiv", &NetworkMenuLogic::OpenAchiv);
    m("SignOut", &NetworkMenuLogic::SignOut);
}

void NetworkMenuLogic::OpenMultiplayer() {
    auto& prefs = engine().service<Preferences>();
    prefs.setString("Mode", "network");
    if (Sprite* icon = playerIcon.get())
        if (auto picture = GameServices::of(engine()).profilePicture()) showPicture(*icon, *picture);
    static std::mt19937 random{std::random_device{}()};
    // Both bounds are included, so the number runs from 0 to 999. The result is kept in the member
    // because LobbyNetwork reads it at each connection.
    nickName = "Player " + std::to_string(std::uniform_int_distribution<int>(0, 999)(random));
    if (Label* l = playerName.get()) l->setText(nickName);
    engine().service<net::NetworkService>().client().setNickName(nickName);
    if (GameObject* o = mpMenu.get()) o->setActive(true);
    if (GameObject* o = sMenu.get()) o->setActive(false);
    if (GameObject* o = connectWindow.get()) o->setActive(false);
    // Comes after the name is drawn: once enabled, the lobby's start may find a live connection
    // and use nickName at once.
    if (auto* lobby = getComponent<LobbyNetwork>()) lobby->setEnabled(true);
    // Only a missing choice is filled in, so a skin picked earlier survives. LobbyNetwork sends
    // this value to the room as "skin".
    if (!prefs.hasKey("Skin")) prefs.setInt("Skin", 0);
}

// The whole picture, fitted into the icon's box with its own shape.
void NetworkMenuLogic::showPicture(Sprite& icon, const ProfilePicture& picture) {
    icon.setSprite(picture.texture);
    icon.setColor({1.f, 1.f, 1.f, 1.f});
    // The box itself takes the picture's proportions below, so the sprite can simply fill it.
    icon.preserveAspect = false;
    auto* box = icon.getComponent<RectTransform>();
    // With anchors apart, sizeDelta is relative to the parent's size and is not the box's own
    // size, so it cannot be used for fitting. The size tests prevent a division by zero.
    if (!box || box->anchorMin != box->anchorMax || picture.width <= 0 || picture.height <= 0) return;
    // The smaller ratio makes both sides fit. A 200 by 100 picture in a 100 by 100 box gives 0.5
    // and 1, so 0.5 is used and the box becomes 100 by 50; fitting the same picture again changes
    // nothing.
    const float scale =
        std::min(box->sizeDelta.x / float(picture.width), box->sizeDelta.y / float(picture.height));
    box->sizeDelta = {float(picture.width) * scale, float(picture.height) * scale};
}

void NetworkMenuLogic::BackToMenu() {
    if (GameObject* o = mpMenu.get()) o->setActive(false);
    if (GameObject* o = sMenu.get()) o->setActive(true);
    // Puts back the mode that OpenMultiplayer set. The lobby component is not disabled here, and
    // no disconnect is asked for.
    engine().service<Preferences>().setString("Mode", "single");
}

void NetworkMenuLogic::OpenNickname() {
    if (GameObject* o = nicknamePanel.get()) o->setActive(true);
}

// Other players see the name: it is cleaned and cut like a chat line, and never empty.
void NetworkMenuLogic::AcceptPlayerNickname(const std::string& entry) {
    std::string name = plainText(entry, kMaxNameCharacters);
    // An entry of nothing but removed characters cleans to empty; the name drawn on opening is
    // used in its place.
    if (name.empty()) name = nickName;
    engine().service<Preferences>().setString("Nickname", name);
    if (GameObject* o = nicknamePanel.get()) o->setActive(false);
    if (Label* l = playerName.get()) l->setText(name);
    engine().service<net::NetworkService>().client().setNickName(name);
}

void NetworkMenuLogic::OpenAchiv() {
    GameServices& services = GameServices::of(engine());
    // Someone already signed in sees the achievements at once; otherwise they open only after a
    // successful sign-in, and a refusal shows nothing.
    if (services.signedIn()) return services.showAchievementsUI();
    // The answer may come after this menu is gone: it holds on to the services, not to us.
    services.signIn([&services](bool ok) {
        if (ok) services.showAchievementsUI();
    });
}

void NetworkMenuLogic::SignOut(bool signedIn) {
    if (!signedIn) GameServices::of(engine()).signIn();
}
