/*
 * Adds surface detail, props and surroundings to a blueprint whose course blocks are already laid
 * out. dressCourse walks those blocks first: walkable ones get stains, seams, caps and clutter,
 * tall outdoor buildings a cornice. Then come the ground or hall, the street's rows and the
 * skyline. Ground, hall and street buildings go to bp.blocks, the rest to bp.props. The steps
 * share one random generator seeded from the course, so one draw more or less shifts the random
 * choices after it. Later steps also test against blocks that earlier ones added, so their order
 * matters.
 */
#include "courses/dress.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "courses/prop.hpp"

namespace courses {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {

// A small xorshift generator: its whole state is one 32-bit number, so a run of draws can be
// repeated from the seed alone.
class Rng {
  public:
    // Multiplying by a large odd number moves neighbouring seeds far apart, so courses 1 and 2 do
    // not open with similar draws. The arithmetic is unsigned, so it wraps without trouble.
    explicit Rng(std::uint32_t seed) : m_state(seed * 2654435761u + 0x9e3779b9u) {}
    float next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // Takes the low 24 bits, as many as a float holds exactly, and divides by 2^24: the result
        // runs from 0 up to, but not including, 1.
        return float(m_state & 0xffffffu) / float(0x1000000);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
    // An empty choice gives 0 and uses up no draw. The modulo keeps the result under n should the
    // float product round up to n itself.
    int below(int n) { return n <= 0 ? 0 : int(next() * float(n)) % n; }
    int seed() { return int(next() * 1e6f); }

  private:
    std::uint32_t m_state;
};

// A block's own axes.
struct Frame {
    Vec3 centre;
    Vec3 right, forward;
    float yaw;
    // x and z run along the block's own axes, while y is a world-up offset from the block's
    // centre. Callers therefore pass a world height as height - centre.y.
    Vec3 at(float x, float y, float z) const { return centre + right * x + Vec3(0.f, y, 0.f) + forward * z; }
};

// Turns by yaw alone; a block's lean and tilt do not enter. Yaw 0 gives right = +x and forward =
// +z; yaw 90 gives right = (0, 0, -1) and forward = (1, 0, 0).
Frame frameOf(const Block& b) {
    const float r = b.yaw * eng::kDeg2Rad;
    return {b.centre, Vec3(std::cos(r), 0.f, -std::sin(r)), Vec3(std::sin(r), 0.f, std::cos(r)), b.yaw};
}

// Whether two rectangles on the ground overlap (separating axes), each by its centre, its
// half extents along its own x and z, and its yaw.
bool overlap2d(Vec3 ca, Vec2 ha, float yawA, Vec3 cb, Vec2 hb, float yawB) {
    auto axes = [](float yaw) {
        const float r = yaw * eng::kDeg2Rad;
        return std::pair<Vec2, Vec2>{Vec2(std::cos(r), -std::sin(r)), Vec2(std::sin(r), std::cos(r))};
    };
    const auto [ax, az] = axes(yawA);
    const auto [bx, bz] = axes(yawB);
    const Vec2 d(cb.x - ca.x, cb.z - ca.z);
    for (Vec2 axis : {ax, az, bx, bz}) {
        // Each rectangle's reach along the axis is the sum of its two half extents projected on
        // it. Two unturned squares of half size 1 whose centres lie 3 apart have 3 > 1 + 1, so
        // they are separate; at exactly 2 they touch, which counts as overlap.
        const float ra = ha.x * std::abs(glm::dot(ax, axis)) + ha.y * std::abs(glm::dot(az, axis));
        const float rb = hb.x * std::abs(glm::dot(bx, axis)) + hb.y * std::abs(glm::dot(bz, axis));
        if (std::abs(glm::dot(d, axis)) > ra + rb) return false;
    }
    // No edge direction of either rectangle separates them, which for two convex shapes proves
    // that they overlap.
    return true;
}

bool walkable(const Block& b) {
    return b.role == Role::Roof || b.role == Role::Floor;
}

// Holds references to the blueprint it extends and to the course and theme it reads, so these have
// to outlive it. The generator is a member so that the steps draw from one sequence.
struct Dresser {
    Blueprint& bp;
    const Course& course;
    const Theme& theme;
    Rng rng;

