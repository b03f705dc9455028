/*
 * Turns pointer positions into a slider value and shows it, through linked pictures or its own
 * drawing; a progress bar has only the showing half. A press or drag goes through follow and
 * setNormalizedValue to setValue, which constrains, stores, moves the pictures' anchors and then
 * raises the event. Linked pictures only get new anchors here; a layout pass turns those into
 * rectangles.
 */
#include "platform/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void Slider::fields(Fields& f) {
    Selectable::fields(f);
    f("minValue", minValue);
    f("maxValue", maxValue);
    f("wholeNumbers", wholeNumbers);
    f("value", value);
    f("onValueChanged", onValueChanged);
    f("fillRect", fillRect);
    f("handleRect", handleRect);
    f("trackColor", trackColor);
    f("fillColor", fillColor);
    f("knobColor", knobColor);
}

void Slider::methods(Methods& m) {
    m("SetValue", &Slider::SetValue);
}

void Slider::awake() {
    value = constrained(value);
    updateVisuals();
}

// Sorting the bounds first lets minValue exceed maxValue. A NaN or infinite input becomes the
// lower bound.
float Slider::constrained(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// Equal bounds would divide by zero, so they read as 0. Reversed bounds still work: from 10 down
// to 0, value 7 gives -3 / -10 = 0.3.
float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.f;
    return clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::setValue(float v) {
    v = constrained(v);
    // Compared after constraining, so dragging on past an end raises no further events.
    if (v == value) return;
    value = v;
    updateVisuals();
    onValueChanged.invoke(value);
}

void Slider::setValueWithoutNotify(float v) {
    value = constrained(v);
    updateVisuals();
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    if (auto* fill = fillRect.get()) {
        fill->anchorMin.x = 0.f;
        fill->anchorMax.x = t;
    }
    if (auto* handle = handleRect.get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

void Slider::follow(const PointerEvent& e) {
    Rect r = rect();
    // The knob's centre travels between the track's rounded ends.
    float inset = std::min(r.height() * 0.5f, r.width() * 0.25f);
    // A 200 by 20 slider has inset 10 and span 180, so a press 100 from the left gives 90 / 180 =
    // 0.5.
    float span = r.width() - 2.f * inset;
    if (span <= 0.f) return;
    setNormalizedValue((e.position.x - r.min.x - inset) / span);
}

void Slider::pointerDown(const PointerEvent& e) {
    Selectable::pointerDown(e);
    if (interactable) follow(e);
}

void Slider::pointerDrag(const PointerEvent& e) {
    if (interactable) follow(e);
}

void Slider::draw(Painter& p) {
    if (fillRect || handleRect) return;
    Rect r = rect();
    Color t = tint();
    float h = r.height();
    float trackH = std::max(4.f, h * 0.3f);
    float inset = std::min(h * 0.5f, r.width() * 0.25f);
    Rect track{{r.min.x + inset * 0.5f, r.center().y - trackH * 0.5f},
               {r.max.x - inset * 0.5f, r.center().y + trackH * 0.5f}};
    p.rect(track, trackColor * t, trackH * 0.5f);
    // Uses the same inset as follow, so the knob's centre lands under the pointer unless whole
    // numbers round it away.
    float x = r.min.x + inset + (r.width() - 2.f * inset) * normalizedValue();
    Rect fill = track;
    fill.max.x = std::max(fill.min.x, x);
    p.rect(fill, fillColor * t, trackH * 0.5f);
    p.circle({x, r.center().y}, inset * 0.8f, knobColor * t);
}

void ProgressBar::fields(Fields& f) {
    Widget::fields(f);
    f("value", value);
    f("backgroundColor", backgroundColor);
    f("fillColor", fillColor);
    f("rounding", rounding);
    f("fillRect", fillRect);
    f("onValueChanged", onValueChanged);
}

void ProgressBar::methods(Methods& m) {
    m("SetValue", &ProgressBar::SetValue);
}

void ProgressBar::setValue(float v) {
    v = std::isfinite(v) ? clamp01(v) : 0.f;
    // Set before the equality test, so a call with the value already held still lines the picture
    // up.
    if (auto* fill = fillRect.get()) {
        fill->anchorMin.x = 0.f;
        fill->anchorMax.x = v;
    }
    if (v == value) return;
    value = v;
    onValueChanged.invoke(value);
}

void ProgressBar::draw(Painter& p) {
    if (fillRect) return;
    Rect r = rect();
    float radius = std::min(rounding, r.height() * 0.5f);
    p.rect(r, backgroundColor, radius);
    // Clamped again because fields and outside code can write value without going through
    // setValue.
    float v = clamp01(value);
    if (v <= 0.f) return;
    Rect fill = r;
    fill.max.x = r.min.x + r.width() * v;
    p.rect(fill, fillColor, radius);
}

}  // namespace eng
