#include "courses/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace courses {

using eng::Vec2;
using eng::Vec3;

Vec3 Cursor::forward() const {
    const float r = yaw * eng::kDeg2Rad;
    return Vec3(std::sin(r), 0.f, std::cos(r));
}

Vec3 Cursor::right() const {
    const float r = yaw * eng::kDeg2Rad;
    return Vec3(std::cos(r), 0.f, -std::sin(r));
}

Vec3 Cursor::point(float r, float u, float f) const {
    return at + right() * r + Vec3(0.f, u, 0.f) + forward() * f;
}

void Blueprint::grow(Vec3 p) {
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
}

namespace {

// How far a runner takes off before an edge, and how far past the far edge a landing lies.
constexpr float kTakeOff = 0.5f;
constexpr float kLanding = 1.8f;
// Kill zones begin this far below the floor, so a near miss that still catches the ledge lives.
constexpr float kKillBelow = 2.5f;
constexpr float kSlab = 0.4f;       // thickness of a roof or floor slab
constexpr float kWall = 0.5f;       // thickness of walls
constexpr float kStepRise = 0.18f;  // the character steps up 0.35 m at most
constexpr float kStepTread = 0.32f;

// An area of the track (floor or drop): route points must lie over one.
struct Footprint {
    Vec3 centre;  // on the floor
    Vec2 half;
    float yaw;
    bool solid;  // a floor (not a drop)
};

struct Layout {
    const Course& course;
    const Theme& theme;
    Blueprint& bp;
    std::vector<std::string>& errors;
    std::vector<Footprint> track;
    int pieces = 0;
    bool dressing = true;
    std::string firstFinish;
    std::string previousHint;
    struct Check {
        Vec3 at;
        std::string where;
        bool needsFloor;
        // A checkpoint may stand a little back or ahead of where it was put, to keep its
        // respawn point off the brink of a drop; its volume moves with it.
        int volume = -1;
        Vec3 step{0.f};
    };
    std::vector<Check> checks;

    void fail(const Piece& p, const std::string& what) {
        errors.push_back(course.file + ": " + p.where + " (" + p.label() + "): " + what);
    }

    std::string groupFor(const Piece& p) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Piece_%02d_%s", ++pieces, std::string(pieceKindName(p.kind)).c_str());
        std::string g = std::string("Course/") + buf + (p.id.empty() ? "" : "_" + p.id);
        bp.groups.push_back(g);
        return g;
    }

    // A box across the track: `r` metres right of the centre line, `width` wide, from `f0` to
    // `f1` ahead of the cursor, from height y0 to y1 (world heights).
    Block& box(const std::string& group, const std::string& name, const Cursor& c, float r, float width,
               float f0, float f1, float y0, float y1, Role role) {
        Block b;
        b.group = group;
        b.name = name;
        const float f = (f0 + f1) * 0.5f;
        b.centre = c.point(r, 0.f, f);
        b.centre.y = (y0 + y1) * 0.5f;
        b.size = Vec3(width, std::max(y1 - y0, 0.01f), std::max(f1 - f0, 0.01f));
        b.yaw = c.yaw;
        b.role = role;
        b.dress = dressing;
        bp.blocks.push_back(b);
        const Vec3 half(width * 0.5f, 0.f, (f1 - f0) * 0.5f);
        for (float sx : {-1.f, 1.f})
            for (float sz : {-1.f, 1.f}) {
                Vec3 corner = c.point(r + sx * half.x, 0.f, f + sz * half.z);
                bp.grow(Vec3(corner.x, y0, corner.z));
                bp.grow(Vec3(corner.x, y1, corner.z));
            }
        return bp.blocks.back();
    }

    // Leans a wall's top a degree over the track (toward the wall's left for `lean` > 0) and
    // moves it so that its face is where it was at `height`. A runner then meets the wall at
    // chest height first, where the wall-run and wall-jump probes look, not with the lower body.
    void lean(std::size_t index, const Cursor& c, float degrees, float height) {
        Block& b = bp.blocks[index];
        b.lean = degrees;
        b.centre += c.right() * ((height - b.centre.y) * std::sin(degrees * eng::kDeg2Rad));
    }

    void footprint(const Cursor& c, float r, float width, float f0, float f1, float floorY, bool solid) {
        Vec3 centre = c.point(r, 0.f, (f0 + f1) * 0.5f);
        centre.y = floorY;
        track.push_back({centre, Vec2(width * 0.5f, std::abs(f1 - f0) * 0.5f), c.yaw, solid});
    }

