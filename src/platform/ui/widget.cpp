/*
 * Holds the base behaviour widgets share: their named fields, their rect, and the colour a
 * Selectable shows for its state. It also converts text anchors to and from names.
 */
#include "platform/ui/widget.hpp"

#include "platform/scene/game_object.hpp"

namespace eng {

void Widget::fields(Fields& f) {
    f("raycastTarget", raycastTarget);
}

RectTransform* Widget::rectTransform() const {
    return getComponent<RectTransform>();
}

// A widget without a RectTransform gets a default Rect rather than an error.
Rect Widget::rect() const {
    auto* rt = rectTransform();
    return rt ? rt->worldRect() : Rect{};
}

// The base call keeps raycastTarget among the fields.
void Selectable::fields(Fields& f) {
    Widget::fields(f);
    f("interactable", interactable);
    f("normalColor", normalColor);
    f("highlightedColor", highlightedColor);
    f("pressedColor", pressedColor);
    f("disabledColor", disabledColor);
}

// Clears both flags so that the widget does not come back highlighted or pressed when enabled
// again.
void Selectable::onDisable() {
    m_hovered = false;
    m_pressed = false;
}

// The order is the priority: disabled beats pressed, and pressed beats highlighted, since a
// pressed widget is usually hovered too.
Color Selectable::tint() const {
    if (!interactable) return disabledColor;
    if (m_pressed) return pressedColor;
    if (m_hovered) return highlightedColor;
    return normalColor;
}

// Takes the nine full names and three short ones, so "Left" gives MiddleLeft. Matching is exact;
// an unknown name gives MiddleCenter and sets `known` to false, if passed.
TextAnchor textAnchorFromName(std::string_view name, bool* known) {
    static const std::pair<std::string_view, TextAnchor> kNames[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},     {"Center", TextAnchor::MiddleCenter},
        {"Left", TextAnchor::MiddleLeft},           {"Right", TextAnchor::MiddleRight},
    };
    for (auto [n, a] : kNames)
        if (n == name) {
            if (known) *known = true;
            return a;
        }
    if (known) *known = false;
    return TextAnchor::MiddleCenter;
}

std::string_view textAnchorName(TextAnchor anchor) {
    // Indexed by the enum's value, so the order here must follow TextAnchor.
    static const std::string_view kNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                              "MiddleLeft", "MiddleCenter", "MiddleRight",
                                              "LowerLeft",  "LowerCenter",  "LowerRight"};
    return kNames[static_cast<int>(anchor)];
}

}  // namespace eng
