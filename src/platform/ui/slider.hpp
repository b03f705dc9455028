#pragma once

// A value picked by dragging across a track, and a bar that shows a fraction.

#include "platform/scene/event.hpp"
#include "platform/ui/widget.hpp"

namespace eng {

// The change event fires only when the value really changes (setting the value it already
// has fires nothing), with the new value.
class Slider : public Selectable {
  public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    float value = 0.f;
    Event onValueChanged;
    // Optional pictures that follow the value (their anchors are set); without them the slider
    // draws its own track, fill and knob.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Color trackColor = style::kPanelLight;
    Color fillColor = style::kAccent;
    Color knobColor{1.f, 1.f, 1.f, 1.f};

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void awake() override;
    void pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    bool wantsDrag() const override { return true; }
    void draw(Painter& painter) override;

    void setValue(float v);
    void setValueWithoutNotify(float v);
    void SetValue(float v) { setValue(v); }
    // 0..1 along the track.
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(lerpUnclamped(minValue, maxValue, clamp01(t))); }

  private:
    float constrained(float v) const;
    void follow(const PointerEvent& e);
    void updateVisuals();
};

class ProgressBar : public Widget {
  public:
    ProgressBar() { raycastTarget = false; }

    float value = 0.f;  // 0..1
    Color backgroundColor = style::kPanel;
    Color fillColor = style::kAccent;
    float rounding = 6.f;
    Ref<RectTransform> fillRect;  // optional: stretched to the value instead of drawing
    Event onValueChanged;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    void draw(Painter& painter) override;

    void setValue(float v);
    void SetValue(float v) { setValue(v); }
};

}  // namespace eng
