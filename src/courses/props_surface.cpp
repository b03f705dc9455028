// Kinds shaped by the scene: far buildings, and the strips and patches that break large flat
// surfaces up (caps, seams, stains).

#include <cmath>

#include "courses/prop_kit.hpp"

namespace courses {

using eng::Color;
using eng::Vec3;
using namespace looks;

namespace {

Look lookOf(const Kit& k, const char* fallbackTexture) {
    Look l;
    l.texture = k.request.texture.empty() ? fallbackTexture : k.request.texture.c_str();
    l.color = k.request.color;
    l.tiling = k.request.tiling;
    return l;
}

// A building's body in the scene's facade look, its cornice and a darker plinth at street level.
Vec3 buildingBody(Kit& k) {
    const Vec3 s = k.sized({16.f, 30.f, 16.f});
    k.box({0, s.y * 0.5f, 0}, s, lookOf(k, "windows"));
    k.box({0, s.y + 0.2f, 0}, {s.x + 0.5f, 0.4f, s.z + 0.5f}, kConcrete);
    k.box({0, 1.6f, 0}, {s.x + 0.12f, 3.2f, s.z + 0.12f},
          {"concrete", k.request.color * 0.75f, 0, {0.5f, 0.5f}});
    return s;
}

// A building seen only from below its roof (through an office's windows): the body alone.
void towerBlock(Kit& k) {
    buildingBody(k);
}

// A building of `size` standing on its base: the body, a roof with clutter, and (at night)
// some windows lit.
void building(Kit& k) {
    const Vec3 s = buildingBody(k);
    const int clutter = 1 + k.pick(3);
    for (int i = 0; i < clutter; ++i) {
        const float x = k.range(-0.35f, 0.35f) * s.x, z = k.range(-0.35f, 0.35f) * s.z;
        if (k.random() > 0.5f) {
            k.box({x, s.y + 0.4f + 0.5f, z}, {k.range(1.5f, 3.f), 1.f, k.range(1.5f, 3.f)}, kMetal);
        } else {
            k.cylinder({x, s.y + 0.4f, z}, k.range(1.f, 1.8f), k.range(2.f, 3.f),
                       {"wood", {0.6f, 0.5f, 0.4f, 1.f}});
        }
    }
    if (!k.request.lit) return;
    // A few lit windows a building read as a city at night; each is triangles to draw.
    const int lit = int(std::clamp((s.x + s.z) * s.y / 120.f, 4.f, 14.f));
    for (int i = 0; i < lit; ++i) {
        const int face = k.pick(4);
        const float along = (face < 2 ? s.x : s.z);
        const float bay = std::floor(k.range(0, along / 3.f)) * 3.f - along * 0.5f + 1.5f;
        const float y = 3.5f + std::floor(k.range(1, s.y / 3.5f - 1.f)) * 3.5f - 1.6f;
        if (y > s.y - 1.f || std::abs(bay) > along * 0.5f - 1.f) continue;
        const Color c = k.random() > 0.3f ? Color(1.f, 0.82f, 0.5f, 1.f) : Color(0.75f, 0.85f, 1.f, 1.f);
        const Vec3 win(1.8f, 1.6f, 0.05f);
        auto& p = face == 0   ? k.box({bay, y, -s.z * 0.5f - 0.03f}, win, glow(c, 0.9f))
                  : face == 1 ? k.box({bay, y, s.z * 0.5f + 0.03f}, win, glow(c, 0.9f))
                  : face == 2 ? k.box({-s.x * 0.5f - 0.03f, y, bay}, win, glow(c, 0.9f), {0, 90, 0})
                              : k.box({s.x * 0.5f + 0.03f, y, bay}, win, glow(c, 0.9f), {0, 90, 0});
        p.shadows = false;
    }
}

// A thin flat box lying on a surface: a stain, a patch of newer material, a seam strip.
void patch(Kit& k) {
    const Vec3 s = k.sized({2.f, 0.012f, 2.f});
    auto& p = k.box({0, s.y * 0.5f, 0}, s, lookOf(k, "concrete"));
    p.shadows = false;
}

// A solid edge strip: a roof's cap, a kerb, a skirting board.
void strip(Kit& k) {
    const Vec3 s = k.sized({0.3f, 0.3f, 4.f});
    k.box({0, s.y * 0.5f, 0}, s, lookOf(k, "concrete"));
    k.solid({0, s.y * 0.5f, 0}, s);
}

// A low wall along a roof's edge with a cap, `size` (thickness, height, length).
void parapet(Kit& k) {
    const Vec3 s = k.sized({0.3f, 0.9f, 4.f});
    k.box({0, s.y * 0.5f, 0}, s, lookOf(k, "brick"));
    k.box({0, s.y + 0.04f, 0}, {s.x + 0.08f, 0.08f, s.z}, kConcrete);
    k.solid({0, s.y * 0.5f, 0}, s);
}

}  // namespace

const std::vector<RecipeEntry>& surfaceRecipes() {
    static const std::vector<RecipeEntry> list = {
        {"building", building}, {"tower_block", towerBlock}, {"patch", patch},
        {"strip", strip},       {"parapet", parapet},
    };
    return list;
}

}  // namespace courses
