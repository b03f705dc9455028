#pragma once

// Frees the scene's in-game advertising manager object when the system runs low on memory,
// and lets the engine drop what it keeps only to load faster. Subscribed to the low-memory
// warning from its start until it is destroyed.

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class AdSdkDisabler : public eng::Component {
  public:
    eng::Ref<eng::GameObject> adSdkManager;

    void fields(eng::Fields& f) override;
    void start() override;
    void onDestroy() override;

    void LowMemory();

  private:
    int m_subscription = 0;
};
