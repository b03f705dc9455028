#pragma once

// The game's quality settings: anti-aliasing, vertical sync and the target frame rate. Game
// code sets them at any time (`engine.service<eng::QualitySettings>().targetFrameRate = 30`);
// the desktop run loop applies them every frame. Headless they are kept and do nothing.

#include "platform/scene/engine.hpp"

namespace eng {

class QualitySettings : public Subsystem {
  public:
    explicit QualitySettings(Engine&) {}

    // Multisamples for the 3D picture: 0 (off), 2, 4 or 8. Smooths edges; costs fill rate.
    int antiAliasing = 0;
    // 0: frames are not held for the display's refresh; 1 or more: they are.
    int vSyncCount = 1;
    // Frames a second the loop aims at; 0 or less: as fast as it can (or as vsync allows).
    int targetFrameRate = -1;
};

}  // namespace eng