    void surface(const Block& b) {
        bp.surfaces.push_back(
            {b.centre + Vec3(0.f, b.size.y * 0.5f, 0.f), Vec2(b.size.x, b.size.z) * 0.5f, b.yaw});
        const float top = b.centre.y + b.size.y * 0.5f;
        bp.lowestFloor = std::min(bp.lowestFloor, top);
        bp.highestFloor = std::max(bp.highestFloor, top);
    }

    // A floor from f0 to f1 with its top at `top`: a slab and, when it stands high above the
    // ground, the building (or indoor block) under it.
    void floor(const std::string& group, const std::string& name, const Cursor& c, float r, float width,
               float f0, float f1, float top, std::optional<float> base = std::nullopt) {
        const Role surfaceRole = theme.outdoor ? Role::Roof : Role::Floor;
        const float bottom = base.value_or(theme.ground);
        if (top <= theme.ground + 0.05f && !base) {
            // The ground itself is the floor here; only the footprint is needed.
            footprint(c, r, width, f0, f1, top, true);
            bp.surfaces.push_back(
                {c.point(r, top - c.at.y, (f0 + f1) * 0.5f), Vec2(width, f1 - f0) * 0.5f, c.yaw});
            bp.lowestFloor = std::min(bp.lowestFloor, top);
            bp.highestFloor = std::max(bp.highestFloor, top);
            return;
        }
        const std::size_t slabIndex = bp.blocks.size();
        Block& slab = box(group, name, c, r, width, f0, f1, top - kSlab, top, surfaceRole);
        slab.track = std::min(c.width, width);
        surface(slab);
        if (top - kSlab > bottom + 0.05f) {
            bp.blocks[slabIndex].solid = false;
            box(group, name + "_Body", c, r, width, f0, f1, bottom, top - kSlab, Role::Building).solid =
                false;
            // One collider for slab and body: a ledge is grabbed only where its face and its top
            // are the same object. It keeps the surface's look (undrawn) for the footsteps.
            Block& solid = box(group, name + "_Solid", c, r, width, f0, f1, bottom, top, surfaceRole);
            solid.visible = false;
            solid.dress = false;
        }
        footprint(c, r, width, f0, f1, top, true);
    }

    void killZone(const Piece& p, const Cursor& c, float f0, float f1, float extraWidth = 8.f) {
        const float top = c.at.y - kKillBelow;
        const float drop = p.number("drop", 0.f);
        const float bottom = drop > 0 ? c.at.y - drop : std::min(theme.ground - 0.5f, top - 4.f);
        Volume v;
        v.kind = VolumeKind::KillZone;
        v.position = c.point(0.f, 0.f, (f0 + f1) * 0.5f);
        v.position.y = (top + bottom) * 0.5f;
        v.size = Vec3(c.width + extraWidth, std::max(top - bottom, 1.f), std::abs(f1 - f0) + 1.f);
        v.yaw = c.yaw;
        v.piece = p.where;
        bp.volumes.push_back(v);
        footprint(c, 0.f, c.width, f0, f1, c.at.y, false);
    }

    void route(bool on, const Piece& p, Move implied, Vec3 at, Vec3 end, float yaw) {
        if (!on) return;
        RoutePoint rp;
        rp.position = at;
        rp.end = end;
        rp.move = p.move.value_or(implied);
        rp.baseMove = p.baseMove;
        rp.yaw = yaw;
        rp.piece = p.where + " (" + p.label() + ")";
        bp.route.push_back(rp);
    }

    // --- the pieces ------------------------------------------------------------------------

    void roof(const Piece& p, Cursor& c, bool on) {
        const Vec3 size = p.vector("size");
        const float top = p.hasNumber("height") ? p.number("height") : c.at.y + p.number("rise");
        const float up = top - c.at.y;
        const std::string g = groupFor(p);
        if (up > 3.2f)
            fail(p,
                 "its top is " + fmt(up) + " m above the floor before it; a climb reaches 3.2 (use wallup)");
        if (up < -8.f) fail(p, "it lies " + fmt(-up) + " m below the floor before it; a fall that far kills");
        if (up > 0.35f) {
            const Move implied = up <= 1.0f ? Move::Jump : Move::Climb;
            Cursor at = c;
            at.at.y = top;
            route(on, p, implied, c.point(0.f, 0.f, up <= 1.0f ? -kTakeOff : -1.2f), at.point(0.f, 0.f, 1.2f),
                  c.yaw);
        } else if (p.move) {
            route(on, p, Move::Run, c.point(0.f, 0.f, 0.f), c.point(0.f, up, 2.f), c.yaw);
        }
        std::optional<float> base;
        if (p.hasNumber("base")) base = p.number("base");
        floor(g, "Roof", c, 0.f, size.x, 0.f, size.y, top, base);
        if (p.hasNumber("walls")) {
            // Walls along both sides: a corridor, an alley.
            for (float s : {-1.f, 1.f})
                box(g, s < 0 ? "WallLeft" : "WallRight", c, s * (size.x * 0.5f - 0.15f), 0.3f, 0.f, size.y,
                    top, top + p.number("walls"), Role::Wall);
        }
        c.at.y = top;
        c.advance(size.y);
    }

