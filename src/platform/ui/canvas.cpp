/*
 * Holds the layout data of the UI: where rects sit, how a canvas scales to the screen and how far
 * scrolled content may move. Canvases register with the UI service while enabled. Scrolling by any
 * amount ends in a clamp against the range, which is measured afresh from the content and the
 * view.
 */
#include "platform/ui/canvas.hpp"

#include <cmath>

#include "platform/scene/game_object.hpp"
#include "platform/ui/ui_service.hpp"

namespace eng {

void RectTransform::fields(Fields& f) {
    f("anchorMin", anchorMin);
    f("anchorMax", anchorMax);
    f("pivot", pivot);
    f("sizeDelta", sizeDelta);
    f("anchoredPosition", anchoredPosition);
}

// With the anchors on the parent's corners, a zero sizeDelta means exactly the parent's size. The
// pivot keeps its value.
void RectTransform::stretchToParent() {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    sizeDelta = {0.f, 0.f};
    anchoredPosition = {0.f, 0.f};
}

void RectTransform::place(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
    pivot = pivotPoint;
}

Rect RectTransform::localRect() const {
    // The pivot is the origin: a size of 100 by 40 with pivot (0, 1) runs from (0, -40) to (100,
    // 0).
    return {-m_size * pivot, m_size * (Vec2(1.f) - pivot)};
}

void Canvas::fields(Fields& f) {
    f("referenceResolution", referenceResolution);
    f("matchWidthOrHeight", matchWidthOrHeight);
    f("sortingOrder", sortingOrder);
}

void Canvas::onEnable() {
    engine().service<UIService>().addCanvas(*this);
}

void Canvas::onDisable() {
    // The service is looked up without requiring it, so disabling a canvas still works when there
    // is none.
    if (auto* ui = engine().findService<UIService>()) ui->removeCanvas(*this);
}

float Canvas::scaleFor(Vec2 pixels) const {
    // Sizes of zero or less have no usable logarithm, so the scale stays 1.
    if (pixels.x <= 0.f || pixels.y <= 0.f || referenceResolution.x <= 0.f || referenceResolution.y <= 0.f)
        return 1.f;
    // Blend in log space, so a screen twice as wide and half as high as the reference keeps
    // scale 1 at a match of 0.5.
    float w = std::log2(pixels.x / referenceResolution.x);
    float h = std::log2(pixels.y / referenceResolution.y);
    // A match of 0 follows the width and 1 the height. At twice the reference width and equal
    // height, w is 1 and h is 0, so the scale is 2, 1 or about 1.41 for a match of 0, 1 or 0.5.
    return std::exp2(lerp(w, h, clamp01(matchWidthOrHeight)));
}

void CanvasGroup::fields(Fields& f) {
    f("alpha", alpha);
    f("interactable", interactable);
    f("blocksRaycasts", blocksRaycasts);
}

void LayoutGroup::fields(Fields& f) {
    f("vertical", vertical);
    f("spacing", spacing);
    f("padding", padding);
    f("stretchAcross", stretchAcross);
}

void ScrollRect::fields(Fields& f) {
    Widget::fields(f);
    f("content", content);
    f("vertical", vertical);
    f("horizontal", horizontal);
    f("wheelStep", wheelStep);
}

void ScrollRect::methods(Methods& m) {
    m("ScrollToStart", &ScrollRect::ScrollToStart);
}

Vec2 ScrollRect::scrollRange() const {
    auto* c = content.get();
    if (!c) return {0.f, 0.f};
    Vec2 length = c->size();
    // Along its own axis an enabled layout group's extent replaces the content's size; the other
    // axis keeps the rect's.
    if (auto* group = c->getComponent<LayoutGroup>(); group && group->enabled())
        (group->vertical ? length.y : length.x) = group->extent();
    Vec2 view = rect().size();
    // Content 900 high in a view of 600 can move 300; content that fits gives 0 and stays put.
    return {std::max(0.f, length.x - view.x), std::max(0.f, length.y - view.y)};
}

void ScrollRect::clampContent() {
    auto* c = content.get();
    if (!c) return;
    Vec2 range = scrollRange();
    // Vertical lists hang from the top and move up; horizontal ones start left and move left.
    c->anchoredPosition.y = clamp(c->anchoredPosition.y, 0.f, range.y);
    c->anchoredPosition.x = clamp(c->anchoredPosition.x, -range.x, 0.f);
}

void ScrollRect::pointerDrag(const PointerEvent& e) {
    scrollBy(e.delta);
}

void ScrollRect::scrollBy(Vec2 delta) {
    auto* c = content.get();
    if (!c) return;
    if (vertical) c->anchoredPosition.y += delta.y;
    if (horizontal) c->anchoredPosition.x += delta.x;
    // Both axes are clamped, even one that does not scroll. With a range of 300, a drag to y = 350
    // stops at 300.
    clampContent();
}

void ScrollRect::scrollToStart() {
    // Zero is the start on both axes and lies within either clamp range, so no clamping is needed.
    if (auto* c = content.get()) c->anchoredPosition = {0.f, 0.f};
}

}  // namespace eng
