#pragma once

// The one-time window that promotes another game: shown at the first menu start after the
// intro comics, never again; its button opens that game's store page.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class CinderhopScreen : public eng::Component {
  public:
    eng::Ref<eng::GameObject> promoWindow;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void start() override;
    void OpenURL();
};
