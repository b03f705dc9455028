/*
 * Builds a test city of scaled boxes under one root object. A seeded generator picks sizes, walls
 * and rooftop clutter, so the order of its draws shapes the result. One helper makes the boxes and
 * adds to a shared count: fixed street pieces come first, then buildings from the near street
 * outwards, then loose crates until the requested number is reached. The round shapes, sun and
 * camera come last, when asked for, and stay outside the count.
 */
#include "support/block_level.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/components.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"

namespace test {

using namespace eng;

namespace {

// Xorshift generator. The state must not be zero, since shifts and xors would keep it zero and
// each draw would return 0.
struct Rng {
    std::uint32_t s;
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 24 bits over 2^24 give a value from 0 up to but not including 1. A float holds
        // 24 bits exactly, so nothing rounds up to 1.
        return float(s & 0xffffff) / float(0x1000000);
    }
    float range(float a, float b) { return a + (b - a) * next(); }
};

struct Style {
    const char* texture;
    Color color;
    float tiling;
};

// Building walls: light enough that the sun and the shadows read clearly.
const Style kWalls[] = {
    {"concrete", {0.92f, 0.90f, 0.86f, 1}, 0.5f}, {"brick", {1.f, 1.f, 1.f, 1}, 0.5f},
    {"concrete", {0.78f, 0.84f, 0.92f, 1}, 0.5f}, {"tiles", {0.95f, 0.88f, 0.78f, 1}, 0.5f},
    {"brick", {0.85f, 0.80f, 0.78f, 1}, 0.5f},    {"metal", {0.80f, 0.85f, 0.90f, 1}, 0.35f},
    {"glass", {0.70f, 0.85f, 0.95f, 1}, 0.35f},
};

}  // namespace

