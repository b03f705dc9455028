// The street: lamps, signs, parked cars, shop fronts, windows, benches, bins, hydrants, bus
// stops, trees and traffic lights.

#include <cmath>

#include "courses/prop_kit.hpp"

namespace courses {

using eng::Color;
using eng::Vec3;
using namespace looks;

namespace {

// Shared by car and van, so a colour added or removed here changes the choice for both.
const std::vector<Color> kCarPaint = {{0.75f, 0.10f, 0.08f, 1.f}, {0.12f, 0.22f, 0.50f, 1.f},
                                      {0.85f, 0.85f, 0.82f, 1.f}, {0.15f, 0.15f, 0.16f, 1.f},
                                      {0.55f, 0.58f, 0.60f, 1.f}, {0.90f, 0.70f, 0.12f, 1.f},
                                      {0.20f, 0.42f, 0.30f, 1.f}};

// The post rises from y = 0 and the arm reaches out toward -z, so the lamp's placing decides which
// side it overhangs.
void lamp(Kit& k) {
    const float h = k.range(4.5f, 6.f);
    k.cylinder({0, 0, 0}, 0.12f, 0.4f, kDarkMetal);
    k.cylinder({0, 0, 0}, 0.07f, h, kDarkMetal);
    k.rod({0, h, 0}, {0, h + 0.2f, -1.1f}, 0.05f, kDarkMetal);
    k.box({0, h + 0.12f, -1.2f}, {0.3f, 0.12f, 0.55f}, kDarkMetal);
    // The panel's underside is at h + 0.035 and the head's at h + 0.06, so the glow shows 0.025
    // below the metal.
    auto& light = k.box({0, h + 0.05f, -1.2f}, {0.24f, 0.03f, 0.46f}, glow({1.f, 0.88f, 0.62f, 1.f}, 0.95f));
    light.shadows = false;
    // Only the post blocks the player; the arm and head overhead have no solid.
    k.solid({0, h * 0.5f, 0}, {0.25f, h, 0.25f});
}

void sign(Kit& k) {
    const std::vector<Color> colours = {
        {0.1f, 0.35f, 0.75f, 1.f}, {0.8f, 0.1f, 0.1f, 1.f}, {0.1f, 0.5f, 0.25f, 1.f}};
    k.cylinder({0, 0, 0}, 0.04f, 2.6f, kMetal);
    k.box({0, 2.3f, -0.05f}, {0.7f, 0.5f, 0.03f}, paint(k.pickOf(colours)));
    // The board's front face is at z = -0.065 and this stripe's at -0.0705. Moved back level with
    // the board, the two faces would flicker against each other.
    k.box({0, 2.3f, -0.068f}, {0.5f, 0.08f, 0.005f}, paint({0.95f, 0.95f, 0.95f, 1.f}));
    k.solid({0, 1.3f, 0}, {0.12f, 2.6f, 0.12f});
}

// The car faces -z, with pale lamps there and red ones at +z. Length varies from 3.9 to 4.6 and
// the cabin, wheels and lamps follow it, while width stays 1.8.
void car(Kit& k) {
    const Look body = {"metal", k.pickOf(kCarPaint)};
    const float len = k.range(3.9f, 4.6f), w = 1.8f;
    k.box({0, 0.62f, 0}, {w, 0.62f, len}, body);
    k.box({0, 1.12f, 0.15f}, {w - 0.12f, 0.48f, len * 0.52f}, body);
    // Windows all round the cabin.
    k.box({0, 1.14f, 0.15f}, {w - 0.08f, 0.36f, len * 0.5f}, paint({0.12f, 0.16f, 0.2f, 1.f}));
    // The cabin's top is at 0.15f back from the middle and y = 1.36; this panel fills 1.36 to 1.40
    // and closes it.
    k.box({0, 1.38f, 0.15f}, {w - 0.14f, 0.04f, len * 0.5f - 0.1f}, body);
    for (float x : {-1.f, 1.f})
        for (float z : {-1.f, 1.f}) {
            auto& wheel = k.cylinder({0, 0, 0}, 0.34f, 0.24f, kRubber);
            // Replaces the position given at creation. The height equals the radius, 0.34, so the
            // tyre touches the ground; with len = 4 the wheels sit at z = ±1.28.
            wheel.position = {x * (w * 0.5f - 0.1f), 0.34f, z * len * 0.32f};
            wheel.rotation = {0, 0, 90};
        }
    for (float x : {-1.f, 1.f}) {
        k.box({x * 0.6f, 0.72f, -len * 0.5f - 0.01f}, {0.3f, 0.12f, 0.02f},
              glow({1.f, 0.95f, 0.8f, 1.f}, 0.6f));
        k.box({x * 0.6f, 0.76f, len * 0.5f + 0.01f}, {0.3f, 0.1f, 0.02f},
              glow({0.9f, 0.1f, 0.08f, 1.f}, 0.7f));
    }
    k.box({0, 0.42f, -len * 0.5f - 0.02f}, {w - 0.2f, 0.16f, 0.06f}, kDarkMetal);
    k.solid({0, 0.75f, 0}, {w, 1.1f, len});
    // Reaches from y = 1.1 to 1.4, the top of the drawn roof, and overlaps the lower solid, which
    // ends at 1.3, so no gap opens between them.
    k.solid({0, 1.25f, 0.15f}, {w - 0.12f, 0.3f, len * 0.52f});
}

// A shop's ground floor against the wall behind it (its back at z = +0.2): window, door,
// awning and name board, `size.x` wide.
void shopFront(Kit& k) {
    // Only the width varies; heights and depths are fixed. At w = 6 the glass spans x = -2.55 to
    // 0.75 and the door 1.42 to 2.42. The door stays 1 wide, so below about w = 2.8 it would pass
    // the wall's end.
    const float w = k.sized({6.f, 0, 0}).x;
    const std::vector<Color> awnings = {{0.75f, 0.15f, 0.12f, 1.f},
                                        {0.12f, 0.38f, 0.30f, 1.f},
                                        {0.15f, 0.25f, 0.55f, 1.f},
                                        {0.85f, 0.60f, 0.15f, 1.f}};
    const Color a = k.pickOf(awnings);
    k.box({0, 1.5f, 0.1f}, {w, 3.f, 0.2f}, {"plaster", {0.85f, 0.82f, 0.75f, 1.f}});
    k.box({-w * 0.15f, 1.35f, -0.01f}, {w * 0.55f, 1.9f, 0.04f}, kGlass);
    k.box({-w * 0.15f, 0.3f, -0.02f}, {w * 0.58f, 0.6f, 0.05f}, kDarkMetal);
    k.box({w * 0.32f, 1.1f, -0.01f}, {1.f, 2.2f, 0.04f}, paint({0.25f, 0.18f, 0.12f, 1.f}));
    // The board is drawn by day too, but with a glow of 0 unless the request is lit.
    k.box({0, 2.75f, -0.02f}, {w * 0.9f, 0.4f, 0.05f}, glow(a * 1.2f, k.request.lit ? 0.8f : 0.f));
    k.box({0, 2.45f, -0.6f}, {w, 0.06f, 1.2f}, paint(a), {-16, 0, 0});
    // Goods behind the glass.
    for (int i = 0; i < 4; ++i)
        k.box({-w * 0.35f + float(i) * w * 0.12f, 0.8f + k.range(0, 0.4f), 0.05f},
              {0.3f, k.range(0.2f, 0.5f), 0.1f},
              paint({k.range(0.3f, 1.f), k.range(0.3f, 1.f), k.range(0.3f, 1.f), 1.f}));
    // Covers the wall alone, so the awning can be walked under or jumped through.
    k.solid({0, 1.5f, 0.1f}, {w, 3.f, 0.2f});
}

// A window set in the wall behind it: frame, sill and glass.
void window(Kit& k) {
    // Unlike the pieces that stand on y = 0, a window is centred on its origin, so it must be
    // placed at the middle of the glass. It adds no solid and relies on the wall behind.
    const float w = k.range(1.f, 1.4f), h = k.range(1.3f, 1.7f);
    k.box({0, 0, 0.02f}, {w + 0.16f, h + 0.16f, 0.06f}, paint({0.9f, 0.9f, 0.88f, 1.f}));
    // The && skips the draw when the request is not lit, so an unlit window uses one random number
    // fewer.
    const bool lit = k.request.lit && k.random() > 0.35f;
    k.box({0, 0, -0.015f}, {w, h, 0.02f},
          lit ? glow({1.f, 0.85f, 0.55f, 1.f}, 0.85f) : paint({0.18f, 0.22f, 0.28f, 1.f}));
    k.box({0, -h * 0.5f - 0.1f, -0.06f}, {w + 0.3f, 0.06f, 0.16f}, kConcrete);
    // Each layer stands a little nearer the viewer: frame front at z = -0.01, glass at -0.025,
    // this bar at -0.04. Keep that order or the nearer part is hidden.
    k.box({0, 0, -0.03f}, {0.04f, h, 0.02f}, paint({0.9f, 0.9f, 0.88f, 1.f}));
}

// A box van of `size` (width, height, length), its cab at -z: the thing to vault in a street.
void van(Kit& k) {
    const Vec3 s = k.sized({2.1f, 2.3f, 5.2f});
    const Look body = {"metal", k.pickOf(kCarPaint)};
    // The cab takes 30% of the length up to 1.6: a length of 5.2 gives 1.56, and one of 6 is held
    // to 1.6.
    const float cab = std::min(1.6f, s.z * 0.3f);
    // Shifting by half the cab makes the two bodies meet: at length 5.2 the load box runs from z =
    // -1.04 to 2.6 and the cab from -2.6 to -1.04.
    k.box({0, s.y * 0.5f + 0.15f, cab * 0.5f}, {s.x, s.y - 0.3f, s.z - cab}, body);
    k.box({0, s.y * 0.38f + 0.15f, -s.z * 0.5f + cab * 0.5f}, {s.x - 0.05f, s.y * 0.76f - 0.3f, cab}, body);
    k.box({0, s.y * 0.58f, -s.z * 0.5f - 0.01f}, {s.x - 0.3f, s.y * 0.22f, 0.03f},
          paint({0.12f, 0.16f, 0.2f, 1.f}));
    // A company's name along the side.
    for (float x : {-1.f, 1.f})
        k.box({x * (s.x * 0.5f + 0.01f), s.y * 0.6f, cab * 0.5f}, {0.02f, s.y * 0.22f, (s.z - cab) * 0.7f},
              paint({0.95f, 0.95f, 0.92f, 1.f}));
    for (float x : {-1.f, 1.f})
        for (float z : {-0.33f, 0.3f}) {
            auto& wheel = k.cylinder({0, 0, 0}, 0.38f, 0.26f, kRubber);
            wheel.position = {x * (s.x * 0.5f - 0.12f), 0.38f, z * s.z};
            wheel.rotation = {0, 0, 90};
        }
    // One block of exactly `size`, flat at s.y even over the lower cab, so the height asked for is
    // the height to vault.
    k.solid({0, s.y * 0.5f, 0}, s);
}

// A newsstand of `size` with its shutter, awning and sign.
void kiosk(Kit& k) {
    const Vec3 s = k.sized({4.f, 2.6f, 3.f});
    const std::vector<Color> colours = {
        {0.15f, 0.35f, 0.3f, 1.f}, {0.55f, 0.15f, 0.12f, 1.f}, {0.2f, 0.25f, 0.45f, 1.f}};
    const Color c = k.pickOf(colours);
    k.box({0, s.y * 0.5f, 0}, s, {"metal", c});
    // The shutter marks -z as the front; the awning hangs on the same side.
    k.box({0, s.y * 0.45f, -s.z * 0.5f - 0.02f}, {s.x * 0.8f, s.y * 0.45f, 0.04f},
          {"corrugated", {0.7f, 0.7f, 0.72f, 1.f}, 0, {0.5f, 0.5f}});
    k.box({0, s.y * 0.85f, -s.z * 0.5f - 0.4f}, {s.x, 0.05f, 0.8f}, paint(c * 1.3f), {-12, 0, 0});
    k.box({0, s.y + 0.06f, 0}, {s.x + 0.1f, 0.12f, s.z + 0.1f}, kDarkMetal);
    k.solid({0, s.y * 0.5f, 0}, s);
}

void bench(Kit& k) {
    k.box({0, 0.45f, 0}, {1.8f, 0.05f, 0.45f}, kWood);
    k.box({0, 0.75f, 0.22f}, {1.8f, 0.3f, 0.04f}, kWood, {-10, 0, 0});
    for (float x : {-0.75f, 0.75f})
        k.box({x, 0.23f, 0}, {0.06f, 0.46f, 0.45f}, kDarkMetal);
    // A single block up to 0.9, about the top of the backrest, so the seat is no separate step.
    k.solid({0, 0.45f, 0}, {1.8f, 0.9f, 0.5f});
}

void bin(Kit& k) {
    const Look look = k.random() > 0.5f ? paint({0.15f, 0.35f, 0.2f, 1.f}) : kDarkMetal;
    k.cylinder({0, 0, 0}, 0.28f, 0.9f, look);
    k.cylinder({0, 0.9f, 0}, 0.3f, 0.06f, kDarkMetal);
    k.solid({0, 0.45f, 0}, {0.56f, 0.9f, 0.56f});
}

void hydrant(Kit& k) {
    const Look red = paint({0.8f, 0.12f, 0.08f, 1.f});
    k.cylinder({0, 0, 0}, 0.14f, 0.6f, red);
    // The ball's width, 0.28, is twice the barrel's radius, so its upper half makes a flush dome.
    k.sphere({0, 0.62f, 0}, Vec3(0.28f), red);
    k.rod({-0.22f, 0.4f, 0}, {0.22f, 0.4f, 0}, 0.06f, red);
    k.solid({0, 0.35f, 0}, {0.3f, 0.7f, 0.3f});
}

void busStop(Kit& k) {
    k.box({0, 2.4f, 0}, {3.2f, 0.08f, 1.4f}, kMetal);
    k.box({0, 1.2f, 0.65f}, {3.f, 2.2f, 0.03f}, kGlass);
    for (float x : {-1.5f, 1.5f})
        k.box({x, 1.2f, 0.65f}, {0.08f, 2.4f, 0.08f}, kDarkMetal);
    // Keeps a faint glow of 0.2 by day, unlike the shop's board, which drops to 0.
    k.box({1.45f, 1.3f, 0}, {0.04f, 1.8f, 1.2f}, glow({0.95f, 0.95f, 1.f, 1.f}, k.request.lit ? 0.7f : 0.2f));
    k.box({0, 0.45f, 0.4f}, {2.4f, 0.05f, 0.4f}, kMetal);
    // Only the back pane blocks; the roof, seat and end panel do not.
    k.solid({0, 1.2f, 0.65f}, {3.2f, 2.4f, 0.12f});
}

void tree(Kit& k) {
    const float h = k.range(2.5f, 4.f);
    k.cylinder({0, 0, 0}, 0.14f, h, {"wood", {0.45f, 0.34f, 0.24f, 1.f}});
    const Color leaf{0.25f + k.range(0, 0.12f), 0.45f + k.range(0, 0.15f), 0.18f, 1.f};
    // The crown's underside is at h - 0.5, so it swallows the trunk's top: a trunk of 3 enters the
    // leaves at 2.5.
    k.sphere({0, h + 0.6f, 0}, {2.6f, 2.2f, 2.6f}, paint(leaf));
    k.sphere({0.5f, h + 1.3f, 0.2f}, {1.6f, 1.5f, 1.6f}, paint(leaf * 1.1f));
    k.box({0, 0.02f, 0}, {1.2f, 0.04f, 1.2f}, kDarkMetal);
    k.solid({0, h * 0.5f, 0}, {0.3f, h, 0.3f});
}

void trafficLight(Kit& k) {
    k.cylinder({0, 0, 0}, 0.08f, 3.2f, kDarkMetal);
    k.box({0, 3.4f, 0}, {0.35f, 0.95f, 0.3f}, kDarkMetal);
    // Chosen once while building, and nothing here changes it later. Index 0 is the top, red lamp
    // at y = 3.7, then amber at 3.4 and green at 3.1; unlit ones keep a quarter of their colour.
    const int on = k.pick(3);
    const Color colours[3] = {{1.f, 0.15f, 0.1f, 1.f}, {1.f, 0.7f, 0.1f, 1.f}, {0.2f, 1.f, 0.4f, 1.f}};
    for (int i = 0; i < 3; ++i)
        k.sphere({0, 3.7f - float(i) * 0.3f, -0.16f}, {0.2f, 0.2f, 0.05f},
                 i == on ? glow(colours[i]) : paint(colours[i] * 0.25f));
    k.solid({0, 1.7f, 0}, {0.35f, 3.4f, 0.35f});
}

}  // namespace

// The recipes above are local to this file, so a new one is reachable only through an entry here.
// The list is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<RecipeEntry>& streetRecipes() {
    static const std::vector<RecipeEntry> list = {
        {"lamp", lamp},
        {"sign", sign},
        {"car", car},
        {"shop_front", shopFront},
        {"window", window},
        {"bench", bench},
        {"bin", bin},
        {"hydrant", hydrant},
        {"bus_stop", busStop},
        {"tree", tree},
        {"traffic_light", trafficLight},
        {"van", van},
        {"kiosk", kiosk},
    };
    return list;
}

}  // namespace courses