    void gap(const Piece& p, Cursor& c, bool on) {
        const float len = p.number("length");
        groupFor(p);
        killZone(p, c, 0.f, len);
        route(on, p, Move::Jump, c.point(0.f, 0.f, -kTakeOff), c.point(0.f, 0.f, len + kLanding), c.yaw);
        c.advance(len);
    }

    void wallRun(const Piece& p, Cursor& c, bool on) {
        const float len = p.number("length");
        const bool left = p.text("side") == "left";
        const float side = left ? -1.f : 1.f;
        const float reach = p.number("reach", c.width * 0.5f + 0.25f);
        const float height = p.number("height", 6.f);
        const std::string g = groupFor(p);
        // The wall starts a little before the drop, so a runner can line up beside it.
        const float bottom = theme.outdoor ? theme.ground : c.at.y - kKillBelow - 1.f;
        box(g, "RunWall", c, side * (reach + kWall * 0.5f), kWall, -2.5f, len + 1.f, bottom, c.at.y + height,
            Role::RunWall);
        lean(bp.blocks.size() - 1, c, side, c.at.y + 1.5f);
        killZone(p, c, 0.f, len);
        const float line = side * std::max(reach - 1.0f, 0.f);
        route(on, p, left ? Move::WallRunLeft : Move::WallRunRight, c.point(line, 0.f, -1.2f),
              c.point(0.f, 0.f, len + kLanding), c.yaw);
        c.advance(len);
    }

    // A block rising in front: its face is the wall (to run up, or the ledge to climb).
    void riser(const Piece& p, Cursor& c, bool on, Move implied, float takeOff) {
        const float height = p.number("height");
        const float len = p.number("length", 2.5f);
        const std::string g = groupFor(p);
        const float top = c.at.y + height;
        floor(g, implied == Move::WallRunUp ? "WallTop" : "LedgeTop", c, 0.f, c.width, 0.f, len, top,
              theme.outdoor ? std::nullopt : std::optional<float>(c.at.y));
        if (implied == Move::WallRunUp) {
            // Its top leans a degree toward the runner, so the run up starts from a chest-high
            // touch; the face stays where it was at chest height.
            Block& solid = bp.blocks.back();
            const float a = -1.f * eng::kDeg2Rad;
            const float dy = c.at.y + 1.5f - solid.centre.y;
            const float faceNow = dy * std::sin(a) - solid.size.z * 0.5f * std::cos(a);
            solid.tilt = -1.f;
            solid.centre += c.forward() * (-solid.size.z * 0.5f - faceNow);
        }
        // The face is what the move works on: give it its own look.
        Block& face = box(g, implied == Move::WallRunUp ? "WallFace" : "LedgeFace", c, 0.f, c.width + 0.02f,
                          -0.02f, 0.06f, c.at.y, top - kSlab, Role::ClimbWall);
        face.solid = false;
        Cursor after = c;
        after.at.y = top;
        route(on, p, implied, c.point(0.f, 0.f, -takeOff), after.point(0.f, 0.f, 1.5f), c.yaw);
        c.at.y = top;
        c.advance(len);
    }

    // Vaulting is climbing onto something no higher than the controller's vault height (2 m
    // above the feet as it grabs): lower than a jump clears is no vault at all.
    void vault(const Piece& p, Cursor& c, bool on) {
        const float height = p.number("height", 1.9f);
        const float len = p.number("length", 0.8f);
        const std::string g = groupFor(p);
        const float before = 2.5f, after = 2.5f;
        floor(g, "Floor", c, 0.f, c.width, 0.f, before + len + after, c.at.y);
        Block& o = box(g, "Obstacle", c, 0.f, c.width, before, before + len, c.at.y, c.at.y + height,
                       Role::Obstacle);
        (void)o;
        route(on, p, Move::Vault, c.point(0.f, 0.f, before - 1.1f), c.point(0.f, 0.f, before + len + 1.5f),
              c.yaw);
        c.advance(before + len + after);
    }

