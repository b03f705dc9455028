/*
 * Moves an object between its closed and open pose over time. Commands set m_target through go,
 * update moves m_progress towards it at a steady rate, and apply turns the progress into scale,
 * position and alpha through the easing curve. The tween is playing while the two numbers differ,
 * and arrived raises the events once they meet. prepare has to run before a command, since it
 * records the open position and the starting state.
 */
#include "platform/ui/tween.hpp"

#include <cmath>

#include "platform/core/time.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/canvas.hpp"

namespace eng {

float ease(std::string_view curve, float t) {
    t = clamp01(t);
    if (curve == "linear") return t;
    if (curve == "easeIn") return t * t;
    if (curve == "easeInOut") return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    // Passes 1 on the way and returns: t = 0.5 gives about 1.09. That is why apply blends without
    // clamping.
    if (curve == "back") {
        const float c1 = 1.70158f, c3 = c1 + 1.f;
        float u = t - 1.f;
        return 1.f + c3 * u * u * u + c1 * u * u;
    }
    return 1.f - (1.f - t) * (1.f - t);
}

void Tween::fields(Fields& f) {
    f("animateScale", animateScale);
    f("closedScale", closedScale);
    f("openScale", openScale);
    f("animatePosition", animatePosition);
    f("closedOffset", closedOffset);
    f("animateAlpha", animateAlpha);
    f("closedAlpha", closedAlpha);
    f("duration", duration);
    f("curve", curve);
    f("startOpen", startOpen);
    f("ignoreTimeScale", ignoreTimeScale);
    f("hideWhenClosed", hideWhenClosed);
    f("onFinished", onFinished);
    f("onOpened", onOpened);
    f("onClosed", onClosed);
}

void Tween::methods(Methods& m) {
    m("Toggle", &Tween::Toggle);
    m("Open", &Tween::Open);
    m("Close", &Tween::Close);
}

void Tween::awake() {
    prepare();
}

void Tween::prepare() {
    if (m_ready) return;
    m_ready = true;
    if (auto* rt = getComponent<RectTransform>())
        m_openPosition = rt->anchoredPosition;
    else
        m_openPosition = {transform().localPosition().x, transform().localPosition().y};
    m_progress = m_target = startOpen ? 1.f : 0.f;
    apply();
}

void Tween::toggle() {
    prepare();
    go(isOpen() ? 0.f : 1.f);
}
void Tween::open() {
    go(1.f);
}
void Tween::close() {
    go(0.f);
}

// Raises no events, and ends a running animation because progress and target become equal.
void Tween::snap(bool opened) {
    prepare();
    m_progress = m_target = opened ? 1.f : 0.f;
    apply();
}

void Tween::go(float target) {
    // Must come before the target is set, as the first prepare overwrites m_target with the start
    // state.
    prepare();
    m_target = target;
    if (target > 0.5f && hideWhenClosed && !gameObject().activeSelf()) gameObject().setActive(true);
    if (!enabled() || duration <= 0.f) {
        // Read before the jump, so a command to the end it already rests at raises nothing.
        bool was = playing();
        m_progress = target;
        apply();
        if (was) arrived();
    }
}

// Runs after apply, so with hideWhenClosed the object is already inactive when the closing events
// go out.
void Tween::arrived() {
    onFinished.invoke();
    // A listener may have turned it round already; only a tween still at rest has arrived.
    if (playing()) return;
    (m_target >= 0.5f ? onOpened : onClosed).invoke();
}

void Tween::update() {
    if (!playing()) return;
    float dt = ignoreTimeScale ? time().unscaledDeltaTime() : time().deltaTime();
    // With a duration of 0.25 a frame of 0.05 s moves 0.2. The clamp to the target below makes
    // progress land on it exactly, which the comparison in playing() needs.
    float step = duration > 0.f ? dt / duration : 1.f;
    m_progress =
        m_target > m_progress ? std::min(m_target, m_progress + step) : std::max(m_target, m_progress - step);
    apply();
    if (!playing()) arrived();
}

void Tween::apply() {
    // Only the pose is eased; m_progress stays linear, so a reversal at 0.4 takes 0.4 of the
    // duration to get back.
    float k = ease(curve, m_progress);
    if (animateScale) transform().setLocalScale(lerpUnclamped(closedScale, openScale, k));
    if (animatePosition) {
        Vec2 p = m_openPosition + closedOffset * (1.f - k);
        if (auto* rt = getComponent<RectTransform>()) {
            rt->anchoredPosition = p;
        } else {
            Vec3 lp = transform().localPosition();
            transform().setLocalPosition({p.x, p.y, lp.z});
        }
    }
    if (animateAlpha) {
        auto* g = getComponent<CanvasGroup>();
        if (!g) g = &gameObject().addComponent<CanvasGroup>();
        g->alpha = lerpUnclamped(closedAlpha, 1.f, k);
    }
    // The first apply, made by prepare, never hides the object, so one that starts closed stays
    // active through awake.
    if (hideWhenClosed && m_progress <= 0.f && m_target <= 0.f && m_appliedOnce)
        gameObject().setActive(false);
    m_appliedOnce = true;
}

}  // namespace eng
