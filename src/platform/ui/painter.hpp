#pragma once

// What widgets draw with. Coordinates are canvas space (reference units, y up); the painter
// turns them into window pixels. Implemented over Dear ImGui's draw lists, which never show
// in this header, so game code can draw its own widgets too.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/ui/rect_transform.hpp"

namespace eng {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// "UpperLeft", "MiddleCenter", ... (also "Center", "Left", "Right"); unknown names read as
// MiddleCenter.
TextAnchor textAnchorFromName(std::string_view name, bool* known = nullptr);
std::string_view textAnchorName(TextAnchor anchor);

struct TextStyle {
    float size = 28.f;  // reference units, the height of a line
    Color color{1.f};
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool wrap = true;    // break lines at the rectangle's width
    bool markup = true;  // [rrggbb] colours, [-] back, [b] [i] [u] [s] dropped
    float lineSpacing = 1.f;
};

class Painter {
  public:
    virtual ~Painter() = default;

    // Multiplies the alpha of everything drawn (a fading group).
    float alpha = 1.f;

    virtual void rect(const Rect& r, Color color, float rounding = 0.f) = 0;
    virtual void rectOutline(const Rect& r, Color color, float rounding = 0.f, float thickness = 2.f) = 0;
    virtual void circle(Vec2 centre, float radius, Color color) = 0;
    virtual void ring(Vec2 centre, float radius, Color color, float thickness) = 0;
    virtual void triangle(Vec2 a, Vec2 b, Vec2 c, Color color) = 0;
    // A shape that every ray from `centre` crosses once (a star), filled in one piece so a
    // translucent colour shows no seams.
    virtual void fan(Vec2 centre, const std::vector<Vec2>& rim, Color color) = 0;
    virtual void line(Vec2 a, Vec2 b, Color color, float thickness = 2.f) = 0;
    // A picture by texture name (the renderer's generated textures or assets/textures/NAME.png),
    // tinted; false when no such picture can be drawn (the caller draws a plain rectangle).
    virtual bool image(const Rect& r, std::string_view texture, Color tint, Vec2 uvMin = {0.f, 0.f},
                       Vec2 uvMax = {1.f, 1.f}) = 0;

    virtual void text(const Rect& r, std::string_view utf8, const TextStyle& style) = 0;
    // Width and height of a text at `size`, broken at `wrapWidth` (0: no breaking).
    virtual Vec2 measureText(std::string_view utf8, float size, float wrapWidth = 0.f) = 0;

    // Nothing outside `r` is drawn until the matching popClip (scrolling lists).
    virtual void pushClip(const Rect& r) = 0;
    virtual void popClip() = 0;

    Color faded(Color c) const { return {c.r, c.g, c.b, c.a * alpha}; }
};

// The game's look: dark glassy panels, a warm accent, white text.
namespace style {
inline constexpr Color kPanel{0.07f, 0.08f, 0.11f, 0.86f};
inline constexpr Color kPanelLight{0.18f, 0.20f, 0.25f, 0.92f};
inline constexpr Color kOutline{1.f, 1.f, 1.f, 0.18f};
inline constexpr Color kAccent{1.f, 0.56f, 0.12f, 1.f};
inline constexpr Color kAccentDark{0.75f, 0.36f, 0.05f, 1.f};
inline constexpr Color kText{1.f, 1.f, 1.f, 1.f};
inline constexpr Color kTextDim{1.f, 1.f, 1.f, 0.5f};
inline constexpr float kRounding = 10.f;
}  // namespace style

}  // namespace eng
