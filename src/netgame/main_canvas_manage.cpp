/*
 * Publishes the component in a static handle from awake until it is destroyed; the lobby canvas it
 * hands out is null when none is set.
 */
#include "netgame/main_canvas_manage.hpp"

#include "netgame/lobby_canvas.hpp"

using namespace eng;

Handle<MainCanvasManage> MainCanvasManage::Instance;

LobbyCanvas* MainCanvasManage::LobbyCanvas() const {
    return lobbyCanvas.get();
}

void MainCanvasManage::awake() {
    Instance.reset(this);
}

void MainCanvasManage::onDestroy() {
    // A canvas that registered later keeps its place.
    if (Instance.get() == this) Instance.reset();
}

void MainCanvasManage::fields(Fields& f) {
    f("lobbyCanvas", lobbyCanvas);
}
