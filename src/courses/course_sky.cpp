#include "courses/course_sky.hpp"

#include "platform/render/components.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene.hpp"

namespace courses {

void CourseSky::fields(eng::Fields& f) {
    f("skyTopColor", skyTopColor);
    f("skyHorizonColor", skyHorizonColor);
    f("groundColor", groundColor);
    f("fogDensity", fogDensity);
    f("farClipPlane", farClipPlane);
}

void CourseSky::start() {
    apply();
}

void CourseSky::lateUpdate() {
    // Nothing is drawn headless. Cameras that arrive later (a networked player) are found by
    // looking again twice a second rather than every frame.
    if (engine().options().headless || time().unscaledTime() < m_nextLook) return;
    m_nextLook = time().unscaledTime() + 0.5;
    apply();
}

int CourseSky::apply() {
    int changed = 0;
    for (eng::Camera* c : scene().findComponents<eng::Camera>(true)) {
        if (c->skyTopColor == skyTopColor && c->skyHorizonColor == skyHorizonColor &&
            c->groundColor == groundColor && c->fogDensity == fogDensity && c->farClipPlane == farClipPlane)
            continue;
        c->skyTopColor = skyTopColor;
        c->skyHorizonColor = skyHorizonColor;
        c->groundColor = groundColor;
        c->fogDensity = fogDensity;
        c->farClipPlane = farClipPlane;
        c->drawSky = true;
        ++changed;
    }
    return changed;
}

}  // namespace courses
