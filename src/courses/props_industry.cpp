// Warehouses and building sites: crates, shelving, forklifts, pallets, barrels, containers,
// scaffolding, cranes, girders, concrete mixers, cones, barriers, rebar and site cabins.

#include <cmath>

#include "courses/prop_kit.hpp"

namespace courses {

using eng::Color;
using eng::Vec3;
using namespace looks;

namespace {

// Shared by the shelf's beams, the crane's hook block and the cone, so a change of tone here shows
// in those three.
const Look kOrange = paint({0.95f, 0.48f, 0.08f, 1.f});
// The fields left out keep Look's defaults: no emission and a tiling of 1 by 1.
const Look kYellow = {"metal", {0.95f, 0.75f, 0.10f, 1.f}};

// Draws one cube and adds no collider, so the calling recipe must add a solid that covers its
// crates. `base` is the middle of the underside, while box wants the centre, hence the lift by
// half a side: with s = 1 and base y = 0 the cube spans 0 to 1.
void crateAt(Kit& k, Vec3 base, float s) {
    // Just the red channel varies, between 0.72 and 0.88, which shifts the wood from duller to
    // warmer.
    const Look wood{"wood", {0.80f + k.range(-0.08f, 0.08f), 0.64f, 0.44f, 1.f}};
    k.box(base + Vec3(0, s * 0.5f, 0), Vec3(s), wood, {0, k.range(-6, 6), 0});
}

void crate(Kit& k) {
    const float s = k.range(0.8f, 1.3f);
    crateAt(k, {0, 0, 0}, s);
    // The collider stays square to the prop while the drawn crate may be turned by up to 6
    // degrees; at s = 1 its corners then reach about 5 cm past the collider's faces.
    k.solid({0, s * 0.5f, 0}, Vec3(s));
}

void crateStack(Kit& k) {
    const float s = k.range(0.9f, 1.2f);
    // Centres 0.52 s either side of the middle leave a gap of 0.04 s between the two crates before
    // they are turned, 4 cm at s = 1.
    crateAt(k, {-s * 0.52f, 0, 0}, s);
    crateAt(k, {s * 0.52f, 0, 0}, s);
    // About seven stacks in ten get a third crate. Its base is at y = s, the top of the lower two,
    // and it is a little smaller than they are.
    if (k.random() > 0.3f) crateAt(k, {k.range(-0.2f, 0.2f), s, 0}, s * 0.95f);
    // The lower pair spans 2.04 s, so 2.1 s leaves a little for their turn. The collider is one
    // crate high whether or not a third was drawn.
    k.solid({0, s * 0.5f, 0}, {s * 2.1f, s, s});
}

void pallet(Kit& k) {
    const Look wood{"wood", {0.72f, 0.58f, 0.40f, 1.f}};
    k.box({0, 0.13f, 0}, {1.2f, 0.03f, 1.f}, wood);
    // Three bearers fill y 0.01 to 0.11, just below the deck, which spans 0.115 to 0.145.
    for (float z : {-0.45f, 0.f, 0.45f})
        k.box({0, 0.06f, z}, {1.2f, 0.1f, 0.1f}, wood);
    // The load starts at 0.15, right on the deck, and appears about six times in ten. The collider
    // below is the same height with or without it.
    if (k.random() > 0.4f) k.box({0, 0.45f, 0}, {1.1f, 0.6f, 0.9f}, paint({0.8f, 0.72f, 0.55f, 1.f}));
    k.solid({0, 0.3f, 0}, {1.2f, 0.6f, 1.f});
}

void barrel(Kit& k) {
    const std::vector<Color> colours = {
        {0.15f, 0.3f, 0.6f, 1.f}, {0.7f, 0.12f, 0.1f, 1.f}, {0.2f, 0.45f, 0.25f, 1.f}};
    // One draw from the seed's stream chooses the colour, so a given seed keeps its barrel as long
    // as no draw is added before this one.
    const Look look{"metal", k.pickOf(colours)};
    k.cylinder({0, 0, 0}, 0.3f, 0.9f, look);
    // The hoops are 1 cm wider in radius than the body; at an equal radius their surface would
    // coincide with the barrel's and not show.
    for (float y : {0.3f, 0.6f})
        k.cylinder({0, y, 0}, 0.31f, 0.03f, kDarkMetal);
    k.solid({0, 0.45f, 0}, {0.6f, 0.9f, 0.6f});
}

// Pallet racking: two bays of uprights and beams with goods on three levels.
void shelf(Kit& k) {
    const float w = 5.4f, d = 1.1f, h = 4.2f;
    const Look upright = {"metal", {0.15f, 0.3f, 0.65f, 1.f}};
    for (float x : {-w * 0.5f, 0.f, w * 0.5f})
        for (float z : {-d * 0.5f, d * 0.5f})
            k.box({x, h * 0.5f, z}, {0.08f, h, 0.08f}, upright);
    // Beams are 0.1 thick, so their tops lie at 0.2, 1.55 and 2.9. Those are the heights the goods
    // loop starts from; change both lists together.
    for (float y : {0.15f, 1.5f, 2.85f})
        for (float z : {-d * 0.5f, d * 0.5f})
            k.box({0, y, z}, {w, 0.1f, 0.06f}, kOrange);
    for (float y : {0.2f, 1.55f, 2.9f})
        for (float x : {-w * 0.25f, w * 0.25f}) {
            // Leaves about one place in five empty. A skipped place also skips its later draws, so
            // changing this chance reshuffles the goods that follow for the same seed.
            if (k.random() < 0.2f) continue;
            // The slab spans y + 0.02 to y + 0.12, and the goods start at its top.
            k.box({x, y + 0.07f, 0}, {2.2f, 0.1f, d}, {"wood", {0.7f, 0.56f, 0.38f, 1.f}});
            // The upper limit fits the beam spacing: on the lowest level goods of 1.1 reach 0.2 +
            // 0.12 + 1.1 = 1.42, and the next beam's underside is at 1.45. Taller goods would poke
            // through it.
            const float gh = k.range(0.5f, 1.1f);
            k.box({x + k.range(-0.2f, 0.2f), y + 0.12f + gh * 0.5f, 0}, {k.range(1.4f, 2.f), gh, d * 0.9f},
                  paint({k.range(0.6f, 0.85f), k.range(0.5f, 0.7f), k.range(0.35f, 0.5f), 1.f}));
        }
    // One box closes the whole rack, the gaps between levels and the empty places included.
    k.solid({0, h * 0.5f, 0}, {w, h, d});
}

void forklift(Kit& k) {
    k.box({0, 0.7f, 0.3f}, {1.1f, 0.8f, 2.f}, kYellow);
    k.box({0, 1.35f, 0.9f}, {1.f, 0.5f, 0.8f}, paint({0.2f, 0.2f, 0.2f, 1.f}));
    // The cage over the seat.
    for (float x : {-0.5f, 0.5f})
        for (float z : {0.f, 0.9f})
            k.box({x, 1.6f, z}, {0.06f, 1.4f, 0.06f}, kDarkMetal);
    k.box({0, 2.3f, 0.45f}, {1.06f, 0.06f, 1.f}, kDarkMetal);
    // The mast and forks are on the -z side: each fork runs from z = -0.75 to -1.85, ahead of the
    // body's front at -0.7.
    for (float x : {-0.35f, 0.35f}) {
        k.box({x, 1.4f, -0.75f}, {0.1f, 2.8f, 0.12f}, kDarkMetal);
        k.box({x, 0.06f, -1.3f}, {0.12f, 0.06f, 1.1f}, kDarkMetal);
    }
    for (float x : {-1.f, 1.f})
        for (float z : {-0.4f, 1.f}) {
            // The cylinder is made upright at the origin, then placed by its centre and rolled 90
            // degrees so its axis lies along x. Kit keeps its parts in a vector, which may move
            // its elements as it grows, so finish with this reference before adding another part.
            auto& wheel = k.cylinder({0, 0, 0}, 0.3f, 0.25f, kRubber);
            wheel.position = {x * 0.5f, 0.3f, z};
            wheel.rotation = {0, 0, 90};
        }
    k.solid({0, 1.f, 0.1f}, {1.1f, 2.f, 2.6f});
}

// A shipping container; its doors at -z.
void container(Kit& k) {
    const std::vector<Color> colours = {{0.70f, 0.20f, 0.12f, 1.f},
                                        {0.15f, 0.35f, 0.55f, 1.f},
                                        {0.25f, 0.45f, 0.25f, 1.f},
                                        {0.80f, 0.55f, 0.15f, 1.f}};
    const Look look{"corrugated", k.pickOf(colours), 0, {0.5f, 0.5f}};
    // All the parts below are scaled from this size, so a container resized by the scene keeps its
    // doors and bars on its end face.
    const Vec3 s = k.sized({2.44f, 2.6f, 6.f});
    k.box({0, s.y * 0.5f, 0}, s, look);
    for (float x : {-0.25f, 0.25f})
        k.box({x * s.x, s.y * 0.5f, -s.z * 0.5f - 0.01f}, {0.04f, s.y * 0.92f, 0.02f}, kDarkMetal);
    // The door panel stands 1 cm out from the end face and the bars 2 cm, so the bars show in
    // front of it. For the default length of 6 their fronts are at z = -3.01 and -3.02.
    k.box({0, s.y * 0.5f, -s.z * 0.5f}, {s.x * 0.94f, s.y * 0.92f, 0.02f}, {"metal", look.color * 0.85f});
    k.solid({0, s.y * 0.5f, 0}, s);
}

// Scaffolding `size` (width, height, depth) of tubes and boards, against a wall at +z.
void scaffold(Kit& k) {
    const Vec3 s = k.sized({6.f, 8.f, 1.4f});
    const Look tube = {"metal", {0.75f, 0.76f, 0.78f, 1.f}};
    // Bays and levels are about 2 m each: the default 6 by 8 gives 3 bays and 4 levels, and a
    // width of 2.9 gives one bay of 2.9. The minimum of one keeps the divisions below from
    // dividing by zero.
    const int bays = std::max(1, int(std::round(s.x / 2.f)));
    const int levels = std::max(1, int(std::round(s.y / 2.f)));
    for (int i = 0; i <= bays; ++i)
        for (float z : {-s.z * 0.5f, s.z * 0.5f})
            k.box({-s.x * 0.5f + float(i) * s.x / float(bays), s.y * 0.5f, z}, {0.06f, s.y, 0.06f}, tube);
    // Counting starts at 1, so there is no deck on the ground and the last deck comes level with
    // the tops of the posts.
    for (int l = 1; l <= levels; ++l) {
        const float y = float(l) * s.y / float(levels);
        for (float z : {-s.z * 0.5f, s.z * 0.5f})
            k.box({0, y, z}, {s.x, 0.05f, 0.05f}, tube);
        k.box({0, y - 0.04f, 0}, {s.x, 0.05f, s.z * 0.9f}, {"wood", {0.78f, 0.64f, 0.45f, 1.f}});
        // A handrail 1 m above each deck, on the open -z side alone, as the other side faces the
        // wall.
        k.box({0, y + 1.f, -s.z * 0.5f}, {s.x, 0.05f, 0.05f}, tube);
    }
    // Cross braces on the open face.
    for (int i = 0; i < bays; ++i) {
        const float x0 = -s.x * 0.5f + float(i) * s.x / float(bays);
        // Each brace climbs the full height within its one bay, from the foot of one post to the
        // top of the next, and is set 5 cm out from the posts' centre line.
        k.rod({x0, 0, -s.z * 0.5f - 0.05f}, {x0 + s.x / float(bays), s.y, -s.z * 0.5f - 0.05f}, 0.025f, tube);
    }
    k.solid({0, s.y * 0.5f, 0}, s);
}

// A tower crane seen from far: mast, jib, counter-jib, weights, cab and hook.
void crane(Kit& k) {
    // The heights and lengths below derive from these two draws, so the crane stays joined up at
    // any size. It adds no solid, being scenery for the distance.
    const float h = k.range(32.f, 46.f), jib = k.range(26.f, 38.f);
    const Look steel = {"metal", {0.95f, 0.78f, 0.12f, 1.f}};
    k.box({0, 0.5f, 0}, {4.f, 1.f, 4.f}, kConcrete);
    for (float x : {-0.9f, 0.9f})
        for (float z : {-0.9f, 0.9f})
            k.box({x, h * 0.5f, z}, {0.18f, h, 0.18f}, steel);
    // Bracing every 3 m below the top: a mast of 32 gets ten rings, at 3 to 30. Opposite faces
    // lean opposite ways.
    for (float y = 3.f; y < h; y += 3.f) {
        k.box({0, y, -0.9f}, {1.8f, 0.12f, 0.12f}, steel, {0, 0, 45});
        k.box({0, y, 0.9f}, {1.8f, 0.12f, 0.12f}, steel, {0, 0, -45});
        k.box({-0.9f, y, 0}, {0.12f, 0.12f, 1.8f}, steel, {45, 0, 0});
        k.box({0.9f, y, 0}, {0.12f, 0.12f, 1.8f}, steel, {-45, 0, 0});
    }
    // The jib runs from z = -4 to jib - 4, overlapping the counter-jib (-13 to -3) so no gap shows
    // at the mast.
    k.box({0, h + 0.6f, jib * 0.5f - 4.f}, {1.4f, 1.2f, jib}, steel);
    k.box({0, h + 0.6f, -8.f}, {1.4f, 1.f, 10.f}, steel);
    k.box({0, h - 0.4f, -11.f}, {2.2f, 2.f, 2.f}, kConcrete);
    k.box({0, h + 3.f, 0}, {0.3f, 4.8f, 0.3f}, steel);
    k.box({1.f, h - 0.6f, 1.f}, {1.6f, 1.4f, 1.6f}, paint({0.9f, 0.9f, 0.88f, 1.f}));
    // Takes the same -4 offset as the jib, so the fraction is measured along it: a jib of 30 at
    // 0.5 hangs the hook at z = 11.
    const float hookAt = jib * k.range(0.4f, 0.85f) - 4.f;
    const float hookY = h * k.range(0.35f, 0.7f);
    // The cable's centre is midway between hook and mast top and its length is their difference: h
    // = 40 and hookY = 20 give a centre of 30 and a length of 20.
    k.box({0, (h + hookY) * 0.5f, hookAt}, {0.04f, h - hookY, 0.04f}, kDarkMetal);
    k.box({0, hookY, hookAt}, {0.5f, 0.6f, 0.3f}, kOrange);
}

// Builds an I-section 0.4 high with `c` at the middle of its underside: flanges at 0 to 0.03 and
// 0.37 to 0.40, with the web filling the space between. It adds no collider; the callers do.
void girderAt(Kit& k, Vec3 c, float len, float yaw) {
    const Look steel = {"metal", {0.62f, 0.30f, 0.18f, 1.f}};
    const float s = std::sin(yaw * eng::kDeg2Rad), co = std::cos(yaw * eng::kDeg2Rad);
    // Turns an offset by the same yaw given to the boxes. The three offsets used here lie on the
    // vertical axis and come out unchanged; it matters as soon as a part is set off to the side.
    auto at = [&](Vec3 v) { return c + Vec3(v.x * co + v.z * s, v.y, -v.x * s + v.z * co); };
    k.box(at({0, 0.015f, 0}), {0.3f, 0.03f, len}, steel, {0, yaw, 0});
    k.box(at({0, 0.385f, 0}), {0.3f, 0.03f, len}, steel, {0, yaw, 0});
    k.box(at({0, 0.2f, 0}), {0.03f, 0.34f, len}, steel, {0, yaw, 0});
}

void girder(Kit& k) {
    // Only the length can be set by the scene; the zeros for width and height are discarded.
    const float len = k.sized({0, 0, 6.f}).z;
    girderAt(k, {0, 0, 0}, len, 0);
    k.solid({0, 0.2f, 0}, {0.3f, 0.4f, len});
}

void girderStack(Kit& k) {
    const float len = k.range(5.f, 8.f);
    // Girders 0.3 wide at a spacing of 0.35 leave about 5 cm between them. They lie at 0.1, the
    // top of the wooden bearers below.
    for (int i = 0; i < 3; ++i)
        girderAt(k, {float(i) * 0.35f - 0.35f, 0.1f, k.range(-0.3f, 0.3f)}, len, k.range(-3, 3));
    // The lower row ends at 0.1 + 0.4 = 0.5, where this one rests; its own top at 0.9 gives the
    // collider's height.
    girderAt(k, {0, 0.5f, 0}, len * 0.9f, k.range(-8, 8));
    for (float z : {-len * 0.35f, len * 0.35f})
        k.box({0, 0.05f, z}, {1.4f, 0.1f, 0.15f}, kWood);
    k.solid({0, 0.45f, 0}, {1.3f, 0.9f, len});
}

void mixer(Kit& k) {
    const Look white = {"metal", {0.9f, 0.9f, 0.88f, 1.f}};
    k.box({0, 0.75f, 0}, {2.3f, 0.4f, 7.f}, kDarkMetal);
    k.box({0, 1.7f, -2.9f}, {2.3f, 1.8f, 1.6f}, white);
    // The pane's back touches the cab's front at z = -3.7, leaving its 2 cm thickness visible.
    k.box({0, 2.f, -3.71f}, {2.1f, 0.8f, 0.02f}, paint({0.15f, 0.2f, 0.25f, 1.f}));
    auto& drum = k.cylinder({0, 0, 0}, 1.15f, 3.6f, {"metal", {0.95f, 0.55f, 0.12f, 1.f}});
    drum.position = {0, 2.3f, 0.9f};
    drum.rotation = {-72, 0, 0};
    // The band shares the drum's centre and tilt, and its radius is 2 cm larger so it shows around
    // the middle. Move or tilt both together.
    auto& band = k.cylinder({0, 0, 0}, 1.17f, 0.5f, {"metal", {0.92f, 0.92f, 0.9f, 1.f}});
    band.position = {0, 2.3f, 0.9f};
    band.rotation = {-72, 0, 0};
    for (float z : {-2.9f, 0.9f, 2.4f})
        for (float x : {-1.f, 1.f}) {
            auto& wheel = k.cylinder({0, 0, 0}, 0.5f, 0.35f, kRubber);
            wheel.position = {x * 1.05f, 0.5f, z};
            wheel.rotation = {0, 0, 90};
        }
    k.solid({0, 1.5f, 0}, {2.4f, 3.f, 7.4f});
}

void cone(Kit& k) {
    k.box({0, 0.02f, 0}, {0.4f, 0.04f, 0.4f}, kOrange);
    // Each piece starts where the one below ends: base to 0.04, orange to 0.36, white to 0.52,
    // which is also the collider's height.
    k.cylinder({0, 0.04f, 0}, 0.13f, 0.32f, kOrange);
    k.cylinder({0, 0.36f, 0}, 0.08f, 0.16f, paint({0.95f, 0.95f, 0.95f, 1.f}));
    k.solid({0, 0.26f, 0}, {0.35f, 0.52f, 0.35f});
}

void barrier(Kit& k) {
    k.box({0, 0.8f, 0}, {2.f, 0.25f, 0.08f}, {"stripes", {1.f, 0.3f, 0.3f, 1.f}, 0, {1.2f, 1.2f}});
    for (float x : {-0.85f, 0.85f}) {
        k.box({x, 0.45f, 0}, {0.06f, 0.9f, 0.06f}, kDarkMetal);
        k.box({x, 0.03f, 0}, {0.1f, 0.06f, 0.6f}, kDarkMetal);
    }
    k.solid({0, 0.5f, 0}, {2.f, 1.f, 0.3f});
}

void rebar(Kit& k) {
    const float len = k.range(4.f, 6.f);
    const Look rust = {"metal", {0.48f, 0.28f, 0.18f, 1.f}};
    for (int i = 0; i < 9; ++i) {
        // Lays the nine bars in a 3 by 3 grid 8 cm apart, relying on integer division: i = 5 is
        // column 2, row 1, so x = 0.08 and y = 0.18.
        const float x = float(i % 3) * 0.08f - 0.08f, y = 0.1f + float(i / 3) * 0.08f;
        // Only the far end is shifted, by up to 5 cm, so the bars splay slightly instead of lying
        // parallel.
        k.rod({x, y, -len * 0.5f}, {x + k.range(-0.05f, 0.05f), y, len * 0.5f}, 0.016f, rust);
    }
    for (float z : {-len * 0.3f, len * 0.3f})
        k.box({0, 0.04f, z}, {0.6f, 0.08f, 0.1f}, kWood);
    k.solid({0, 0.15f, 0}, {0.6f, 0.3f, len});
}

void portacabin(Kit& k) {
    const Look wall = {"corrugated", {0.85f, 0.85f, 0.8f, 1.f}, 0, {0.5f, 0.5f}};
    k.box({0, 1.45f, 0}, {2.5f, 2.6f, 6.f}, wall);
    // Narrower and shorter than the cabin and reaching 1 cm into its floor, so the cabin seems to
    // stand on a recessed base.
    k.box({0, 0.08f, 0}, {2.3f, 0.16f, 5.8f}, kDarkMetal);
    for (float z : {-1.8f, 0.3f})
        k.box({-1.26f, 1.7f, z}, {0.02f, 0.8f, 1.2f}, paint({0.2f, 0.25f, 0.3f, 1.f}));
    // Door and windows straddle the wall at x = -1.25 and show 2 cm outside it.
    k.box({-1.26f, 1.15f, 2.2f}, {0.02f, 2.f, 0.9f}, paint({0.25f, 0.4f, 0.55f, 1.f}));
    k.solid({0, 1.45f, 0}, {2.5f, 2.9f, 6.f});
}

}  // namespace

// The table that ties a kind's name to its recipe; a new recipe needs a line here to be listed. It
// is built on the first call and lives until the program ends, so the returned reference stays
// valid. Helpers such as crateAt and girderAt are left out because they take extra arguments and
// do not match Recipe.
const std::vector<RecipeEntry>& industryRecipes() {
    static const std::vector<RecipeEntry> list = {
        {"crate", crate},
        {"crate_stack", crateStack},
        {"pallet", pallet},
        {"barrel", barrel},
        {"shelf", shelf},
        {"forklift", forklift},
        {"container", container},
        {"scaffold", scaffold},
        {"crane", crane},
        {"girder", girder},
        {"girder_stack", girderStack},
        {"mixer", mixer},
        {"cone", cone},
        {"barrier", barrier},
        {"rebar", rebar},
        {"portacabin", portacabin},
    };
    return list;
}

}  // namespace courses
