#pragma once

// A checkpoint's marker: shown only in free-run play.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class CheckpointVisual : public eng::Component {
  public:
    eng::Ref<eng::GameObject> cp_vfx;

    void awake() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void HideVFX();
};
