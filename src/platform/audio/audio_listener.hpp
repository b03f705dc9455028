#pragma once

#include "platform/scene/component.hpp"

namespace eng {

// The ears of the scene, on the camera: placed sounds (spatial AudioSources) are heard from
// here, turned with it, so a sound to the right comes from the right. With several enabled,
// the last one to update is used; with none, the ears stay where the last one left them.
class AudioListener : public Component {
  public:
    void onEnable() override { place(); }
    void lateUpdate() override { place(); }

  private:
    void place();
};

}  // namespace eng