void buildBlockLevel(Scene& scene, const BlockLevelOptions& o) {
    Scene::Batch batch(scene);
    // The multiplier spreads neighbouring seeds apart, and the added 1 makes seed 0 start from
    // state 1.
    Rng rng{o.seed * 2654435761u + 1u};
    GameObject& root = scene.createObject("BlockLevel");
    int made = 0;
    auto box = [&](std::string name, Vec3 centre, Vec3 size, const char* texture, Color color, float tiling,
                   Vec3 euler = {}) -> GameObject& {
        GameObject& g = scene.createObject(std::move(name), &root.transform());
        // The position is the centre, so a box standing on the ground passes half its height as y:
        // Crate A is 1.2 tall and sits at 0.6.
        g.transform().setLocalPosition(centre);
        g.transform().setLocalScale(size);
        if (euler != Vec3(0.f)) g.transform().setLocalEulerAngles(euler);
        auto& r = g.addComponent<MeshRenderer>();
        r.texture = texture;
        r.color = color;
        r.tiling = Vec2(tiling);
        // The loops below stop on this count; the last one has no other end.
        ++made;
        return g;
    };

    // The ground only takes shadows: under a sun from above it has nothing to throw them on,
    // and leaving it out of the shadow map saves drawing the whole map's area.
    auto ground = [](GameObject& g) { g.getComponent<MeshRenderer>()->castShadows = false; };
    ground(box("Floor", {0, -0.5f, 60}, {400, 1, 400}, "asphalt", {0.95f, 0.95f, 0.95f, 1}, 0.25f));

    // The street the camera looks down runs along +z between x = -5 and 5, with pavements.
    ground(box("Pavement L", {-6.5f, 0.1f, 60}, {3, 0.2f, 400}, "tiles", {0.9f, 0.9f, 0.88f, 1}, 0.5f));
    ground(box("Pavement R", {6.5f, 0.1f, 60}, {3, 0.2f, 400}, "tiles", {0.9f, 0.9f, 0.88f, 1}, 0.5f));
    for (int i = 0; i < 40 && made < o.boxes; ++i)
        ground(box("Line " + std::to_string(i), {0, 0.005f, -10.f + float(i) * 6.f}, {0.25f, 0.01f, 3},
                   "white", {0.95f, 0.95f, 0.9f, 1}, 1.f));

    // Near the camera: things to climb, so the picture shows parkour and not only a street.
    box("Crate A", {-2.5f, 0.6f, 4}, {1.2f, 1.2f, 1.2f}, "wood", {1, 1, 1, 1}, 1.f, {0, 15, 0});
    box("Crate B", {-2.2f, 1.8f, 4.3f}, {1.2f, 1.2f, 1.2f}, "wood", {0.9f, 0.85f, 0.8f, 1}, 1.f, {0, -10, 0});
    box("Barrier", {2.8f, 0.5f, 7}, {2.5f, 1, 0.4f}, "stripes", {1, 1, 1, 1}, 1.f);
    box("Ledge", {3.5f, 1.25f, 14}, {3, 2.5f, 3}, "concrete", {0.85f, 0.8f, 0.75f, 1}, 0.5f);
    box("Container", {-3.2f, 1.3f, 18}, {2.4f, 2.6f, 6}, "metal", {0.35f, 0.55f, 0.75f, 1}, 0.5f);

    // City blocks on a grid, nearest first, until the level has its boxes.
    std::vector<std::pair<int, int>> cells;
    for (int gx = -18; gx <= 18; ++gx)
        for (int gz = -6; gz <= 40; ++gz)
            cells.push_back({gx, gz});
    std::sort(cells.begin(), cells.end(), [](auto a, auto b) {
        // Sideways steps weigh double, so the city grows faster along the street than across it:
        // cells (2,3) and (1,5) both score 4, while (1,3) scores 2.
        auto d = [](std::pair<int, int> c) { return std::abs(c.first) * 2 + std::abs(c.second - 3); };
        return d(a) < d(b);
    });
    const float cell = 7.f;
    for (auto [gx, gz] : cells) {
        if (made >= o.boxes) break;
        if (gx == 0) continue;  // the street
        // The extra 1.5 keeps the street clear: column 1 is centred at 8.5, and the widest
        // building, 6, reaches in to 5.5, short of the edge at 5.
        float cx = float(gx) * cell + (gx > 0 ? 1.5f : -1.5f), cz = float(gz) * cell;
        float w = rng.range(4.f, 6.f), d = rng.range(4.f, 6.5f);
        float far = std::abs(float(gx));
        // Buildings rise away from the street: column 1 adds at most 2.5 to the base height, and
        // from column 9 on the cap of 22 holds the total to 28.
        float h = rng.range(2.5f, 6.f) + rng.next() * std::min(far * 2.5f, 22.f);
        const Style& s = kWalls[std::size_t(rng.next() * std::size(kWalls)) % std::size(kWalls)];
        box("Building " + std::to_string(gx) + "," + std::to_string(gz), {cx, h * 0.5f, cz}, {w, h, d},
            s.texture, s.color, s.tiling);
        // Rooftop clutter: parapets, air units, a water tank on a stand.
        int clutter = 1 + int(rng.next() * 3.f);
        for (int k = 0; k < clutter && made < o.boxes; ++k) {
            float t = rng.next();
            if (t < 0.4f) {
                box("Parapet", {cx, h + 0.3f, cz - d * 0.5f + 0.15f}, {w, 0.6f, 0.3f}, "concrete",
                    {0.7f, 0.7f, 0.7f, 1}, 0.5f);
            } else if (t < 0.8f) {
                float ux = cx + rng.range(-w * 0.3f, w * 0.3f), uz = cz + rng.range(-d * 0.3f, d * 0.3f);
                box("Air unit", {ux, h + 0.5f, uz}, {1.2f, 1.f, 1.2f}, "metal", {0.85f, 0.85f, 0.82f, 1}, 1.f,
                    {0, rng.range(0, 90), 0});
            } else {
                // The plank starts 0.1 inside the roof's far edge and sticks out 2.5 past it.
                box("Plank", {cx, h + 0.1f, cz + d * 0.5f + 1.2f}, {0.8f, 0.2f, 2.6f}, "wood", {1, 1, 1, 1},
                    1.f);
            }
        }
    }
    // Whatever the grid could not hold: crates scattered along the street.
    for (int i = 0; made < o.boxes; ++i)
        box("Crate " + std::to_string(i), {rng.range(-20, 20), 0.4f, rng.range(30, 250)}, Vec3(0.8f), "wood",
            {1, 1, 1, 1}, 1.f, {0, rng.range(0, 90), 0});

    if (o.showcase) {
        // Makes its own objects instead of using box, so these shapes add nothing to the count.
        // The renderer is returned for further settings.
        auto shape = [&](const char* name, const char* mesh, Vec3 pos, Vec3 scale, Color color,
                         const char* tex) {
            GameObject& g = scene.createObject(name, &root.transform());
            g.transform().setLocalPosition(pos);
            g.transform().setLocalScale(scale);
            auto& r = g.addComponent<MeshRenderer>();
            r.mesh = mesh;
            r.color = color;
            r.texture = tex;
            r.worldTiling = false;
            return &r;
        };
        shape("Pillar", "cylinder", {4.5f, 1.5f, 10}, {0.6f, 1.5f, 0.6f}, {0.9f, 0.9f, 0.88f, 1}, "concrete");
        shape("Dummy", "capsule", {-1.2f, 1.f, 9}, {0.8f, 1.f, 0.8f}, {0.95f, 0.45f, 0.2f, 1}, "");
        MeshRenderer* pickup =
            shape("Pickup", "sphere", {0.8f, 1.2f, 6}, Vec3(0.45f), {1.f, 0.8f, 0.2f, 1}, "");
        pickup->emission = 0.6f;
        pickup->castShadows = false;
        auto& burst = pickup->gameObject().addComponent<ParticleBurst>();
        burst.playOnStart = true;
        burst.count = 40;
        burst.lifetime = 1.5f;
        burst.speed = 2.5f;
        burst.gravity = -2.f;
    }
    if (o.light) {
        GameObject& sun = scene.createObject("Sun", &root.transform());
        sun.transform().setLocalEulerAngles({48.f, -35.f, 0.f});
        sun.addComponent<Light>();
    }
    if (o.camera) {
        GameObject& cam = scene.createObject("Main Camera", &root.transform());
        cam.tag = "MainCamera";
        cam.transform().setLocalPosition({0.5f, 1.7f, -6.f});
        cam.transform().setLocalEulerAngles({6.f, 4.f, 0.f});
        cam.addComponent<Camera>();
    }
}

}  // namespace test
