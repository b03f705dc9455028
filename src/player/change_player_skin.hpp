#pragma once

#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

// Shows the chosen skin's body model on the single-player character when the level starts:
// the run's granted skin (OnceGameSkin) first, else the stored "Skin", else whatever models
// the scene has active. A skin number past the models shows skin 0.
class ChangePlayerSkin : public eng::Component {
  public:
    std::vector<eng::Ref<eng::GameObject>> playerObject;

    void fields(eng::Fields& f) override { f("playerObject", playerObject); }
    void start() override;
    // Every model hidden, then the one of `skin` shown.
    void show(int skin);
};