    // Whether a prop `radius` across at `at` would stand in the runner's way: near the line
    // the route takes from point to point (lanes can take it off the track's centre).
    bool inTheWay(Vec3 at, float radius) const {
        const Vec2 p(at.x, at.z);
        // Finds the nearest point of the segment on the ground plane, with t clamped to its ends,
        // and takes the route's height there. A prop blocks when it is within 4 m of that height
        // and closer than its radius plus 1.8 m: 2.8 m for a radius of 1. A segment of no length
        // counts as its first point.
        auto nearSegment = [&](Vec3 a3, Vec3 b3) {
            const Vec2 a(a3.x, a3.z), b(b3.x, b3.z);
            const Vec2 ab = b - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
            const bool level = std::abs(at.y - (a3.y + (b3.y - a3.y) * t)) < 4.f;
            return level && glm::length(p - (a + ab * t)) < radius + 1.8f;
        };
        // The route is a chain: from the last end to the next point's position, then across to
        // that point's own end. Both stretches are tested, starting from the course's start.
        Vec3 last = bp.start;
        for (const RoutePoint& r : bp.route) {
            if (nearSegment(last, r.position) || nearSegment(r.position, r.end)) return true;
            last = r.end;
        }
        return false;
    }

    // Appends a prop and returns a reference into bp.props for the caller to finish. The next call
    // may reallocate the vector, so a caller has to be done with one reference before it asks for
    // another. Each call also takes one draw for the prop's seed.
    PropPlacement& prop(const std::string& kind, Vec3 at, float yaw, const std::string& group) {
        PropPlacement p;
        p.kind = kind;
        p.position = at;
        p.yaw = yaw;
        p.seed = rng.seed();
        p.group = group;
        p.lit = theme.litWindows;
        bp.props.push_back(p);
        return bp.props.back();
    }

    // A thin slab lying on a surface, in the surface's own look but darker, so it shares the
    // surface's batch and costs no extra draw.
    void patch(const Block& b, const Frame& f, float top, const Material& m) {
        const float w = b.size.x, l = b.size.z;
        const float pw = std::min(rng.range(0.8f, 3.2f), w - 0.4f),
                    pl = std::min(rng.range(0.8f, 2.6f), l - 0.4f);
        // On a surface narrower than 0.9 m the 0.4 m of slack leaves less than half a metre, too
        // little for a patch. The size draws have been used up by then.
        if (pw < 0.5f || pl < 0.5f) return;
        // The centre stays far enough from the edges for an unturned patch to fit: on a 10 m
        // width, a 3 m patch may move 3.5 m either way.
        const float x = rng.range(-(w - pw) * 0.5f, (w - pw) * 0.5f);
        const float z = rng.range(-(l - pl) * 0.5f, (l - pl) * 0.5f);
        PropPlacement& p =
            prop("patch", f.at(x, top - b.centre.y, z), f.yaw + rng.range(-25.f, 25.f), "Dressing");
        p.size = Vec3(pw, 0.02f, pl);
        p.texture = m.texture;
        const float shade = rng.range(0.84f, 0.93f);
        p.color = Color(m.color.r * shade, m.color.g * shade, m.color.b * shade, 1.f);
        p.tiling = m.tiling;
        p.solid = false;
    }

