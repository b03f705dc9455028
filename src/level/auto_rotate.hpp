#pragma once

// A spinner: turns about its own axes, X then Y then Z, at `m_Speed` degrees a second.

#include "platform/scene/component.hpp"

class AutoRotate : public eng::Component {
  public:
    float m_Speed = 10.f;
    bool isRotateX = false, isRotateY = false, isRotateZ = false;

    void fields(eng::Fields& f) override;
    void update() override;
};