    void pipe(const Piece& p, Cursor& c, bool on) {
        const float len = p.number("length", 2.f);
        const float clearance = p.number("clearance", 1.25f);
        const std::string g = groupFor(p);
        const float before = 4.f, after = 2.f;
        floor(g, "Floor", c, 0.f, c.width, 0.f, before + len + after, c.at.y);
        box(g, "Duct", c, 0.f, c.width + 2 * kWall, before, before + len, c.at.y + clearance,
            c.at.y + clearance + 1.1f, Role::Duct);
        // Walls beside the duct, so the only way on is underneath.
        for (float s : {-1.f, 1.f})
            box(g, s < 0 ? "SideWallLeft" : "SideWallRight", c, s * (c.width * 0.5f + kWall * 0.5f), kWall,
                before - 0.5f, before + len + 0.5f, c.at.y, c.at.y + clearance + 3.f, Role::Wall);
        route(on, p, Move::Slide, c.point(0.f, 0.f, before - 3.2f), c.point(0.f, 0.f, before + len + 1.2f),
              c.yaw);
        c.advance(before + len + after);
    }

    void pit(const Piece& p, Cursor& c, bool on) {
        const float rise = p.hasNumber("rise") ? p.number("rise") : 3.5f;
        const float depth = p.number("depth", 1.5f);
        const float len = p.number("length", 3.5f);
        const float gapWidth = p.number("gapWidth", 2.2f);
        const std::string g = groupFor(p);
        const float bottom = c.at.y - depth;
        // Well above any wall jump's reach, so the alley's walls are no way out themselves.
        const float wallTop = c.at.y + rise + 8.f;
        const float lead = 4.f;  // the alley begins this far before the pit
        // The approach floor inside the alley, then the pit floor, then the exit block.
        floor(g, "AlleyFloor", c, 0.f, gapWidth, 0.f, lead, c.at.y);
        Cursor pitStart = c;
        pitStart.advance(lead);
        floor(g, "PitFloor", pitStart, 0.f, gapWidth, 0.f, len, bottom,
              theme.outdoor ? std::nullopt : std::optional<float>(bottom - kSlab));
        // Both sides: the alley walls, and solid blocks beyond them to the track's edges, so the
        // pit is the only way on.
        const float outer = std::max(c.width * 0.5f, gapWidth * 0.5f + kWall) + kWall;
        for (float s : {-1.f, 1.f}) {
            const float inner = gapWidth * 0.5f;
            const float w = outer - inner;
            box(g, s < 0 ? "AlleyLeft" : "AlleyRight", c, s * (inner + w * 0.5f), w, -0.5f, lead + len + 0.5f,
                theme.outdoor ? theme.ground : bottom - kSlab, wallTop, Role::RunWall);
            lean(bp.blocks.size() - 1, c, s, c.at.y + rise * 0.5f);
        }
        Cursor exit = pitStart;
        exit.advance(len);
        const float top = c.at.y + rise;
        route(on, p, Move::WallJump, c.point(0.f, 0.f, lead - 0.8f), exit.point(0.f, rise, 1.5f), c.yaw);
        footprint(c, 0.f, gapWidth, 0.f, lead + len, c.at.y, true);
        c.at = exit.at;
        c.at.y = top;
        // The exit block's face is part of the next floor: the pit's far wall.
        Block& face =
            box(g, "PitFace", c, 0.f, gapWidth, -0.02f, 0.06f, bottom, top - kSlab, Role::ClimbWall);
        face.solid = false;
        floor(g, "Exit", c, 0.f, std::max(c.width, gapWidth + 2 * kWall), 0.f, 2.f, top,
              theme.outdoor ? std::nullopt : std::optional<float>(bottom));
        c.advance(2.f);
    }

    void stairs(const Piece& p, Cursor& c, bool on) {
        const float rise = p.number("rise");
        const int steps = std::max(1, int(std::ceil(std::abs(rise) / kStepRise)));
        const float len = p.number("length", float(steps) * kStepTread);
        const float tread = len / float(steps);
        const std::string g = groupFor(p);
        for (int i = 0; i < steps; ++i) {
            const float top = c.at.y + rise * float(i + 1) / float(steps);
            const float stepTop = rise > 0 ? top : c.at.y + rise * float(i) / float(steps);
            const std::string name = "Step" + std::to_string(i + 1);
            Block& b = box(g, name, c, 0.f, c.width, tread * float(i), tread * float(i + 1),
                           theme.outdoor ? std::min(theme.ground, stepTop - kSlab) : stepTop - kSlab - 0.3f,
                           stepTop, Role::Step);
            b.dress = false;
            surface(b);
        }
        footprint(c, 0.f, c.width, 0.f, len, c.at.y, true);
        if (p.move) route(on, p, Move::Run, c.point(0.f, 0.f, 0.f), c.point(0.f, rise, len), c.yaw);
        c.at.y += rise;
        c.advance(len);
    }