    // pick is the block's index in bp.blocks. The emitter chooses the block's material by the same
    // index, so the patches must use it too or they would take another variant's look.
    void surface(const Block& b, unsigned pick) {
        const Frame f = frameOf(b);
        const float top = b.centre.y + b.size.y * 0.5f;
        const float w = b.size.x, l = b.size.z;
        const Material& m = theme.material(b.role, pick);
        // One stain for each full 40 square metres, six at most: a 10 by 20 m roof gets five, one
        // under 40 square metres none.
        const int patches = std::clamp(int(w * l / 40.f), 0, 6);
        for (int i = 0; i < patches; ++i)
            patch(b, f, top, m);
        const Material& trim = theme.material(Role::Trim);
        // rfind from position 0 tests whether the name starts with "Corner". Such blocks go
        // without the edge caps below.
        const bool corner = b.name.rfind("Corner", 0) == 0;
        if (theme.outdoor && l > 8.f) {
            // Seams across the roof, where its sheets or slabs meet.
            const float step = rng.range(5.f, 7.f);
            // Starts one step in from the near end and stops 1 m short of the far one. With a
            // length of 20 and a step of 6, the seams lie at -4, 2 and 8.
            for (float z = -l * 0.5f + step; z < l * 0.5f - 1.f; z += step) {
                PropPlacement& p = prop("patch", f.at(0.f, top - b.centre.y, z), f.yaw, "Dressing");
                // Wide enough to stay more than a pixel across far off: thinner lines flicker.
                p.size = Vec3(w - 0.1f, 0.03f, 0.3f);
                p.texture = trim.texture;
                p.color = trim.color * Color(0.8f, 0.8f, 0.8f, 1.f);
                p.tiling = trim.tiling;
                p.solid = false;
            }
        }
        // Caps suit thin slabs more than 2 m above the ground; thicker blocks and those near
        // street level get none.
        if (theme.outdoor && !corner && l > 2.f && b.size.y <= 0.41f && top - theme.ground > 2.f) {
            // A low cap along both long edges: the roof's end reads from a distance.
            for (float s : {-1.f, 1.f}) {
                PropPlacement& p =
                    prop("strip", f.at(s * (w * 0.5f - 0.15f), top - b.centre.y, 0.f), f.yaw, "Dressing");
                // The strip is 0.3 m wide and its centre lies 0.15 m inside the edge, so its outer
                // side is flush with the block's.
                p.size = Vec3(0.3f, 0.15f, l);
                p.texture = trim.texture;
                p.color = trim.color;
                p.tiling = trim.tiling;
            }
        }
        if (!theme.outdoor && theme.material(Role::Trim).texture == "stripes" && l > 3.f && b.track > 0) {
            // Painted lines along the lane's edges (warehouse floors).
            for (float s : {-1.f, 1.f}) {
                // Each line lies 0.1 m outside the lane's half width: for a track of 3 m, at 1.6 m
                // either side of the centre.
                PropPlacement& p = prop("patch", f.at(s * (b.track * 0.5f + 0.1f), top - b.centre.y, 0.f),
                                        f.yaw, "Dressing");
                p.size = Vec3(0.12f, 0.015f, l - 0.4f);
                p.texture = "stripes";
                p.color = Color(1.f);
                p.tiling = Vec2(2.f, 2.f);
                p.solid = false;
            }
        }
        clutter(b, f, top);
    }

    // Props in the zones beside the lane, away from the runner's line.
    void clutter(const Block& b, const Frame& f, float top) {
        const float half = b.size.x * 0.5f, lane = (b.track > 0 ? b.track : course.width) * 0.5f;
        // What is left beside the lane after 1.2 m of clearance. A block 12 m wide with a 4 m
        // track has 6 - 2 - 1.2 = 2.8 m on each side, enough for edge props; from 3.2 m up the
        // larger roof props take over, when the theme has some.
        const float zone = half - lane - 1.2f;
        if (zone < 1.2f || b.size.z < 3.f) return;
        for (float s : {-1.f, 1.f}) {
            for (float z = -b.size.z * 0.5f + 1.5f; z < b.size.z * 0.5f - 1.5f; z += rng.range(3.5f, 7.f)) {
                if (rng.next() < 0.25f) continue;
                const bool big = zone > 3.2f && !theme.roofProps.empty();
                const auto& list = big ? theme.roofProps : theme.edgeProps;
                if (list.empty()) continue;
                const std::string& kind = list[std::size_t(rng.below(int(list.size())))];
                // The middle of the zone, give or take a fifth of its width, so the prop's centre
                // keeps away from both the lane and the block's edge.
                const float x = s * (lane + 1.2f + zone * 0.5f) + rng.range(-0.2f, 0.2f) * zone;
                const float turn = float(rng.below(4)) * 90.f;
                if (inTheWay(f.at(x, top - b.centre.y, z), big ? 2.f : 1.f)) continue;
                // Desks and chairs turn by a quarter according to their side, which points their
                // own z axis at the lane; other kinds take a random quarter turn.
                prop(kind, f.at(x, top - b.centre.y, z),
                     f.yaw + (kind == "desk" || kind == "chair" ? (s < 0 ? 90.f : -90.f) : turn), "Props");
            }
        }
    }

