#pragma once

// Base classes of interface widgets, and what the pointer tells them.

#include <string>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/painter.hpp"
#include "platform/ui/rect_transform.hpp"

namespace eng {

// The mouse is pointer -1; touches use their finger ids (0, 1, ...).
inline constexpr int kMousePointer = -1;

struct PointerEvent {
    int pointerId = kMousePointer;
    Vec2 position{0.f};        // canvas space
    Vec2 pressPosition{0.f};   // where this press began
    Vec2 delta{0.f};           // since the last event of this pointer
    Vec2 screenPosition{0.f};  // window pixels, origin bottom-left, y up
};

// A component that takes pointer presses: the first enabled one on the object under the
// pointer or on its parents gets them. A press goes to one handler until it ends; the click
// comes on release over the same handler.
class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    // False swallows the pointer without acting (a button that is switched off still blocks
    // what lies underneath).
    virtual bool acceptsPointer() const { return true; }
    virtual void pointerDown(const PointerEvent&) {}
    virtual void pointerUp(const PointerEvent&) {}
    virtual void pointerClick(const PointerEvent&) {}
    // Every movement while pressed, inside the widget or not.
    virtual void pointerDrag(const PointerEvent&) {}
    // True for handlers that drag (a slider, a scrolling list). A press on anything else that
    // starts to move hands itself over to the nearest such handler above it, so a list of
    // buttons still scrolls.
    virtual bool wantsDrag() const { return false; }
    virtual void pointerEnter(const PointerEvent&) {}
    virtual void pointerExit(const PointerEvent&) {}
};

// Something drawn on a canvas. With raycastTarget on, its rectangle catches the pointer (and
// hides what lies underneath from it).
class Widget : public Component {
  public:
    bool raycastTarget = true;

    void fields(Fields& f) override;
    // Canvas-space rectangle of the object (from its RectTransform) as of the last layout.
    Rect rect() const;
    RectTransform* rectTransform() const;
    virtual void draw(Painter& painter) { (void)painter; }
    virtual bool hit(Vec2 point) const { return rect().contains(point); }
};

// A widget the player operates: interactable flag, and a tint for hover, press and disabled
// that its target graphic (or its own drawing) takes.
class Selectable : public Widget, public PointerHandler {
  public:
    bool interactable = true;
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color highlightedColor{0.92f, 0.92f, 0.92f, 1.f};
    Color pressedColor{0.74f, 0.74f, 0.74f, 1.f};
    Color disabledColor{0.7f, 0.7f, 0.7f, 0.5f};

    void fields(Fields& f) override;
    void onDisable() override;

    bool acceptsPointer() const override { return interactable; }
    void pointerEnter(const PointerEvent&) override { m_hovered = true; }
    void pointerExit(const PointerEvent&) override { m_hovered = false; }
    void pointerDown(const PointerEvent&) override { m_pressed = true; }
    void pointerUp(const PointerEvent&) override { m_pressed = false; }

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    // The tint for the current state.
    Color tint() const;
    void setInteractable(bool on) { interactable = on; }

  private:
    bool m_hovered = false;
    bool m_pressed = false;
};

}  // namespace eng