    void platform(const Piece& p, Cursor& c, bool on) {
        const float len = p.number("length");
        const Vec3 size = p.vector("size", Vec3(3.f, 3.f, 0.f));
        const Vec3 offset = p.vector("offset");
        const std::string g = groupFor(p);
        killZone(p, c, 0.f, len);
        Block& b = box(g, "Platform", c, 0.f, size.x, len * 0.5f - size.y * 0.5f, len * 0.5f + size.y * 0.5f,
                       c.at.y - 0.4f, c.at.y, Role::Platform);
        const Vec3 end = b.centre;
        b.centre = end + c.right() * offset.x + Vec3(0.f, offset.y, 0.f) + c.forward() * offset.z;
        const bool button = p.flag("button", false);
        bp.movers.push_back({int(bp.blocks.size()) - 1, end, p.number("speed", 1.5f), button});
        const float near = len * 0.5f - size.y * 0.5f;
        if (button) {
            Volume v;
            v.kind = VolumeKind::Button;
            v.position = c.point(0.f, 0.f, -3.f);
            v.centre = Vec3(0.f, 0.5f, 0.f);
            v.size = Vec3(1.6f, 1.f, 1.6f);
            v.yaw = c.yaw;
            v.platform = int(bp.movers.size()) - 1;
            v.piece = p.where;
            bp.volumes.push_back(v);
        }
        route(on, p, Move::Wait, c.point(0.f, 0.f, -1.5f), c.point(0.f, 0.f, -kTakeOff), c.yaw);
        if (near > 0.6f) {
            Piece jump = p;
            jump.move.reset();
            jump.baseMove.reset();
            route(on, jump, Move::Jump, c.point(0.f, 0.f, -kTakeOff), c.point(0.f, 0.f, len * 0.5f), c.yaw);
        }
        if (len - (near + size.y) > 0.6f) {
            Piece jump = p;
            jump.move.reset();
            jump.baseMove.reset();
            route(on, jump, Move::Jump, c.point(0.f, 0.f, near + size.y - kTakeOff),
                  c.point(0.f, 0.f, len + kLanding), c.yaw);
        }
        c.advance(len);
    }

    void turn(const Piece& p, Cursor& c, bool on) {
        const float angle = p.number("angle");
        const std::string g = groupFor(p);
        floor(g, "Corner", c, 0.f, c.width, 0.f, c.width, c.at.y);
        c.advance(c.width * 0.5f);
        route(on, p, Move::Run, c.at, c.at, c.yaw);
        c.yaw = std::remainder(c.yaw + angle, 360.f);
        c.advance(c.width * 0.5f);
    }

    Volume& volumeAt(const Piece& p, VolumeKind kind, const Cursor& c, Vec3 centre, Vec3 size) {
        Volume v;
        v.kind = kind;
        v.position = c.at;
        v.centre = centre;
        v.size = size;
        v.yaw = c.yaw;
        v.piece = p.where;
        bp.volumes.push_back(v);
        return bp.volumes.back();
    }

    void checkpoint(const Piece& p, const Cursor& c) {
        volumeAt(p, VolumeKind::Checkpoint, c, Vec3(0.f, 1.5f, 0.f), Vec3(c.width + 1.f, 3.f, 1.f));
        checks.push_back(
            {c.at, p.where + " (" + p.label() + ")", true, int(bp.volumes.size()) - 1, c.forward() * 1.5f});
    }

    void collectible(const Piece& p, const Cursor& c) {
        const Vec3 o = p.vector("offset", Vec3(0.f, 1.2f, 0.f));
        Volume& v = volumeAt(p, VolumeKind::Collectible, c, Vec3(0.f), Vec3(1.f));
        v.position = c.point(o.x, o.y, 0.f);
    }

    // A hint is read at running speed: it shows some metres before the piece it tells about,
    // as far back as the floor it stands on goes (at most kHintLead).
    static constexpr float kHintLead = 8.f;
    void hint(const Piece& p, const Cursor& c) {
        Cursor at = c;
        float nearest = 0;
        for (float back = kHintLead; back > 0.f; back -= 1.f)
            if (onTrack(c.point(0.f, 0.f, -back), true, nearest) &&
                onTrack(c.point(0.f, 0.f, -back * 0.5f), true, nearest)) {
                at.at = c.point(0.f, 0.f, -back);
                break;
            }
        Volume& v = volumeAt(p, VolumeKind::Hint, at, Vec3(0.f, 1.5f, 0.f), Vec3(c.width + 1.f, 3.f, 1.f));
        v.text = p.text("text");
        v.key = p.text("key");
    }

    void finish(const Piece& p, const Cursor& c, bool on) {
        if (!firstFinish.empty()) {
            fail(p, "a second finish (the first is " + firstFinish + ")");
            return;
        }
        firstFinish = p.where;
        volumeAt(p, VolumeKind::Finish, c, Vec3(0.f, 2.f, 0.f), Vec3(c.width + 2.f, 4.f, 2.f));
        bp.finish = c.at;
        route(on, p, Move::Run, c.point(0.f, 0.f, 0.5f), c.point(0.f, 0.f, 1.f), c.yaw);
        checks.push_back({c.at, p.where + " (" + p.label() + ")", true});
    }

