#pragma once

// Every checkpoint marker of the level, to hide them all at once.

#include <vector>

#include "platform/scene/component.hpp"

class CheckpointVisual;

class CheckpointManager : public eng::Component {
  public:
    std::vector<eng::Ref<CheckpointVisual>> chk;

    void start() override;
    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void DeactivateVFX();
};
