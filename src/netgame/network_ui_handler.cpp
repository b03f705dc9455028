/*
 * Runs the player's overlay in a networked level. start publishes the handler as Instance, turns
 * off the level clock and prepares the notice label; other code then finds the handler through
 * of(). The scene objects it works on may each be missing, and are tested before use. A map change
 * takes two steps: SetMapIndex stores a name in popupValue, and LoadNextLevel turns that name into
 * a scene and loads it.
 */
#include "netgame/network_ui_handler.hpp"

#include "level/ui_controller.hpp"
#include "netgame/network_maps.hpp"
#include "netgame/plain_text.hpp"
#include "platform/core/log.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

Handle<NetworkUIHandler> NetworkUIHandler::Instance;

void NetworkUIHandler::fields(Fields& f) {
    f("Menu", Menu);
    f("UI", UI);
    f("LoadScreen", LoadScreen);
    f("ChangeMap", ChangeMap);
    f("nicknameText", nicknameText);
    f("popupValue", popupValue);
    f("loadlevel", loadlevel);
}

void NetworkUIHandler::methods(Methods& m) {
    m("ToggleMenu", &NetworkUIHandler::ToggleMenu);
    m("LeaveRoom", &NetworkUIHandler::LeaveRoom);
    m("LoadNextLevel", &NetworkUIHandler::LoadNextLevel);
    m("SetMapIndex", &NetworkUIHandler::SetMapIndex);
}

void NetworkUIHandler::start() {
    // No clock in networked play; the controller's operations stay callable.
    if (auto* ui = gameObject().getComponentInChildren<UIController>(true)) {
        ui->setEnabled(false);
        if (Label* clock = ui->timerText.get()) clock->gameObject().setActive(false);
    }
    Instance.reset(this);
    m_started = true;
    if (Label* l = nicknameText.get()) {
        l->markup = false;  // names come from other players
        l->setEnabled(false);
    }
    const bool master = engine().service<net::NetworkService>().client().isMasterClient();
    if (GameObject* panel = ChangeMap.get()) panel->setActive(master);
}

// Instance may belong to another engine, so that is compared first. The search then passes over
// handlers whose start has not run, as on remote copies.
NetworkUIHandler* NetworkUIHandler::of(Engine& engine) {
    if (NetworkUIHandler* h = Instance.get(); h && &h->engine() == &engine) return h;
    for (auto* h : engine.scene().findComponents<NetworkUIHandler>())
        if (h->m_started && h->gameObject().activeInHierarchy()) return h;
    return nullptr;
}

void NetworkUIHandler::onDestroy() {
    // A newer handler may have taken Instance by now, and must not be cleared with this one.
    if (Instance.get() == this) Instance.reset();
}

void NetworkUIHandler::showNickName(const std::string& nick, bool connected) {
    Label* l = nicknameText.get();
    if (!l) return;
    std::string name = plainText(nick, kMaxNameCharacters);
    // A name with nothing left after cleaning, such as one of spaces alone, gives "A player
    // Connected".
    if (name.empty()) name = "A player";
    l->setText(name + (connected ? " Connected" : " Disconnected"));
    startRoutine(NickNameTimer());
}

// Earlier notices' timers are left running: the end of one hides whatever shows then.
Routine NetworkUIHandler::NickNameTimer() {
    if (Label* l = nicknameText.get()) l->setEnabled(true);
    co_await seconds(3.0);
    // Fetched again, because the label may have gone during the wait.
    if (Label* l = nicknameText.get()) l->setEnabled(false);
}

// Each object is flipped from its own state, so the two take turns only if they start opposite:
// menu off and UI on becomes menu on and UI off.
void NetworkUIHandler::ToggleMenu() {
    if (GameObject* m = Menu.get()) m->setActive(!m->activeSelf());
    if (GameObject* u = UI.get()) u->setActive(!u->activeSelf());
}

void NetworkUIHandler::LeaveRoom() {
    if (GameObject* s = LoadScreen.get()) s->setActive(true);
    auto& client = engine().service<net::NetworkService>().client();
    // Not in a room any more (the service went away): nothing to wait for.
    if (!client.inRoom() || !client.leaveRoom(true)) engine().service<net::NetworkService>().loadLevel(0);
}

void NetworkUIHandler::SetMapIndex(int index) {
    std::size_t count = 0;
    const std::string_view* values = mapChangeValues(count);
    if (index < 0 || std::size_t(index) >= count) {
        Log::warn("netgame", "map-change list index " + std::to_string(index) + " is not a map; kept '" +
                                 popupValue + "'");
        return;
    }
    popupValue = std::string(values[index]);
}

// The load screen goes up before the lookup and comes down again if there is no scene to load.
void NetworkUIHandler::LoadNextLevel() {
    if (GameObject* s = LoadScreen.get()) s->setActive(true);
    if (auto scene = mapChangeScene(popupValue)) loadlevel = *scene;
    if (loadlevel.empty()) {
        Log::warn("netgame", "'" + popupValue + "' is not a map of the map-change panel; nothing loads");
        if (GameObject* s = LoadScreen.get()) s->setActive(false);
        return;
    }
    auto& service = engine().service<net::NetworkService>();
    service.loadLevel(playableMap(engine(), loadlevel));
    // RoomLayoutGroup::rebuild adds no new row for a room that is not visible.
    service.client().setRoomVisible(false);
}