    void waypoint(const Piece& p, const Cursor& c, bool on) {
        const Vec3 o = p.vector("offset");
        const Vec3 at = c.point(o.x, o.y, o.z);
        route(on, p, Move::Run, at, at, c.yaw);
        checks.push_back({at, p.where + " (" + p.label() + ")", false});
    }

    void prop(const Piece& p, const Cursor& c) {
        const Vec3 o = p.vector("offset");
        PropPlacement pp;
        pp.kind = p.text("kind");
        pp.position = c.point(o.x, 0.f, o.y);
        pp.yaw = c.yaw + p.number("yaw");
        pp.seed = course.seed * 131 + pieces;
        pp.group = "Props";
        bp.props.push_back(pp);
    }

    // A hidden doorway at the side of the floor just laid, off the running line, teleports
    // whoever steps in to a bonus area of its own high above and off to the side (out of sight
    // of the course): a floor with pick-ups and floating blocks whose far end puts them back on
    // the course beside the doorway.
    void bonus(const Piece& p, const Cursor& c) {
        const float side = p.text("side") == "left" ? -1.f : 1.f;
        const float rise = p.number("rise", 40.f);
        const float len = p.number("length", 24.f);
        const std::string g = groupFor(p);
        Cursor door = c;
        door.at = c.point(side * (c.width * 0.5f - 0.6f), 0.f, -2.5f);
        const bool wasDressing = dressing;
        dressing = false;
        for (float s : {-1.f, 1.f}) {
            Block& post = box(g, s < 0 ? "DoorPostNear" : "DoorPostFar", door, 0.f, 0.15f, s * 0.6f - 0.075f,
                              s * 0.6f + 0.075f, door.at.y, door.at.y + 2.4f, Role::Accent);
            post.solid = false;
        }
        box(g, "DoorLintel", door, 0.f, 0.15f, -0.675f, 0.675f, door.at.y + 2.4f, door.at.y + 2.55f,
            Role::Accent)
            .solid = false;
        Cursor area = c;
        area.width = 8.f;
        area.at = c.point(side * 45.f, rise, -len * 0.5f);
        Volume& in = volumeAt(p, VolumeKind::Teleport, door, Vec3(0.f, 1.2f, 0.f), Vec3(0.5f, 2.4f, 1.1f));
        in.target = area.point(0.f, 0.1f, 2.f);
        floor(g, "BonusFloor", area, 0.f, area.width, 0.f, len, area.at.y, area.at.y - 2.f);
        for (int i = 0; i < 4; ++i) {
            const float f = 5.f + float(i) * (len - 9.f) / 3.f;
            volumeAt(p, VolumeKind::Collectible, area, Vec3(0.f), Vec3(1.f)).position =
                area.point(float(i % 2 ? 2 : -2), 1.2f, f);
            box(g, "BonusBlock", area, float(i % 2 ? -2 : 2), 1.f, f - 0.5f, f + 0.5f, area.at.y + 3.f,
                area.at.y + 4.f, Role::Accent);
        }
        Volume& out =
            volumeAt(p, VolumeKind::BonusExit, area, Vec3(0.f, 1.5f, 0.f), Vec3(area.width, 3.f, 1.f));
        out.position = area.point(0.f, 0.f, len - 1.f);
        out.target = c.point(0.f, 0.1f, -1.f);
        Volume& below =
            volumeAt(p, VolumeKind::KillZone, area, Vec3(0.f), Vec3(area.width + 20.f, 4.f, len + 20.f));
        below.position = area.point(0.f, -12.f, len * 0.5f);
        dressing = wasDressing;
    }

