/*
 * Draws a picture by name, trying the built-in shapes first, then a texture, then a plain
 * rectangle. Sprite::draw works out the colour and the visible part of the rectangle and hands
 * both to drawShape, whose false result means the name is no shape. drawShape keeps no state, so
 * other widgets can call it directly.
 */
#include "platform/ui/sprite.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void Sprite::fields(Fields& f) {
    Widget::fields(f);
    f("sprite", sprite);
    f("color", color);
    f("rounding", rounding);
    f("fillAmount", fillAmount);
    f("preserveAspect", preserveAspect);
}

bool drawShape(Painter& p, std::string_view shape, const Rect& r, Color c, float rounding) {
    Vec2 centre = r.center();
    // Half the shorter side, so the shapes measured from it keep their proportions in an oblong
    // rectangle.
    float half = std::min(r.width(), r.height()) * 0.5f;
    if (shape.empty() || shape == "rect") {
        p.rect(r, c, rounding);
    } else if (shape == "rounded") {
        p.rect(r, c, rounding > 0.f ? rounding : std::min(style::kRounding, half));
    } else if (shape == "panel") {
        float radius = rounding > 0.f ? rounding : std::min(style::kRounding, half);
        p.rect(r, c, radius);
        // Only the alpha of the colour reaches the outline: at c.a = 0.5 it is drawn with 0.18 *
        // 0.5 = 0.09 and fades along with the panel.
        p.rectOutline(r, {style::kOutline.r, style::kOutline.g, style::kOutline.b, style::kOutline.a * c.a},
                      radius, 2.f);
    } else if (shape == "circle") {
        p.circle(centre, half, c);
    } else if (shape == "ring") {
        p.ring(centre, half * 0.85f, c, half * 0.3f);
    } else if (shape == "star") {
        // Five points; a fan from the centre fills the concave outline in one piece.
        std::vector<Vec2> points(10);
        for (int i = 0; i < 10; ++i) {
            // Starts at 90 degrees, straight up, and steps by 36; even points lie on the outer
            // radius, odd ones on the inner.
            float a = kDeg2Rad * (90.f + 36.f * float(i));
            float radius = (i % 2 == 0) ? half : half * 0.45f;
            points[std::size_t(i)] = centre + Vec2(std::cos(a), std::sin(a)) * radius;
        }
        p.fan(centre, points, c);
    } else if (shape == "check") {
        float t = std::max(2.f, half * 0.22f);
        Vec2 a = centre + Vec2(-0.55f, 0.0f) * half, b = centre + Vec2(-0.15f, -0.45f) * half,
             d = centre + Vec2(0.6f, 0.5f) * half;
        p.line(a, b, c, t);
        p.line(b, d, c, t);
    } else if (shape == "cross") {
        float t = std::max(2.f, half * 0.22f);
        p.line(centre + Vec2(-0.55f, -0.55f) * half, centre + Vec2(0.55f, 0.55f) * half, c, t);
        p.line(centre + Vec2(-0.55f, 0.55f) * half, centre + Vec2(0.55f, -0.55f) * half, c, t);
    } else if (shape == "arrowLeft" || shape == "arrowRight" || shape == "arrowUp" || shape == "arrowDown") {
        Vec2 dir = shape == "arrowLeft"    ? Vec2(-1, 0)
                   : shape == "arrowRight" ? Vec2(1, 0)
                   : shape == "arrowUp"    ? Vec2(0, 1)
                                           : Vec2(0, -1);
        // The direction turned a quarter left. For "arrowRight" with half = 10 the tip is 8 right
        // of the centre and the back corners are 6 left of it, 7.5 up and down.
        Vec2 side(-dir.y, dir.x);
        p.triangle(centre + dir * half * 0.8f, centre - dir * half * 0.6f + side * half * 0.75f,
                   centre - dir * half * 0.6f - side * half * 0.75f, c);
    } else {
        return false;
    }
    return true;
}

void Sprite::draw(Painter& painter) {
    Color c = color * tint;
    if (c.a <= 0.f) return;
    Rect r = rect();
    // Shrinks to a centred square: 100 by 40 becomes 40 by 40 with 30 free on either side.
    if (preserveAspect && r.width() > 0.f && r.height() > 0.f) {
        float side = std::min(r.width(), r.height());
        r = Rect::fromSize(r.center() - Vec2(side * 0.5f), Vec2(side));
    }
    float fill = clamp01(fillAmount);
    if (fill <= 0.f) return;
    Rect shown = r;
    shown.max.x = r.min.x + r.width() * fill;
    if (drawShape(painter, sprite, shown, c, rounding)) return;
    // The texture is cut at the same fraction as the rectangle, so a fill of 0.25 shows the left
    // quarter of the picture instead of squeezing all of it in.
    if (!painter.image(shown, sprite, c, {0.f, 0.f}, {fill, 1.f})) painter.rect(shown, c, rounding);
}

}  // namespace eng
