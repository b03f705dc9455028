#pragma once

// The main menu canvas's access point: it registers itself when created, so lobby code can
// reach the lobby canvas (and through it the room list) without searching the scene.

#include "platform/scene/component.hpp"

class LobbyCanvas;

class MainCanvasManage : public eng::Component {
  public:
    static eng::Handle<MainCanvasManage> Instance;

    eng::Ref<::LobbyCanvas> lobbyCanvas;
    ::LobbyCanvas* LobbyCanvas() const;

    void awake() override;
    void onDestroy() override;
    void fields(eng::Fields& f) override;
};
