#pragma once

// The root of an interface: a screen-filling rectangle in reference units, scaled to the
// window so a layout made for 1280x720 fits any size. In a scene file:
//
//   { "name": "Canvas", "components": [ { "type": "RectTransform" }, { "type": "Canvas" } ],
//     "children": [
//       { "name": "Play", "components": [
//           { "type": "RectTransform", "sizeDelta": [300, 90], "anchoredPosition": [0, -100] },
//           { "type": "Image", "sprite": "rounded", "color": [1, 0.56, 0.12, 1] },
//           { "type": "Button", "onClick": [ { "target": "/Menu", "method": "MenuLogic.LoadScene" } ] } ],
//         "children": [ { "name": "Caption", "components": [
//           { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
//           { "type": "Label", "key": "play_btn", "fontSize": 40 } ] } ] } ] }
//
// With matchWidthOrHeight 0 the width decides the scale, 1 the height, in between a blend
// (0.5 keeps both sides close), as phone screens of every aspect need.

#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/widget.hpp"

namespace eng {

class Canvas : public Component {
  public:
    Vec2 referenceResolution{1280.f, 720.f};
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order draw later and take the pointer first.
    int sortingOrder = 0;

    void fields(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

    // Pixels per reference unit for a screen of `pixels`.
    float scaleFor(Vec2 pixels) const;
    // The canvas size in reference units for that screen.
    Vec2 sizeFor(Vec2 pixels) const { return pixels / scaleFor(pixels); }

    // As of the last layout (the UI service lays canvases out before routing the pointer and
    // before drawing).
    float scale() const { return m_scale; }
    Vec2 size() const { return m_size; }

  private:
    friend class UILayout;
    float m_scale = 1.f;
    Vec2 m_size{1280.f, 720.f};
};

// Fades and locks a whole subtree: its alpha multiplies every colour drawn below it; with
// interactable off no widget below takes the pointer (it still blocks what lies underneath);
// with blocksRaycasts off the subtree is invisible to the pointer.
class CanvasGroup : public Component {
  public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;

    void fields(Fields& f) override;
};

// Stacks the active children of its object one after another (a room list, a column of
// buttons): each child keeps its own height (vertical) or width (horizontal) and spans the
// parent across, inside the padding.
class LayoutGroup : public Component {
  public:
    bool vertical = true;
    float spacing = 8.f;
    Vec4 padding{0.f};  // left, right, top, bottom
    bool stretchAcross = true;

    void fields(Fields& f) override;
    // Length of the stacked children with the padding, as of the last layout.
    float extent() const { return m_extent; }

  private:
    friend class UILayout;
    float m_extent = 0.f;
};

// Nothing below its object is drawn or touched outside the object's rectangle.
class RectMask : public Component {};

// A list that scrolls by dragging: moves its content (a child, usually with a LayoutGroup)
// inside its own rectangle, which a RectMask on the same object clips.
class ScrollRect : public Widget, public PointerHandler {
  public:
    Ref<RectTransform> content;
    bool vertical = true;
    bool horizontal = false;

    void fields(Fields& f) override;
    void methods(Methods& m) override;
    bool wantsDrag() const override { return true; }
    void pointerDrag(const PointerEvent& e) override;

    // How far the content can move: its length beyond the visible part (0 when it fits).
    Vec2 scrollRange() const;
    // Moves the content by `delta` reference units (kept within the range).
    void scrollBy(Vec2 delta);
    // One mouse-wheel step, in reference units.
    float wheelStep = 60.f;
    void scrollToStart();
    void ScrollToStart() { scrollToStart(); }

  private:
    void clampContent();
};

}  // namespace eng
