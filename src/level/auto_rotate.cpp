/*
 * Turns by speed times frame time, so the rate doesn't depend on the frame rate: 10 degrees a
 * second over a 0.02 s frame gives 0.2 degrees.
 */
#include "level/auto_rotate.hpp"

#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"

void AutoRotate::fields(eng::Fields& f) {
    f("m_Speed", m_Speed);
    f("isRotateX", isRotateX);
    f("isRotateY", isRotateY);
    f("isRotateZ", isRotateZ);
}

void AutoRotate::update() {
    const float degrees = m_Speed * time().deltaTime();
    eng::Transform& t = transform();
    if (isRotateX) t.rotate(eng::axis::right, degrees);
    if (isRotateY) t.rotate(eng::axis::up, degrees);
    if (isRotateZ) t.rotate(eng::axis::forward, degrees);
}