    // The band under a roof's slab, all round the building.
    void cornice(const Block& b) {
        const Frame f = frameOf(b);
        const float top = b.centre.y + b.size.y * 0.5f;
        // The band is 0.3 m wider and longer than the block, so it stands out 0.15 m on each side.
        PropPlacement& p = prop("patch", f.at(0.f, top - 0.5f - b.centre.y, 0.f), f.yaw, "Dressing");
        p.size = Vec3(b.size.x + 0.3f, 0.35f, b.size.z + 0.3f);
        const Material& trim = theme.material(Role::Trim);
        p.texture = trim.texture;
        p.color = trim.color;
        p.tiling = trim.tiling;
        p.solid = false;
    }

    // Its blocks go in the group "Surroundings", which clearOfCourse skips. Otherwise the ground,
    // lying under the whole course, would refuse each building placed after it.
    void ground() {
        const Vec3 lo = bp.boundsMin, hi = bp.boundsMax;
        const Vec3 centre = (lo + hi) * 0.5f;
        Block g;
        g.group = "Surroundings";
        g.role = Role::Ground;
        g.dress = false;
        if (theme.outdoor) {
            g.name = "Ground";
            g.centre = Vec3(centre.x, theme.ground - 0.5f, centre.z);
            // The slab reaches 600 m past the course's bounds on every side, as far as CourseSky's
            // default far clip plane. Its top lies at theme.ground, since it is 1 m thick and
            // centred half a metre lower.
            g.size = Vec3(hi.x - lo.x + 1200.f, 1.f, hi.z - lo.z + 1200.f);
            g.castShadows = false;
            bp.blocks.push_back(g);
            return;
        }
        // Indoors: the hall's floor, its walls and its ceiling around the whole course.
        const float margin = 6.f;
        // The hall's two opposite corners, 6 m outside the course. Just their x and z are used
        // below; heights come from theme.ground and the ceiling.
        const Vec3 a(lo.x - margin, theme.ground, lo.z - margin), z(hi.x + margin, 0.f, hi.z + margin);
        const float ceiling = std::max(bp.highestFloor, theme.ground) + theme.ceiling;
        const Vec3 mid = (a + z) * 0.5f;
        const Vec3 span = z - a;
        g.name = "HallFloor";
        g.centre = Vec3(mid.x, theme.ground - 0.25f, mid.z);
        g.size = Vec3(span.x, 0.5f, span.z);
        bp.blocks.push_back(g);
        Block c = g;
        c.name = "Ceiling";
        c.role = Role::Ceiling;
        c.centre = Vec3(mid.x, ceiling + 0.25f, mid.z);
        // The sun shines in through it: a room lit only by its ambient light looks dead.
        c.castShadows = false;
        bp.blocks.push_back(c);
        const float h = ceiling - theme.ground;
        const Role wallRole = theme.skyline ? Role::Glass : Role::Wall;
        struct Side {
            Vec3 centre, size;
        };
        // The walls stand outside the floor's edge. The two that run along x are 1 m longer, half
        // a metre at each end, so they cover the ends of the other two and close the corners.
        const Side sides[] = {
            {Vec3(mid.x, theme.ground + h * 0.5f, a.z - 0.25f), Vec3(span.x + 1.f, h, 0.5f)},
            {Vec3(mid.x, theme.ground + h * 0.5f, z.z + 0.25f), Vec3(span.x + 1.f, h, 0.5f)},
            {Vec3(a.x - 0.25f, theme.ground + h * 0.5f, mid.z), Vec3(0.5f, h, span.z)},
            {Vec3(z.x + 0.25f, theme.ground + h * 0.5f, mid.z), Vec3(0.5f, h, span.z)}};
        int n = 0;
        for (const Side& s : sides) {
            Block w = g;
            w.name = "HallWall" + std::to_string(++n);
            w.role = wallRole;
            w.centre = s.centre;
            w.size = s.size;
            w.castShadows = wallRole != Role::Glass;
            bp.blocks.push_back(w);
        }
        if (theme.skyline) {
            // Mullions every few metres make the glass read as a window wall.
            for (const Side& s : sides) {
                // A wall is half a metre thick, so its longer side tells which way it runs.
                const bool alongX = s.size.x > s.size.z;
                const float len = alongX ? s.size.x : s.size.z;
                for (float t = -len * 0.5f; t <= len * 0.5f; t += 3.f) {
                    PropPlacement& p = prop(
                        "strip", s.centre + (alongX ? Vec3(t, 0, 0) : Vec3(0, 0, t)) - Vec3(0, h * 0.5f, 0),
                        alongX ? 0.f : 90.f, "Dressing");
                    p.size = Vec3(0.12f, h, 0.6f);
                    p.texture = "metal";
                    p.color = Color(0.35f, 0.37f, 0.4f, 1.f);
                    p.solid = false;
                }
            }
        }
        // Lights in rows under the ceiling.
        int lights = 0;
        // A 6 m grid that begins 3 m inside the walls. Once 120 lights are placed the inner loop
        // ends at once for the remaining rows, which bounds the number of props in a large hall.
        for (float x = a.x + 3.f; x < z.x - 2.f; x += 6.f)
            for (float zz = a.z + 3.f; zz < z.z - 2.f && lights < 120; zz += 6.f, ++lights) {
                PropPlacement& p = prop("ceiling_light", Vec3(x, ceiling - 0.03f, zz), 0.f, "Dressing");
                p.solid = false;
            }
    }

