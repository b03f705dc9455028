/*
 * Runs one client's part of a networked level. After start, a routine keeps calling CreatePlayer
 * across the room until runOnce says this client has its player; CreatePlayer is also what other
 * clients' calls reach, so it has to bear being called many times. Service events arrive through
 * the subscription and either show a notice or lead to backToMenu, which acts once.
 */
#include "netgame/network_game_manager.hpp"

#include "level/ui_controller.hpp"
#include "netgame/network_player.hpp"
#include "netgame/network_ui_handler.hpp"
#include "netgame/plain_text.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

Handle<NetworkGameManager> NetworkGameManager::Instance;

NetworkGameManager* NetworkGameManager::of(Engine& engine) {
    if (NetworkGameManager* m = Instance.get(); m && &m->engine() == &engine) return m;
    return engine.scene().findComponent<NetworkGameManager>();
}

void NetworkGameManager::fields(Fields& f) {
    f("player", player);
    f("spawnpoint", spawnpoint);
    f("netView", netView);
    f("runOnce", runOnce);
}

void NetworkGameManager::methods(Methods& m) {
    m("CreatePlayer", &NetworkGameManager::CreatePlayer);
    m("ShowEndUI", &NetworkGameManager::ShowEndUI);
}

void NetworkGameManager::awake() {
    if (!netView) netView.reset(getComponent<net::NetworkView>());
    // Checked again after the fallback above. With no view at all, the loop in SpawnPlayer has
    // nothing to send its call through.
    if (!netView)
        Log::error("netgame", "NetworkGameManager on '" + gameObject().path() +
                                  "' has no network view: no player can be created");
}

void NetworkGameManager::start() {
    Instance.reset(this);
    m_subscription = engine().service<net::NetworkService>().subscribe(*this);
    startRoutine(SpawnPlayer());
}

void NetworkGameManager::onDestroy() {
    // Dropped first, so that no service event reaches this object while it is being taken down.
    m_subscription.reset();
    if (Instance.get() == this) Instance.reset();
}

Routine NetworkGameManager::SpawnPlayer() {
    while (!runOnce) {
        co_await seconds(0.2f);
        // Another client's call may have created the player during the wait; checking again avoids
        // one more needless call to the whole room.
        if (runOnce) break;
        if (auto* view = netView.get()) view->rpc("CreatePlayer", net::RpcTarget::All);
    }
    co_await nextFrame();
}

// Players share the spawn point's row (its siblings), one place each by actor number, so two
// runners never start inside each other; a lone spawn point serves everybody.
Vec3 NetworkGameManager::spawnPosition() const {
    GameObject* s = spawnpoint.get();
    if (!s) return transform().position();
    // Null when the spawn point has no parent; the spawn point itself is then used.
    Transform* row = s->transform().parent();
    const int actor = engine().service<net::NetworkService>().client().localActor();
    // The test on the actor number also protects the subtraction below: 0 - 1 turned into an
    // unsigned size would pick an arbitrary child.
    if (!row || row->childCount() < 2 || actor < 1) return s->transform().position();
    // Actor numbers start at 1 and children at 0. In a row of five, actor 1 gets child 0, actor 5
    // gets child 4, and actor 6 wraps round to child 0.
    return row->child(std::size_t(actor - 1) % row->childCount()).position();
}

void NetworkGameManager::CreatePlayer() {
    // Repeated calls are normal, since every waiting client calls the whole room; this test keeps
    // it to one player per client.
    if (runOnce) return;
    auto& service = engine().service<net::NetworkService>();
    GameObject* created = service.instantiate(player, spawnPosition(), kIdentity, 0);
    if (!created) return;  // not in a room yet: the next call tries again
    m_player.reset(created);
    if (auto* np = created->getComponent<NetworkPlayer>())
        np->ChangeSkin();
    else
        Log::error("netgame", "the player prefab '" + player + "' has no NetworkPlayer: it shows no skin");
    // Set only once the object exists, so a failed attempt leaves the routine trying. It is set
    // even when the prefab lacks NetworkPlayer, or each further call would create another object.
    runOnce = true;
    engine().trace().event("net_player_created", {{"actor", std::int64_t(service.client().localActor())},
                                                  {"scene", engine().scenes().currentName()}});
}

void NetworkGameManager::ShowEndUI() {
    if (UIController* ui = UIController::Instance.get()) ui->FreeRunEnd();
}

void NetworkGameManager::onPlayerEnteredRoom(const net::Player& p) {
    // The flag tells the notice apart: true for an arrival, false for a departure.
    if (NetworkUIHandler* ui = NetworkUIHandler::of(engine())) ui->showNickName(p.nickName, true);
}

void NetworkGameManager::onPlayerLeftRoom(const net::Player& p) {
    if (NetworkUIHandler* ui = NetworkUIHandler::of(engine())) ui->showNickName(p.nickName, false);
}

void NetworkGameManager::onLeftRoom() {
    backToMenu();
}

// The service went away mid-game: the player is told by the menu's empty room list, the
// level is not left running with nobody to play with.
void NetworkGameManager::onDisconnected(net::DisconnectCause cause) {
    Log::warn("netgame", "the connection to the multiplayer service closed (" +
                             std::string(net::causeName(cause)) + "); back to the menu");
    backToMenu();
}

void NetworkGameManager::backToMenu() {
    // Leaving the room and losing the connection can both be reported for one departure; only the
    // first starts the load.
    if (m_leaving) return;
    m_leaving = true;
    engine().service<net::NetworkService>().loadLevel(0);
}
