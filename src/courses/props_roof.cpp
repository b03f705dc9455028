// Rooftop clutter: air-conditioning units, chimneys, water tanks, antennas, skylights, stair
// huts, vents, dishes, pipes, fences, neon signs and a helipad.

#include <cmath>

#include "courses/prop_kit.hpp"

namespace courses {

using eng::Color;
using eng::Vec3;
using namespace looks;

namespace {

void acUnit(Kit& k) {
    // The draws happen in the order written, so for a given seed, swapping these or adding one
    // before them changes the unit's shape.
    const float w = k.range(1.1f, 1.8f), h = k.range(0.8f, 1.2f), d = k.range(0.8f, 1.1f);
    k.box({0, h * 0.5f, 0}, {w, h, d}, {"metal", {0.80f, 0.82f, 0.82f, 1.f}});
    k.box({0, 0.05f, 0}, {w + 0.1f, 0.1f, d + 0.1f}, kDarkMetal);
    // The fan under its grille on top.
    k.cylinder({-w * 0.2f, h, 0}, std::min(w, d) * 0.32f, 0.05f, paint({0.2f, 0.2f, 0.22f, 1.f}));
    // Five bars, at -0.3 to 0.3 of the smaller side. The limit of 0.31 keeps the last one when the
    // repeated additions land slightly above 0.3.
    for (float x = -0.3f; x <= 0.31f; x += 0.15f)
        k.box({-w * 0.2f + x * std::min(w, d), h + 0.055f, 0}, {0.02f, 0.02f, std::min(w, d) * 0.62f},
              kMetal);
    // The pipe leaves the side at 30% of the height; the next rod starts at its end and drops to
    // the roof. Both lie outside the collider.
    k.rod({w * 0.5f, h * 0.3f, 0}, {w * 0.5f + 0.5f, h * 0.3f, 0}, 0.05f, kDarkMetal);
    k.rod({w * 0.5f + 0.5f, h * 0.3f, 0}, {w * 0.5f + 0.5f, 0, 0}, 0.05f, kDarkMetal);
    k.solid({0, h * 0.5f, 0}, {w, h, d});
}

void chimney(Kit& k) {
    const float h = k.range(1.2f, 2.4f), w = k.range(0.6f, 1.1f);
    k.box({0, h * 0.5f, 0}, {w, h, w}, kBrick);
    k.box({0, h + 0.06f, 0}, {w + 0.12f, 0.12f, w + 0.12f}, kConcrete);
    // pick(3) gives 0 to 2, so there are one to three pots.
    const int pots = 1 + k.pick(3);
    // Centres the row whatever the count: one pot stands at 0, two at -0.15 w and 0.15 w, three at
    // -0.3 w, 0 and 0.3 w. They stand on the cap, whose top is at h + 0.12.
    for (int i = 0; i < pots; ++i)
        k.cylinder({(float(i) - float(pots - 1) * 0.5f) * w * 0.3f, h + 0.12f, 0}, 0.1f, 0.35f,
                   paint({0.62f, 0.36f, 0.26f, 1.f}));
    k.solid({0, h * 0.5f, 0}, {w, h, w});
}

void waterTank(Kit& k) {
    const float r = k.range(1.f, 1.6f), h = k.range(2.f, 3.f), legs = k.range(1.2f, 2.2f);
    const Look wood{"wood", {0.70f, 0.55f, 0.40f, 1.f}};
    for (float x : {-1.f, 1.f})
        for (float z : {-1.f, 1.f})
            k.box({x * r * 0.6f, legs * 0.5f, z * r * 0.6f}, {0.14f, legs, 0.14f}, kDarkMetal);
    // The platform's top is exactly at `legs`, where the tank begins.
    k.box({0, legs - 0.05f, 0}, {r * 1.6f, 0.1f, r * 1.6f}, kDarkMetal);
    k.cylinder({0, legs, 0}, r, h, wood);
    // Hoops at 30% and 65% of the tank's height, 3 cm proud of the wood so they show.
    for (float y : {0.3f, 0.65f})
        k.cylinder({0, legs + h * y, 0}, r + 0.03f, 0.06f, kDarkMetal);
    // Two narrowing discs, one on the other, stand in for a conical roof.
    k.cylinder({0, legs + h, 0}, r * 0.75f, 0.3f, wood);
    k.cylinder({0, legs + h + 0.3f, 0}, r * 0.4f, 0.25f, wood);
    // A ladder up one leg.
    k.rod({r + 0.05f, 0, -0.2f}, {r + 0.05f, legs + h, -0.2f}, 0.03f, kMetal);
    // The second rail, 40 cm from the first; both stand 5 cm outside the tank's wall.
    k.rod({r + 0.05f, 0, 0.2f}, {r + 0.05f, legs + h, 0.2f}, 0.03f, kMetal);
    // One box from the roof to the tank's top, so the space between the legs is closed to the
    // player too.
    k.solid({0, (legs + h) * 0.5f, 0}, {r * 2.f, legs + h, r * 2.f});
}

void antenna(Kit& k) {
    const float h = k.range(4.f, 9.f);
    k.box({0, 0.1f, 0}, {0.6f, 0.2f, 0.6f}, kConcrete);
    k.cylinder({0, 0.2f, 0}, 0.05f, h, kMetal);
    // Crossbars at 45, 63, 81 and 99% of h, each with its own length and turn; for h = 5 they are
    // at 2.25, 3.15, 4.05 and 4.95.
    for (float y = h * 0.45f; y < h; y += h * 0.18f)
        k.box({0, y, 0}, {k.range(0.8f, 1.6f), 0.04f, 0.04f}, kMetal, {0, k.range(0, 90), 0});
    auto& tip = k.sphere({0, h + 0.25f, 0}, Vec3(0.16f), glow({1.f, 0.12f, 0.08f, 1.f}, 0.9f));
    tip.shadows = false;
    // Covers the foot to a height of 1 m, not the whole mast.
    k.solid({0, 0.5f, 0}, {0.6f, 1.f, 0.6f});
}

void skylight(Kit& k) {
    const float w = k.range(1.4f, 2.4f), d = k.range(1.f, 1.8f);
    k.box({0, 0.2f, 0}, {w, 0.4f, d}, kMetal);
    k.box({0, 0.45f, 0}, {w - 0.1f, 0.1f, d - 0.1f}, kGlass, {8, 0, 0});
    k.solid({0, 0.25f, 0}, {w, 0.5f, d});
}

void roofHut(Kit& k) {
    const float w = k.range(2.2f, 3.2f), h = k.range(2.6f, 3.1f), d = k.range(2.4f, 3.4f);
    // Brick or plaster with about equal chance. The draw comes after the sizes, so it does not
    // affect them.
    const Look wall = k.random() > 0.5f ? kBrick : Look{"plaster", {0.85f, 0.82f, 0.76f, 1.f}};
    k.box({0, h * 0.5f, 0}, {w, h, d}, wall);
    k.box({0, h + 0.08f, 0}, {w + 0.3f, 0.16f, d + 0.3f}, kConcrete);
    // The door shows 3 cm outside the -z face. The lamp above starts at 2.24, clear of the door's
    // top at 2.1 and below the lowest possible roof at 2.6.
    k.box({0, 1.05f, -d * 0.5f - 0.01f}, {0.95f, 2.1f, 0.04f}, {"metal", {0.45f, 0.30f, 0.22f, 1.f}});
    k.box({0, 2.3f, -d * 0.5f - 0.03f}, {0.3f, 0.12f, 0.06f}, glow({1.f, 0.9f, 0.6f, 1.f}, 0.7f));
    k.solid({0, h * 0.5f, 0}, {w, h, d});
}

void vent(Kit& k) {
    const float h = k.range(0.4f, 0.9f);
    k.cylinder({0, 0, 0}, 0.16f, h, kMetal);
    // The cap is wider than the pipe; the collider's 0.4 lies between the pipe's width of 0.32 and
    // the cap's 0.56.
    k.cylinder({0, h, 0}, 0.28f, 0.12f, kMetal);
    k.solid({0, h * 0.5f, 0}, {0.4f, h + 0.1f, 0.4f});
}

void dish(Kit& k) {
    k.box({0, 0.1f, 0}, {0.5f, 0.2f, 0.5f}, kConcrete);
    k.cylinder({0, 0.2f, 0}, 0.05f, 0.8f, kMetal);
    // A sphere flattened to a depth of 0.25 serves as the bowl, tilted by 30 degrees.
    k.sphere({0, 1.2f, -0.1f}, {1.1f, 1.1f, 0.25f}, paint({0.92f, 0.92f, 0.9f, 1.f})).rotation = {-30, 0, 0};
    k.rod({0, 1.2f, -0.2f}, {0, 1.45f, -0.65f}, 0.02f, kMetal);
    k.solid({0, 0.6f, 0}, {0.8f, 1.2f, 0.8f});
}

// Pipes along a roof's edge on short stands, `size.x` long.
void pipeRun(Kit& k) {
    // Only the length is taken from the scene's size.
    const float len = k.sized({6.f, 0, 0}).x;
    const Look look = k.random() > 0.5f ? kMetal : paint({0.75f, 0.35f, 0.18f, 1.f});
    k.rod({-len * 0.5f, 0.35f, 0}, {len * 0.5f, 0.35f, 0}, 0.12f, look);
    // The thinner second pipe appears about six times in ten. The stands and collider are deep
    // enough for both and do not change without it.
    if (k.random() > 0.4f) k.rod({-len * 0.5f, 0.35f, 0.35f}, {len * 0.5f, 0.35f, 0.35f}, 0.07f, kDarkMetal);
    // The first stand is 0.5 m in from the end, then one every 2 m: a length of 6 puts them at
    // -2.5, -0.5 and 1.5.
    for (float x = -len * 0.5f + 0.5f; x < len * 0.5f; x += 2.f)
        k.box({x, 0.15f, 0.15f}, {0.1f, 0.3f, 0.6f}, kDarkMetal);
    k.solid({0, 0.25f, 0.15f}, {len, 0.5f, 0.6f});
}

// A railing `size.x` long.
void fence(Kit& k) {
    // Length and height are asked for separately, each with its own fallback; the zeros are not
    // used.
    const float len = k.sized({6.f, 0, 0}).x, h = k.sized({0, 1.1f, 0}).y;
    // Spaces the posts evenly at about 2 m with one at each end: 6 gives a step of 2 and posts at
    // -3, -1, 1 and 3. The extra 0.01 keeps the end post when the additions overshoot by a
    // rounding error.
    for (float x = -len * 0.5f; x <= len * 0.5f + 0.01f; x += std::max(len / std::round(len / 2.f), 0.5f))
        k.box({x, h * 0.5f, 0}, {0.06f, h, 0.06f}, kDarkMetal);
    k.box({0, h, 0}, {len, 0.06f, 0.06f}, kDarkMetal);
    k.box({0, h * 0.5f, 0}, {len, 0.04f, 0.04f}, kDarkMetal);
    k.solid({0, h * 0.5f, 0}, {len, h, 0.1f});
}

void neonSign(Kit& k) {
    const float w = k.range(2.f, 4.f);
    const std::vector<Color> colours = {
        {1.f, 0.2f, 0.6f, 1.f}, {0.2f, 0.9f, 1.f, 1.f}, {1.f, 0.75f, 0.2f, 1.f}};
    // Drawn once, so all the letters of a sign share one colour.
    const Color c = k.pickOf(colours);
    for (float x : {-w * 0.4f, w * 0.4f})
        k.box({x, 0.8f, 0.1f}, {0.08f, 1.6f, 0.08f}, kDarkMetal);
    k.box({0, 1.9f, 0.05f}, {w, 0.9f, 0.08f}, paint({0.08f, 0.08f, 0.1f, 1.f}));
    // Letters as glowing strokes.
    float x = -w * 0.5f + 0.25f;
    // x is the left edge of the next stroke. Each turn moves it on by 0.30 to 0.47, so the loop
    // ends; a sign 3 m wide gets six to nine strokes.
    while (x < w * 0.5f - 0.3f) {
        const float lw = k.range(0.18f, 0.35f);
        // The strokes' backs are 1 cm in front of the board's face, so the two do not overlap.
        k.box({x + lw * 0.5f, 1.9f, -0.01f}, {lw, k.range(0.35f, 0.6f), 0.02f}, glow(c, 0.95f));
        x += lw + 0.12f;
    }
    k.solid({0, 1.2f, 0.05f}, {w, 2.4f, 0.2f});
}

void helipad(Kit& k) {
    // The layers are stacked by height: pad to 0.03, pale disc to 0.035, dark disc to 0.04, then
    // the markings. At equal heights their faces would flicker through each other. There is no
    // solid, as the pad is flat.
    auto& pad = k.cylinder({0, 0, 0}, 5.f, 0.03f, paint({0.25f, 0.26f, 0.28f, 1.f}));
    pad.shadows = false;
    const Look mark = paint({0.95f, 0.95f, 0.92f, 1.f});
    k.cylinder({0, 0.031f, 0}, 4.6f, 0.004f, mark).shadows = false;
    // Covers the pale disc except for its outer 0.3 m, which is what leaves a ring.
    k.cylinder({0, 0.036f, 0}, 4.3f, 0.004f, paint({0.25f, 0.26f, 0.28f, 1.f})).shadows = false;
    for (float x : {-1.f, 1.f})
        k.box({x * 1.1f, 0.045f, 0}, {0.45f, 0.01f, 3.f}, mark).shadows = false;
    // Its ends at 0.9 reach just inside the side bars, which begin at 0.875, so the mark has no
    // gaps.
    k.box({0, 0.045f, 0}, {1.8f, 0.01f, 0.45f}, mark).shadows = false;
}

}  // namespace

// Built on the first call and kept for the rest of the run, so callers may hold the reference. A
// kind is listed under the name on the left, so renaming one means changing the scenes that use
// it.
const std::vector<RecipeEntry>& roofRecipes() {
    static const std::vector<RecipeEntry> list = {
        {"ac_unit", acUnit},  {"chimney", chimney},    {"water_tank", waterTank},
        {"antenna", antenna}, {"skylight", skylight},  {"roof_hut", roofHut},
        {"vent", vent},       {"dish", dish},          {"pipe_run", pipeRun},
        {"fence", fence},     {"neon_sign", neonSign}, {"helipad", helipad},
    };
    return list;
}

}  // namespace courses
