#pragma once

// Open/close animations for interface objects: a tween eases its object between a closed and
// an open pose (scale, position offset, alpha); toggle() turns it around from wherever it is.
// A tween runs in unscaled time by default, so windows still open while the game is paused.
// A disabled tween does not animate: toggling it jumps straight to the other end. A toggle
// before the object was ever shown is kept: the tween heads there once the object runs.
// onOpened / onClosed are raised when it comes to rest at that end (after onFinished), so a
// scene can swap what the object shows while it is closed and open it again from there.

#include <string>

#include "platform/scene/component.hpp"
#include "platform/scene/event.hpp"

namespace eng {

// "linear", "easeOut", "easeIn", "easeInOut", "back" (overshoots a little); unknown: easeOut.
float ease(std::string_view curve, float t);

class Tween : public Component {
  public:
    bool animateScale = true;
    Vec3 closedScale{0.f, 0.f, 1.f};
    Vec3 openScale{1.f, 1.f, 1.f};
    bool animatePosition = false;
    Vec2 closedOffset{0.f, 0.f};  // added to the open position while closed (reference units)
    bool animateAlpha = false;
    float closedAlpha = 0.f;
    float duration = 0.25f;  // seconds from one end to the other
    std::string curve = "easeOut";
    bool startOpen = false;
    bool ignoreTimeScale = true;
    // Deactivates the object once it has closed (and shows it again when it opens).
    bool hideWhenClosed = false;
    Event onFinished;
    Event onOpened;
    Event onClosed;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void awake() override;
    void update() override;

    void toggle();
    void open();
    void close();
    // Jumps to an end without animating.
    void snap(bool opened);
    bool isOpen() const { return m_ready ? m_target >= 0.5f : startOpen; }
    bool playing() const { return m_progress != m_target; }
    float progress() const { return m_ready ? m_progress : (startOpen ? 1.f : 0.f); }  // 0 closed .. 1 open

    void Toggle() { toggle(); }
    void Open() { open(); }
    void Close() { close(); }

  private:
    // Takes the open pose and the start state once: at awake, or at the first command when
    // that comes first (the object has not been active yet).
    void prepare();
    void go(float target);
    void apply();
    void arrived();
    float m_progress = 0.f;
    float m_target = 0.f;
    Vec2 m_openPosition{0.f};
    bool m_appliedOnce = false;
    bool m_ready = false;
};

}  // namespace eng
