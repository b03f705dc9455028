#pragma once

// A coloured picture: a built-in shape or a named texture, tinted by `color` (the HUD's stars
// turn red by colour). Shapes: "" or "rect" (solid), "rounded", "circle", "ring", "star",
// "check", "cross", "arrowLeft", "arrowRight", "arrowUp", "arrowDown", "panel" (the game's
// glassy panel with an outline). Any other name is a texture: one of the generated ones
// ("concrete", "brick"...) or assets/textures/NAME.png.

#include <string>

#include "platform/ui/widget.hpp"

namespace eng {

class Sprite : public Widget {
  public:
    std::string sprite;
    Color color{1.f, 1.f, 1.f, 1.f};
    float rounding = 0.f;    // corner radius for "rect", "rounded" and "panel", reference units
    float fillAmount = 1.f;  // 0..1 of the width shown, from the left (filled bars)
    bool preserveAspect = false;

    void fields(Fields& f) override;
    void draw(Painter& painter) override;

    void setColor(Color c) { color = c; }
    Color getColor() const { return color; }
    void setSprite(std::string name) { sprite = std::move(name); }

    // Set by the button or toggle this picture belongs to (not scene data): multiplies color.
    Color tint{1.f, 1.f, 1.f, 1.f};
};

// Draws one built-in shape; false for a name that is not a shape.
bool drawShape(Painter& painter, std::string_view shape, const Rect& r, Color color, float rounding);

}  // namespace eng
