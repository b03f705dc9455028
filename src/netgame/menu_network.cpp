/*
 * Connects on awake, enters the lobby when the service reports the connection, and from then on
 * looks at the room list each frame. HostGame and JoinRoom are bound by name and both use the one
 * fixed room name, so clients running this meet in the same room. Requests that fail are logged
 * and not repeated.
 */
#include "netgame/menu_network.hpp"

#include <random>
#include <string>

#include "platform/core/log.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

namespace {
net::Client& client(Engine& engine) {
    return engine.service<net::NetworkService>().client();
}
}  // namespace

void MenuNetwork::fields(Fields& f) {
    f("line1", line1);
}

void MenuNetwork::methods(Methods& m) {
    m("HostGame", &MenuNetwork::HostGame);
    m("JoinRoom", &MenuNetwork::JoinRoom);
}

void MenuNetwork::awake() {
    // Subscribed before connecting, because the lobby is entered only from onConnectedToMaster.
    m_subscription = engine().service<net::NetworkService>().subscribe(*this);
    net::Client& c = client(engine());
    c.setAutomaticallySyncScene(true);
    if (!c.connectUsingSettings("0.1")) Log::warn("netgame", "the test lobby cannot start connecting");
    static std::mt19937 random{std::random_device{}()};
    c.setNickName("Player " + std::to_string(std::uniform_int_distribution<int>(1, 99998)(random)));
}

void MenuNetwork::onConnectedToMaster() {
    client(engine()).joinLobby();
}

void MenuNetwork::HostGame() {
    net::RoomOptions options;
    options.maxPlayers = 4;
    if (!client(engine()).createRoom(kRoom, options))
        Log::warn("netgame", "the test room could not be asked for");
}

void MenuNetwork::JoinRoom() {
    if (!client(engine()).joinRoom(kRoom)) Log::warn("netgame", "the test room could not be joined");
}

void MenuNetwork::update() {
    // The line is only ever switched on here: it stays visible when the list becomes empty again.
    // Until the lobby has delivered a list there is nothing to show.
    if (GameObject* line = line1.get(); line && !client(engine()).roomList().empty()) line->setActive(true);
}
