#pragma once

// Loads a scene in the background once its object is active (scene 1, the level after the
// intro comics, unless told otherwise), and when the load has completed writes its progress to
// `percent` and "Loading complete" to the debug log. To see the load through, its object moves
// to the scene root and is kept across the switch; it removes itself once it has reported.

#include <memory>

#include "platform/scene/component.hpp"

namespace eng {
class AsyncLoad;
}

class loadAsyns : public eng::Component {
  public:
    float percent = 0.f;  // written once, when loading has finished
    int sceneIndex = 1;

    void fields(eng::Fields& f) override;
    void start() override;
    void update() override;

  private:
    std::shared_ptr<eng::AsyncLoad> m_load;
    bool m_reported = false;
};