    // Does a building at `c` with half-size `half` (turned by `yaw`) keep `margin` clear of the
    // course and of the buildings already placed?
    bool clearOfCourse(Vec3 c, Vec2 half, float margin, float yaw = 0) const {
        // The margin widens the new building's rectangle along its own axes. The test covers
        // blocks alone: buildings from streetRows count, while the skyline's, being props, do not.
        for (const Block& b : bp.blocks) {
            if (b.group == "Surroundings") continue;  // the ground, the hall
            if (overlap2d(c, half + Vec2(margin), yaw, b.centre, Vec2(b.size.x, b.size.z) * 0.5f, b.yaw))
                return false;
        }
        return true;
    }

    // A street's two rows of buildings, shop fronts facing the pavement, lamps and bins at the
    // kerb: along every stretch of the course that runs at street level.
    void streetRows() {
        // The count is taken before the loop, so the buildings it appends are not themselves
        // walked as street.
        const std::size_t n = bp.blocks.size();
        for (std::size_t i = 0; i < n; ++i) {
            // A copy, not a reference: the push_back below may move bp.blocks while b is still in
            // use.
            const Block b = bp.blocks[i];
            if (!walkable(b) || b.group.rfind("Course/", 0) != 0) continue;
            const float top = b.centre.y + b.size.y * 0.5f;
            if (top - theme.ground > 1.5f || b.size.z < 6.f) continue;
            const Frame f = frameOf(b);
            for (float s : {-1.f, 1.f}) {
                float z = -b.size.z * 0.5f;
                while (z < b.size.z * 0.5f - 2.f) {
                    // The last building takes what is left of the block. On 20 m, a first width of
                    // 12 leaves 8, so the second is 8 wide. The loop's condition keeps the rest
                    // above 2 m, so the shop front's w - 1 stays positive.
                    const float w = std::min(rng.range(8.f, 14.f), b.size.z * 0.5f - z);
                    const float depth = rng.range(10.f, 16.f), h = rng.range(9.f, 22.f);
                    // Puts the building's near face half a metre outside the block's edge,
                    // whatever its depth.
                    const float x = s * (b.size.x * 0.5f + 0.5f + depth * 0.5f);
                    Block building;
                    building.group = "Street";
                    building.name = "Building";
                    building.role = Role::Building;
                    building.dress = false;
                    building.centre = f.at(x, theme.ground + h * 0.5f - b.centre.y, z + w * 0.5f);
                    building.size = Vec3(depth, h, w - 0.2f);
                    building.yaw = f.yaw;
                    if (!clearOfCourse(building.centre, Vec2(depth, w - 0.2f) * 0.5f, 0.2f, f.yaw)) {
                        // A refused place is left empty, but z still moves on; without this the
                        // loop might try the same spot without end.
                        z += w;
                        continue;
                    }
                    bp.blocks.push_back(building);
                    // The shop's front faces the pavement: its back against the building.
                    PropPlacement& shop =
                        prop("shop_front",
                             f.at(s * (b.size.x * 0.5f + 0.3f), theme.ground - b.centre.y, z + w * 0.5f),
                             f.yaw + (s < 0 ? 90.f : -90.f), "Props");
                    shop.size = Vec3(w - 1.f, 0.f, 0.f);
                    const Vec3 at =
                        f.at(s * (b.size.x * 0.5f - 0.6f), top - b.centre.y, z + rng.range(0.5f, w - 0.5f));
                    if (rng.next() < 0.6f && !inTheWay(at, 0.6f)) {
                        const std::string& kind =
                            theme.edgeProps[std::size_t(rng.below(int(theme.edgeProps.size())))];
                        prop(kind, at, f.yaw + (s < 0 ? 90.f : -90.f), "Props");
                    }
                    z += w;
                }
            }
        }
    }

