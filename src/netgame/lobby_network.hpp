#pragma once

// The multiplayer menu's connection and lobby: connects when first enabled (game version
// "1.20", scenes synchronised with the room), names the player and joins the default lobby at
// every connection, fills the local player's "skin" before creating or joining, and runs the
// password window: a refused join (wrong password, too many attempts) shows "Error" there.

#include <string>

#include "platform/net/network_service.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/input_field.hpp"

class RoomListing;

class LobbyNetwork : public eng::Component, private eng::net::ClientListener {
  public:
    static eng::Handle<LobbyNetwork> Instance;
    static LobbyNetwork* of(eng::Engine& engine);

    eng::Ref<eng::GameObject> passwordUI;
    eng::Ref<eng::InputField> passwordField;
    eng::Handle<RoomListing> roomList;  // the entry waiting for its password

    void start() override;
    void onDestroy() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;

    void EnterPassword(const std::string& text);
    // The window's join button: the entry's text, as its submit would give it.
    void SubmitPassword();
    void OpenPasswordWindow(RoomListing& entry);
    void PasswordError();
    void ClosePasswordWindow();
    void CreateRoom();
    void JoinRoom();

  private:
    void onConnectedToMaster() override;
    void onJoinRoomFailed(eng::net::ErrorCode code, const std::string& text) override;
    void writeSkin();
    eng::net::NetworkService::Subscription m_subscription;
};
