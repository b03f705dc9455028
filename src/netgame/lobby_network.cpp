/*
 * Takes the menu from start to a joined lobby: start subscribes to the service and connects, and
 * onConnectedToMaster names the player and enters the lobby. Separately, the password window
 * remembers which room entry opened it, and the text submitted later goes to that entry. A refused
 * join comes back through the same subscription.
 */
#include "netgame/lobby_network.hpp"

#include "netgame/network_menu_logic.hpp"
#include "netgame/room_listing.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

Handle<LobbyNetwork> LobbyNetwork::Instance;

LobbyNetwork* LobbyNetwork::of(Engine& engine) {
    // The static handle is shared by all engines in the process, so it counts only when its object
    // belongs to the engine asked about; otherwise that engine's own scene is searched.
    if (LobbyNetwork* l = Instance.get(); l && &l->engine() == &engine) return l;
    return engine.scene().findComponent<LobbyNetwork>();
}

void LobbyNetwork::fields(Fields& f) {
    f("passwordUI", passwordUI);
    f("passwordField", passwordField);
}

void LobbyNetwork::methods(Methods& m) {
    m("EnterPassword", &LobbyNetwork::EnterPassword);
    m("SubmitPassword", &LobbyNetwork::SubmitPassword);
    m("PasswordError", &LobbyNetwork::PasswordError);
    m("ClosePasswordWindow", &LobbyNetwork::ClosePasswordWindow);
}

void LobbyNetwork::start() {
    auto& client = engine().service<net::NetworkService>().client();
    // Subscribed before the connection is started, so that its outcome cannot arrive with nobody
    // listening.
    m_subscription = engine().service<net::NetworkService>().subscribe(*this);
    client.setAutomaticallySyncScene(true);
    Instance.reset(this);
    client.setOfflineMode(false);
    if (client.isConnected()) {
        // This path starts no connection, so the handler is called by hand; without it the name
        // would not be set and the lobby not joined.
        onConnectedToMaster();  // back from a room: still connected
        return;
    }
    if (!client.connectUsingSettings("1.20"))
        Log::warn("netgame", "cannot start connecting to the multiplayer service");
}

void LobbyNetwork::onDestroy() {
    m_subscription.reset();
    // Cleared only when it still points here: a lobby started before this one is destroyed has
    // already put itself in the handle and must stay there.
    if (Instance.get() == this) Instance.reset();
}

void LobbyNetwork::onConnectedToMaster() {
    auto& client = engine().service<net::NetworkService>().client();
    // The name comes from the menu component on this same object; without one, the client keeps
    // the name it has.
    if (auto* menu = getComponent<NetworkMenuLogic>()) client.setNickName(menu->nickName);
    client.joinLobby();
}

void LobbyNetwork::EnterPassword(const std::string& text) {
    // The entry is held by a handle and may be gone by the time the text is submitted; the text is
    // then dropped.
    if (RoomListing* entry = roomList.get()) entry->EnterPassword(text);
}

void LobbyNetwork::SubmitPassword() {
    if (InputField* f = passwordField.get()) EnterPassword(f->text);
}

void LobbyNetwork::OpenPasswordWindow(RoomListing& entry) {
    if (GameObject* w = passwordUI.get()) w->setActive(true);
    // The newest entry replaces the one before it. Closing the window does not clear it.
    roomList.reset(&entry);
}

void LobbyNetwork::ClosePasswordWindow() {
    if (GameObject* w = passwordUI.get()) w->setActive(false);
}

void LobbyNetwork::PasswordError() {
    if (InputField* f = passwordField.get()) f->setPlaceholder("Error");
}

// The service keeps the password: a refusal of a join asked from the password window is the
// wrong text (or too many tries), shown there; the window stays for another try.
void LobbyNetwork::onJoinRoomFailed(net::ErrorCode, const std::string& text) {
    Log::info("netgame", "the room refused the join: " + text);
    if (GameObject* w = passwordUI.get(); w && w->activeSelf()) PasswordError();
}

void LobbyNetwork::writeSkin() {
    auto& props = engine().service<net::NetworkService>().client().localPlayerProperties();
    // Emptied first, so that "skin" is the only property left from here, whatever was set earlier.
    props.clear();
    props["skin"] = net::Value(int(engine().service<Preferences>().getInt("Skin")));
}

void LobbyNetwork::CreateRoom() {
    writeSkin();
}

void LobbyNetwork::JoinRoom() {
    writeSkin();
}
