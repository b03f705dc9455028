// Office furniture: desks with screens, chairs, glass walls, lifts, plants and cabinets.

#include <cmath>

#include "courses/prop_kit.hpp"

namespace courses {

using eng::Color;
using eng::Vec3;
using namespace looks;

namespace {

const std::vector<Color> kFabrics = {{0.22f, 0.32f, 0.55f, 1.f},
                                     {0.35f, 0.36f, 0.38f, 1.f},
                                     {0.62f, 0.20f, 0.18f, 1.f},
                                     {0.20f, 0.45f, 0.40f, 1.f}};

// A screen on its stand. Small parts: they throw no shadow (a software rasteriser pays for
// every triangle twice when they do, and at running speed nobody sees a monitor's shadow).
void monitor(Kit& k, Vec3 at, float yaw) {
    const float s = std::sin(yaw * eng::kDeg2Rad), c = std::cos(yaw * eng::kDeg2Rad);
    auto rot = [&](Vec3 v) { return Vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c); };
    k.box(at + rot(Vec3(0, 0.1f, 0.02f)), Vec3(0.2f, 0.2f, 0.1f), kDarkMetal, Vec3(0, yaw, 0)).shadows =
        false;
    k.box(at + rot(Vec3(0, 0.36f, 0)), Vec3(0.58f, 0.36f, 0.03f), paint({0.08f, 0.08f, 0.09f, 1.f}),
          Vec3(0, yaw, 0))
        .shadows = false;
    // The picture, a hair in front of the frame, facing the chair.
    k.box(at + rot(Vec3(0, 0.365f, -0.017f)), Vec3(0.54f, 0.31f, 0.005f),
          glow({0.45f, 0.62f, 0.85f, 1.f}, 0.85f), Vec3(0, yaw, 0));
}

void desk(Kit& k) {
    const float w = k.range(0.2f, 1.f) > 0.5f ? 1.6f : 1.4f;
    k.box({0, 0.735f, 0}, {w, 0.03f, 0.8f}, kWood);
    for (float x : {-1.f, 1.f})
        k.box({x * (w * 0.5f - 0.03f), 0.36f, 0}, {0.04f, 0.72f, 0.74f}, kMetal);
    k.box({0, 0.45f, 0.36f}, {w - 0.1f, 0.45f, 0.02f}, kMetal);
    monitor(k, {k.range(-0.2f, 0.2f), 0.75f, 0.15f}, 0);
    if (k.random() > 0.7f) monitor(k, {0.5f, 0.75f, 0.12f}, -20);
    k.box({0, 0.76f, -0.15f}, {0.44f, 0.02f, 0.14f}, paint({0.15f, 0.15f, 0.16f, 1.f})).shadows = false;
    if (k.random() > 0.5f)
        k.box({w * 0.3f, 0.77f, -0.2f}, {0.3f, 0.04f, 0.22f}, paint({0.95f, 0.95f, 0.93f, 1.f})).shadows =
            false;
    k.solid({0, 0.38f, 0}, {w, 0.76f, 0.8f});
}

// Seat and back on a stem over a crossed base: the base and stem throw no shadow.
void chair(Kit& k) {
    const Look fabric = paint(k.pickOf(kFabrics));
    const float yaw = k.range(-30, 30);
    k.box({0, 0.47f, 0}, {0.5f, 0.08f, 0.48f}, fabric, {0, yaw, 0});
    k.box({0, 0.82f, 0.24f}, {0.46f, 0.55f, 0.07f}, fabric, {-8, yaw, 0});
    k.box({0, 0.25f, 0}, {0.06f, 0.4f, 0.06f}, kDarkMetal).shadows = false;
    for (float a : {45.f, 135.f})
        k.box({0, 0.04f, 0}, {0.06f, 0.04f, 0.62f}, kDarkMetal, {0, yaw + a, 0}).shadows = false;
    k.solid({0, 0.5f, 0}, {0.55f, 1.f, 0.55f});
}

void plant(Kit& k) {
    const float h = k.range(0.8f, 1.5f);
    k.cylinder({0, 0, 0}, 0.25f, 0.45f, paint({0.85f, 0.85f, 0.82f, 1.f}));
    const Color leaf{0.22f + k.range(0, 0.1f), 0.48f + k.range(0, 0.12f), 0.2f, 1.f};
    k.sphere({0, 0.45f + h * 0.45f, 0}, {0.7f, h, 0.7f}, paint(leaf));
    k.sphere({0.12f, 0.5f + h * 0.7f, -0.05f}, {0.45f, h * 0.6f, 0.45f}, paint(leaf * 1.15f));
    k.solid({0, 0.4f, 0}, {0.5f, 0.8f, 0.5f});
}

void cabinet(Kit& k) {
    const float h = k.random() > 0.5f ? 1.3f : 0.72f;
    k.box({0, h * 0.5f, 0}, {0.5f, h, 0.62f}, kMetal);
    for (float y = 0.25f; y < h; y += 0.33f)
        k.box({0, y, -0.315f}, {0.3f, 0.03f, 0.02f}, kDarkMetal);
    k.solid({0, h * 0.5f, 0}, {0.5f, h, 0.62f});
}

void waterCooler(Kit& k) {
    k.box({0, 0.5f, 0}, {0.34f, 1.f, 0.34f}, paint({0.9f, 0.9f, 0.9f, 1.f}));
    k.cylinder({0, 1.f, 0}, 0.14f, 0.42f, kGlass);
    k.box({0, 0.72f, -0.175f}, {0.1f, 0.06f, 0.02f}, glow({0.3f, 0.5f, 1.f, 1.f}, 0.6f));
    k.solid({0, 0.7f, 0}, {0.36f, 1.4f, 0.36f});
}

void sofa(Kit& k) {
    const Look fabric = paint(k.pickOf(kFabrics));
    k.box({0, 0.22f, 0}, {2.f, 0.44f, 0.85f}, fabric);
    k.box({0, 0.6f, 0.35f}, {2.f, 0.5f, 0.16f}, fabric);
    for (float x : {-1.f, 1.f})
        k.box({x * 0.94f, 0.5f, 0}, {0.16f, 0.3f, 0.85f}, fabric);
    k.solid({0, 0.42f, 0}, {2.f, 0.84f, 0.85f});
}

// Four desks facing in pairs across a low divider, their chairs pulled out: an open-plan pod.
void deskCluster(Kit& k) {
    for (float x : {-0.8f, 0.8f})
        for (float z : {-1.f, 1.f}) {
            k.add(desk, {x, 0, z * 0.42f}, z < 0 ? 180.f : 0.f);
            if (k.random() > 0.15f)
                k.add(chair, {x + k.range(-0.2f, 0.2f), 0, z * 1.35f}, z < 0 ? 180.f : 0.f);
        }
    k.box({0, 0.95f, 0}, {3.3f, 0.42f, 0.05f}, paint({0.35f, 0.42f, 0.5f, 1.f}));
}

// A glass partition `size.x` long and `size.y` tall, in a thin metal frame.
void glassWall(Kit& k) {
    const Vec3 s = k.sized({4.f, 2.6f, 0.06f});
    k.box({0, s.y * 0.5f, 0}, {s.x, s.y, 0.03f}, kGlass);
    k.box({0, 0.04f, 0}, {s.x, 0.08f, 0.08f}, kDarkMetal);
    k.box({0, s.y - 0.03f, 0}, {s.x, 0.06f, 0.08f}, kDarkMetal);
    for (float x = -s.x * 0.5f; x <= s.x * 0.5f + 0.01f; x += s.x / std::max(1.f, std::round(s.x / 1.5f)))
        k.box({x, s.y * 0.5f, 0}, {0.05f, s.y, 0.07f}, kDarkMetal);
    // A band at eye height so the glass is seen before it is run into.
    k.box({0, 1.3f, -0.02f}, {s.x, 0.1f, 0.005f}, paint({0.9f, 0.92f, 0.95f, 0.7f}));
    k.solid({0, s.y * 0.5f, 0}, {s.x, s.y, 0.1f});
}

// Lift doors set in the wall they stand against (their back at z = +0.1).
void lift(Kit& k) {
    k.box({0, 1.35f, 0.05f}, {2.2f, 2.7f, 0.1f}, kMetal);
    k.box({0, 1.1f, -0.01f}, {1.4f, 2.2f, 0.02f}, paint({0.15f, 0.15f, 0.17f, 1.f}));
    for (float x : {-0.35f, 0.35f})
        k.box({x, 1.1f, -0.03f}, {0.68f, 2.16f, 0.02f}, {"metal", {0.85f, 0.87f, 0.9f, 1.f}});
    k.box({0, 2.45f, -0.03f}, {0.5f, 0.12f, 0.02f}, glow({1.f, 0.55f, 0.15f, 1.f}));
    k.box({1.f, 1.15f, -0.03f}, {0.08f, 0.16f, 0.02f}, glow({0.9f, 0.9f, 1.f, 1.f}, 0.7f));
    k.solid({0, 1.35f, 0.05f}, {2.2f, 2.7f, 0.1f});
}

void ceilingLight(Kit& k) {
    auto& p = k.box({0, 0, 0}, {1.2f, 0.05f, 0.6f}, glow({0.98f, 0.97f, 0.92f, 1.f}, 0.95f));
    p.shadows = false;
}

void whiteboard(Kit& k) {
    k.box({0, 1.45f, 0}, {1.8f, 1.1f, 0.04f}, paint({0.96f, 0.96f, 0.95f, 1.f}));
    k.box({0, 0.9f, -0.04f}, {1.8f, 0.04f, 0.08f}, kMetal);
    for (int i = 0; i < 4; ++i)
        k.box({k.range(-0.7f, 0.5f), k.range(1.2f, 1.85f), -0.025f}, {k.range(0.2f, 0.6f), 0.02f, 0.005f},
              paint({0.2f, 0.3f, 0.7f, 1.f}));
    for (float x : {-0.85f, 0.85f})
        k.box({x, 0.45f, 0}, {0.04f, 0.9f, 0.04f}, kMetal);
    k.solid({0, 1.f, 0}, {1.8f, 2.f, 0.2f});
}

}  // namespace

const std::vector<RecipeEntry>& officeRecipes() {
    static const std::vector<RecipeEntry> list = {
        {"desk", desk},
        {"chair", chair},
        {"plant", plant},
        {"cabinet", cabinet},
        {"water_cooler", waterCooler},
        {"sofa", sofa},
        {"glass_wall", glassWall},
        {"lift", lift},
        {"ceiling_light", ceilingLight},
        {"whiteboard", whiteboard},
        {"desk_cluster", deskCluster},
    };
    return list;
}

}  // namespace courses
