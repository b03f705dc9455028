#pragma once

// A map's own sky and fog. The sky belongs to the camera that draws it, and the camera belongs
// to the player, whose prefab every map shares (a networked player arrives later still), so the
// map keeps its sky here and hands it to whatever camera the scene has.

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace courses {

class CourseSky : public eng::Component {
  public:
    eng::Color skyTopColor{0.23f, 0.45f, 0.80f, 1.f};
    eng::Color skyHorizonColor{0.74f, 0.84f, 0.93f, 1.f};
    eng::Color groundColor{0.42f, 0.44f, 0.46f, 1.f};
    float fogDensity = 0.006f;
    float farClipPlane = 600.f;  // metres; the fog hides what lies beyond

    void fields(eng::Fields& f) override;
    void start() override;
    void lateUpdate() override;

    // Gives every camera of the scene this sky; returns how many it changed.
    int apply();

  private:
    double m_nextLook = 0;
};

}  // namespace courses