    void lanes(const Piece& p, Cursor& c, bool on) {
        const std::string routeLane = p.text("route", p.lanes.empty() ? "" : p.lanes.front().id);
        bool found = false;
        struct End {
            const Lane* lane;
            Cursor cursor;
            float along;
        };
        std::vector<End> ends;
        for (const Lane& lane : p.lanes) {
            Cursor lc = c;
            lc.at = c.point(lane.offset, 0.f, 0.f);
            lc.width = lane.width > 0 ? lane.width : c.width;
            const bool follow = on && lane.id == routeLane;
            found = found || lane.id == routeLane;
            lay(lane.pieces, lc, follow);
            ends.push_back({&lane, lc, dot(lc.at - c.at, c.forward())});
            if (std::abs(std::remainder(lc.yaw - c.yaw, 360.f)) > 0.01f)
                fail(p, "lane '" + lane.id +
                            "' ends turned away from the track; lanes must end facing as they began");
        }
        if (!found) fail(p, "\"route\" names no lane ('" + routeLane + "')");
        if (ends.empty()) return;
        float along = 0;
        for (const End& e : ends)
            along = std::max(along, e.along);
        const float y = ends.front().cursor.at.y;
        for (const End& e : ends)
            if (std::abs(e.cursor.at.y - y) > 0.01f) {
                std::string heights;
                for (const End& h : ends)
                    heights += (heights.empty() ? "" : ", ") + h.lane->id + " " + fmt(h.cursor.at.y);
                fail(p, "lanes end at different heights (" + heights + ")");
                return;
            }
        // Shorter lanes run on as floor to where the longest ends.
        for (const End& e : ends)
            if (along - e.along > 0.05f) {
                Piece filler;
                filler.kind = PieceKind::Roof;
                filler.where = p.where;
                const std::string g = groupFor(filler);
                floor(g, "Filler_" + e.lane->id, e.cursor, 0.f, e.cursor.width, 0.f, along - e.along, y);
            }
        c.at = c.point(0.f, y - c.at.y, along);
    }

    // "as": a prop stands in for the piece's own blocks (a van for the wall to vault, a kiosk
    // for the ledge); the blocks keep their colliders and are not drawn.
    void standIn(const Piece& p, std::size_t firstBlock, const Cursor& before) {
        const std::string kind = p.text("as");
        if (kind.empty()) return;
        Vec3 lo(1e9f), hi(-1e9f);
        bool any = false;
        for (std::size_t i = firstBlock; i < bp.blocks.size(); ++i) {
            Block& b = bp.blocks[i];
            const bool part = p.kind == PieceKind::Vault ? b.role == Role::Obstacle
                                                         : (b.name.find("Top") != std::string::npos ||
                                                            b.name.find("Face") != std::string::npos);
            if (!part) continue;
            b.visible = false;
            any = true;
            // Its extent in the cursor's own axes.
            const Vec3 d = b.centre - before.at;
            const float x = dot(d, before.right()), z = dot(d, before.forward());
            lo = glm::min(lo, Vec3(x - b.size.x * 0.5f, b.centre.y - b.size.y * 0.5f, z - b.size.z * 0.5f));
            hi = glm::max(hi, Vec3(x + b.size.x * 0.5f, b.centre.y + b.size.y * 0.5f, z + b.size.z * 0.5f));
        }
        if (!any) return;
        // Risers stand on the floor before them, whatever their body reaches down to.
        if (p.kind != PieceKind::Vault) lo.y = before.at.y;
        PropPlacement pp;
        pp.kind = kind;
        pp.position = before.point((lo.x + hi.x) * 0.5f, lo.y - before.at.y, (lo.z + hi.z) * 0.5f);
        pp.yaw = before.yaw;
        pp.seed = course.seed * 131 + pieces;
        pp.size = Vec3(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
        pp.solid = false;
        pp.group = "Props";
        bp.props.push_back(pp);
    }

    void piece(const Piece& p, Cursor& c, bool on) {
        dressing = p.flag("dress", true);
        const std::size_t firstBlock = bp.blocks.size();
        const Cursor before = c;
        place(p, c, on);
        standIn(p, firstBlock, before);
    }

    void place(const Piece& p, Cursor& c, bool on) {
        switch (p.kind) {
            case PieceKind::Roof:
                return roof(p, c, on);
            case PieceKind::Gap:
                return gap(p, c, on);
            case PieceKind::WallRun:
                return wallRun(p, c, on);
            case PieceKind::WallUp:
                return riser(p, c, on, Move::WallRunUp, 3.0f);
            case PieceKind::Ledge:
                return riser(p, c, on, p.number("height") <= 2.0f ? Move::Vault : Move::Climb, 1.1f);
            case PieceKind::Vault:
                return vault(p, c, on);
            case PieceKind::Pipe:
                return pipe(p, c, on);
            case PieceKind::Pit:
                return pit(p, c, on);
            case PieceKind::Stairs:
                return stairs(p, c, on);
            case PieceKind::Platform:
                return platform(p, c, on);
            case PieceKind::Turn:
                return turn(p, c, on);
            case PieceKind::Checkpoint:
                return checkpoint(p, c);
            case PieceKind::Collectible:
                return collectible(p, c);
            case PieceKind::Hint:
                return hint(p, c);
            case PieceKind::Finish:
                return finish(p, c, on);
            case PieceKind::Lanes:
                return lanes(p, c, on);
            case PieceKind::Waypoint:
                return waypoint(p, c, on);
            case PieceKind::Prop:
                return prop(p, c);
            case PieceKind::Bonus:
                return bonus(p, c);
        }
    }

    void lay(const std::vector<Piece>& list, Cursor& c, bool on) {
        for (const Piece& p : list)
            piece(p, c, on);
    }

    static std::string fmt(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", double(v));
        return buf;
    }

    // Whether `at` lies on the track (on a floor, when it needs one).
    bool onTrack(Vec3 at, bool needsFloor, float& nearest) const {
        nearest = 1e9f;
        for (const Footprint& f : track) {
            if (needsFloor && !f.solid) continue;
            const float r = -f.yaw * eng::kDeg2Rad;
            const Vec3 d = at - f.centre;
            // Into the footprint's own axes (its right and forward).
            const float lx = d.x * std::cos(r) + d.z * std::sin(r);
            const float lz = -d.x * std::sin(r) + d.z * std::cos(r);
            const float ox = std::max(std::abs(lx) - f.half.x, 0.f);
            const float oz = std::max(std::abs(lz) - f.half.y, 0.f);
            const float outside = std::sqrt(ox * ox + oz * oz);
            const float above = at.y - f.centre.y;
            const bool heightOk =
                needsFloor ? (above > -0.6f && above < 1.5f) : (above > -4.f && above < 9.f);
            if (!heightOk) continue;
            nearest = std::min(nearest, outside);
            if (outside <= (needsFloor ? 0.01f : 1.0f)) return true;
        }
        return false;
    }

    // Floor all round a capsule standing at `at` (the floor may be made of several pieces).
    bool floorFits(Vec3 at, Vec3 along) const {
        const Vec3 f = eng::normalized(along) * 0.5f;
        const Vec3 r(f.z, 0.f, -f.x);
        float nearest = 0;
        for (Vec3 p : {at, at + f, at - f, at + r, at - r})
            if (!onTrack(p, true, nearest)) return false;
        return true;
    }

    void checkPoints() {
        for (const Check& k : checks) {
            float nearest = 0;
            if (k.volume >= 0) {
                // Where it was put, else a step back, else a step ahead: the capsule must fit.
                bool placed = false;
                for (Vec3 at : {k.at, k.at - k.step, k.at + k.step})
                    if (floorFits(at, k.step)) {
                        bp.volumes[std::size_t(k.volume)].position = at;
                        placed = true;
                        break;
                    }
                if (placed) continue;
            } else if (onTrack(k.at, k.needsFloor, nearest)) {
                continue;
            }
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s at (%.1f, %.1f, %.1f) is off the course",
                          k.needsFloor ? "it stands" : "the route point", double(k.at.x), double(k.at.y),
                          double(k.at.z));
            std::string msg = buf;
            if (nearest < 1e8f) msg += " (the nearest part of the track is " + fmt(nearest) + " m away)";
            errors.push_back(course.file + ": " + k.where + ": " + msg);
        }
    }
};

