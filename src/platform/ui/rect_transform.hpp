#pragma once

// Layout of interface objects. Everything under a Canvas lives in canvas space: reference
// units (a 1280x720 screen unless the canvas says otherwise), origin at the bottom-left
// corner, x right, y up. A RectTransform places its object's rectangle inside its parent's:
//
//   anchors (anchorMin, anchorMax, 0..1 of the parent) pick a point or a stretch of the parent,
//   sizeDelta is added to the anchors' span (so with equal anchors it is the size),
//   anchoredPosition moves the pivot away from the anchors' reference point,
//   pivot (0..1 of the own rectangle) is the point the object's transform sits on.
//
// The layout writes the object's local position, so the transform's world position is the
// pivot in canvas space; moving the transform from code (a drag, a tween) moves the
// anchoredPosition with it. The transform's scale scales the rectangle and its children.

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace eng {

struct Rect {
    Vec2 min{0.f};
    Vec2 max{0.f};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    // Rectangle from its lower-left corner and size.
    static Rect fromSize(Vec2 lowerLeft, Vec2 size) { return {lowerLeft, lowerLeft + size}; }
};

class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100.f, 100.f};
    Vec2 anchoredPosition{0.f, 0.f};

    void fields(Fields& f) override;

    // Fills the parent exactly.
    void stretchToParent();
    // A fixed-size rectangle whose pivot sits `position` away from one anchor point.
    void place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotPoint = {0.5f, 0.5f});

    // --- results of the last layout ---
    // In canvas space, after the transforms' scales.
    const Rect& worldRect() const { return m_world; }
    // The own rectangle around the pivot, before scaling (what children are placed in).
    Rect localRect() const;
    Vec2 size() const { return m_size; }

  private:
    friend class UILayout;
    Rect m_world;
    Vec2 m_size{0.f};
    Vec3 m_written{0.f};
    bool m_hasWritten = false;
};

}  // namespace eng
