#pragma once

// The privacy notice, shown on every menu start until it has been answered once (accepting
// and declining both count), and the update notice.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class AcceptGDPR : public eng::Component {
  public:
    eng::Ref<eng::GameObject> gdprPanel;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void start() override;

    void AcceptPolicy();
    void DeclinePolice();
    void AcceptUpdate();
    void OpenPolicy();
};