// Under everything: a kill zone over the street when the course runs well above it, and far
// below that a respawn volume for anything that falls out of the world.
void addCatchAll(Blueprint& bp, const Theme& theme) {
    if (bp.boundsMin.x > bp.boundsMax.x) return;
    const Vec3 centre = (bp.boundsMin + bp.boundsMax) * 0.5f;
    const Vec3 span = bp.boundsMax - bp.boundsMin;
    if (bp.lowestFloor - theme.ground > 3.f) {
        Volume v;
        v.kind = VolumeKind::KillZone;
        v.position = Vec3(centre.x, theme.ground + 0.7f, centre.z);
        v.size = Vec3(span.x + 120.f, 1.2f, span.z + 120.f);
        v.piece = "the street below";
        bp.volumes.push_back(v);
    }
    Volume r;
    r.kind = VolumeKind::Respawn;
    r.position = Vec3(centre.x, std::min(bp.lowestFloor, theme.ground) - 30.f, centre.z);
    r.size = Vec3(span.x + 400.f, 20.f, span.z + 400.f);
    r.piece = "below the world";
    bp.volumes.push_back(r);
}

}  // namespace

LayoutResult layoutCourse(const Course& course, const Theme& theme) {
    LayoutResult out;
    Layout l{course, theme, out.blueprint, out.errors};
    Cursor c;
    c.at = course.start;
    c.yaw = course.startYaw;
    c.width = course.width;
    out.blueprint.start = c.point(0.f, 0.f, 2.f);
    out.blueprint.startYaw = c.yaw;
    l.lay(course.pieces, c, true);
    if (l.firstFinish.empty()) out.errors.push_back(course.file + ": the course has no finish piece");
    l.checkPoints();
    addCatchAll(out.blueprint, theme);
    return out;
}

}  // namespace courses
