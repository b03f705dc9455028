/*
 * Gathers the panel's entries into room options, asks the service for the room and, when the
 * request goes out, starts loading the map. The room name is read from its field at the click,
 * while the limit, the lock and the password are kept in members that the panel's other controls
 * change beforehand.
 */
#include "netgame/create_room.hpp"

#include <random>

#include "netgame/lobby_network.hpp"
#include "netgame/network_maps.hpp"
#include "platform/core/log.hpp"
#include "platform/net/network_service.hpp"
#include "platform/scene/engine.hpp"

using namespace eng;

void CreateRoom::fields(Fields& f) {
    f("field", field);
    f("_mapName", _mapName);
    f("passwordField", passwordField);
    f("createButton", createButton);
    f("createLabel", createLabel);
    f("SceneNameGame", SceneNameGame);
    f("password", password);
    f("locked", locked);
    f("maxPlayer", maxPlayer);
}

void CreateRoom::methods(Methods& m) {
    m("ChangeMaxPlayers", &CreateRoom::ChangeMaxPlayers);
    m("SetPassword", &CreateRoom::SetPassword);
    m("ChangePrivateStatus", &CreateRoom::ChangePrivateStatus);
    m("OnClick_CreateRoom", &CreateRoom::OnClick_CreateRoom);
}

void CreateRoom::start() {
    static std::mt19937 random{std::random_device{}()};
    // The generator is static, so it is seeded once per process and each new panel takes the next
    // draw. Both bounds are included: N runs from 0 to 998.
    randomName = "Zaprun#" + std::to_string(std::uniform_int_distribution<int>(0, 998)(random));
    if (InputField* f = field.get()) f->setPlaceholder(randomName);
    if (InputField* p = passwordField.get()) p->interactable = locked;
}

std::string CreateRoom::RoomName() const {
    // A missing field reads as empty, just like a blank one, so callers need a single check.
    const InputField* f = field.get();
    return f ? f->text : "";
}

void CreateRoom::ChangeMaxPlayers(int index) {
    // The index counts down from the largest room: 0 gives 5 players, 3 gives 2. Another index
    // leaves the limit as it was.
    if (index >= 0 && index <= 3) maxPlayer = 5 - index;
}

void CreateRoom::ChangePrivateStatus() {
    InputField* p = passwordField.get();
    if (locked) {
        if (p) {
            p->interactable = false;
            p->setText("");
        }
        // Cleared here directly, so that an unlocked room carries no old password even when there
        // is no field to empty.
        password.clear();
        locked = false;
    } else {
        if (p) p->interactable = true;
        locked = true;
    }
}

void CreateRoom::OnClick_CreateRoom() {
    if (RoomName().empty())
        if (InputField* f = field.get()) f->setText(randomName);
    // The name is still empty here when there is no field to write the drawn name into, so the
    // drawn one is then used directly.
    const std::string name = RoomName().empty() ? randomName : RoomName();
    net::RoomOptions options;
    options.isVisible = true;
    options.isOpen = true;
    // The clamp comes before the narrowing: 300 becomes 255 here, where a bare cast to eight bits
    // would give 44.
    options.maxPlayers = std::uint8_t(std::clamp(maxPlayer, 0, 255));
    options.customRoomProperties["Map"] = net::Value(_mapName ? _mapName->getText() : std::string("Roofs"));
    options.customRoomProperties["Password"] = net::Value(password);
    options.customRoomPropertiesForLobby = {"Map", "Password"};
    // Disabled before the request, so a second click cannot ask again; only the failure branch
    // below enables it again.
    if (Button* b = createButton.get()) b->interactable = false;
    if (Label* l = createLabel.get()) l->setKey("loadingtext");
    auto& service = engine().service<net::NetworkService>();
    if (service.client().createRoom(name, options)) {
        service.loadLevel(playableMap(engine(), SceneNameGame));
    } else {
        Log::warn("netgame", "the room '" + name + "' could not be asked for (not connected)");
        if (Button* b = createButton.get()) b->interactable = true;
        if (Label* l = createLabel.get()) l->setKey("createGame_btn");
    }
    if (LobbyNetwork* lobby = LobbyNetwork::of(engine())) lobby->CreateRoom();
}