    // Needs the street's buildings in bp.blocks already, so that clearOfCourse keeps the skyline
    // out of them.
    void skyline() {
        if (!theme.skyline) return;
        const Vec3 lo = bp.boundsMin, hi = bp.boundsMax;
        const float reach = theme.skylineReach, cell = 32.f;
        const float margin = theme.name == "street" ? 5.f : (theme.outdoor ? 12.f : 16.f);
        int placed = 0;
        for (float x = lo.x - reach; x <= hi.x + reach; x += cell)
            for (float z = lo.z - reach; z <= hi.z + reach; z += cell) {
                const Vec3 c(x + rng.range(-5.f, 5.f), theme.ground, z + rng.range(-5.f, 5.f));
                // The distance outside the course's bounds on each axis, 0 within them. With
                // bounds from 0 to 100, a centre at -30 gives 30. Together they round the grid's
                // corners off at the reach.
                const float dx = std::max({lo.x - c.x, 0.f, c.x - hi.x}),
                            dz = std::max({lo.z - c.z, 0.f, c.z - hi.z});
                if (std::sqrt(dx * dx + dz * dz) > reach) continue;
                const Vec2 half(rng.range(7.f, 13.f), rng.range(7.f, 13.f));
                if (!clearOfCourse(c, half, margin)) continue;
                float h = theme.skylineHeight * rng.range(0.45f, 1.5f);
                if (theme.name == "towers") h *= rng.range(0.8f, 2.2f);
                // Buildings near the course stay low enough not to wall it in from the sun.
                const float near = std::sqrt(dx * dx + dz * dz);
                // With the highest floor 20 m above the ground, the cap falls between 14 and 30 m.
                // It does not go below 8 m, so a course near the ground still has buildings around
                // it.
                if (near < 40.f && theme.outdoor)
                    h = std::min(h, std::max(bp.highestFloor - theme.ground + rng.range(-6.f, 10.f), 8.f));
                const Material& m = theme.material(Role::Building, unsigned(rng.below(8)));
                PropPlacement& p = prop(theme.skylineKind, c, 0.f, "Skyline");
                p.size = Vec3(half.x * 2.f, h, half.y * 2.f);
                p.texture = m.texture;
                p.color = m.color *
                          Color(rng.range(0.85f, 1.1f), rng.range(0.85f, 1.1f), rng.range(0.85f, 1.1f), 1.f);
                // The tint multiplies the material's colour, alpha included, so alpha is set back
                // to opaque afterwards.
                p.color.a = 1.f;
                p.tiling = m.tiling;
                p.solid = false;
                ++placed;
                // Street life between the blocks, when the street is where the course is.
                if (theme.outdoor && near < 60.f && !theme.streetProps.empty() && rng.next() < 0.6f) {
                    const std::string& kind =
                        theme.streetProps[std::size_t(rng.below(int(theme.streetProps.size())))];
                    PropPlacement& s =
                        prop(kind, c + Vec3(half.x + 4.f, 0.f, rng.range(-half.y, half.y)), 0.f, "Skyline");
                    s.solid = false;
                }
            }
        (void)placed;
    }
};

}  // namespace

// Expects the route, bounds and highest floor to be filled in already, since the steps below read
// them.
void dressCourse(Blueprint& bp, const Course& course, const Theme& theme) {
    Dresser d{bp, course, theme, Rng(std::uint32_t(course.seed))};
    // Taken before ground and streetRows append blocks, so the loop covers the course's own.
    const std::size_t courseBlocks = bp.blocks.size();
    for (std::size_t i = 0; i < courseBlocks; ++i) {
        // This reference holds because surface and cornice append to bp.props alone; a step that
        // appended to bp.blocks here would leave it dangling.
        const Block& b = bp.blocks[i];
        if (!b.dress) continue;
        if (walkable(b)) d.surface(b, unsigned(i));
        if (b.role == Role::Building && theme.outdoor && b.size.y > 4.f) d.cornice(b);
    }
    d.ground();
    if (theme.name == "street") d.streetRows();
    d.skyline();
}

}  // namespace courses
