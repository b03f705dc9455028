#include "parkour/parkour_arm.hpp"

#include "platform/core/math.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"

using namespace eng;

void ParkourArm::fields(Fields& f) {
    f("ClimbClip", ClimbClip);
    f("ClipLength", ClipLength);
    f("FadeTime", FadeTime);
}

void ParkourArm::crossFade(const std::string& clip) {
    m_fadeFrom = m_reach;
    m_clip = clip;
    m_time = 0;
}

// A hidden arm drops back to rest, so the next climb reaches up from below the view instead of
// blending down from where the last one ended.
void ParkourArm::onDisable() {
    m_clip.clear();
    m_time = 0;
    m_reach = 0;
    m_fadeFrom = 0;
}

void ParkourArm::update() {
    m_time += time().deltaTime();
    const float target = m_clip == ClimbClip && ClipLength > 0.f ? clamp01(m_time / ClipLength) : 0.f;
    // Ease in and out, so the reach starts and lands softly.
    const float eased = target * target * (3.f - 2.f * target);
    const float fade = FadeTime > 0.f ? clamp01(m_time / FadeTime) : 1.f;
    m_reach = lerp(m_fadeFrom, eased, fade);
    pose();
}

void ParkourArm::pose() {
    Transform& t = transform();
    if (Transform* upper = t.find("Upper"))
        upper->setLocalRotation(euler(lerp(70.f, -35.f, m_reach), 0.f, 0.f));
    if (Transform* fore = t.find("Upper/Fore"))
        fore->setLocalRotation(euler(lerp(-60.f, 10.f, m_reach), 0.f, 0.f));
}
