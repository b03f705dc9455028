#include "platform/physics/character_controller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

using namespace physics_detail;

namespace {

// Sweeps per pass: enough to slide into an inside corner and along its crease.
constexpr int kMaxSlides = 5;
constexpr int kMaxDepenetration = 4;
// Extra sweeps toward the asked target after a slide along a rounded edge, and the least
// gain (metres) that makes another one worth it.
constexpr int kMaxReaims = 3;
constexpr float kMinReaimGain = 1e-3f;
// Normals with less height than this (pointing down) are ceilings.
constexpr float kCeilingY = -0.05f;
constexpr float kTiny = 1e-5f;

Vec3 horizontal(Vec3 v) {
    return {v.x, 0.f, v.z};
}

}  // namespace

// One way of carrying out a move (with or without stepping up); the better one is kept.
struct CharacterController::Attempt {
    Vec3 pos{0.f};  // capsule centre
    std::uint32_t flags = CollisionNone;
    std::vector<ControllerHit> hits;
    Collider* ground = nullptr;
    bool sideBlocked = false;   // the horizontal pass ran into a wall
    bool landedSteep = false;   // the step attempt came down on ground too steep to stand on
    float startBottom = 0.f;    // height of the capsule's lowest point when the move began
    bool stepPossible = false;  // a wall was met with room above step height
    float stepRisen = 0.f;
    Filter filter;
    const btConvexShape* shape = nullptr;
    WorldImpl* world = nullptr;
};

void CharacterController::fields(Fields& f) {
    f("center", center);
    f("height", height);
    f("radius", radius);
    f("slopeLimit", slopeLimit);
    f("stepOffset", stepOffset);
    f("skinWidth", skinWidth);
    f("minMoveDistance", minMoveDistance);
}

Vec3 CharacterController::worldCenter() const {
    return transform().position() + center;
}

Vec3 CharacterController::bottom() const {
    return worldCenter() - axis::up * (0.5f * std::max(height, 2.f * radius));
}

bool CharacterController::walkable(Vec3 normal) const {
    return normal.y >= std::cos(std::clamp(slopeLimit, 0.f, 90.f) * kDeg2Rad) - 1e-4f;
}

void CharacterController::placeBody(Vec3 pos) {
    if (!m_body) return;
    m_body->object.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), toBt(pos)));
    if (m_body->inWorld) m_world->impl().world->updateSingleAabb(&m_body->object);
}

// Sweeps the capsule along `motion`, sliding along what it meets. The horizontal pass treats
// anything too steep to stand on as an upright wall, so it neither climbs steep slopes nor
// gets pushed into the floor; the down pass stops on walkable ground and slides down the rest.
void CharacterController::slide(Attempt& a, Vec3 motion, bool downPass) {
    Vec3 planes[3];
    int planeCount = 0;
    const Vec3 wanted = motion;
    const bool upPass = !downPass && motion.y > kTiny && std::fabs(motion.x) + std::fabs(motion.z) < kTiny;
    const bool sidePass = !downPass && !upPass;
    const Vec3 target = a.pos + motion;
    const std::size_t firstHit = a.hits.size();
    bool touchedWall = false, climbed = false, reaiming = false;
    int reaims = 0;
    int budget = kMaxSlides;
    for (int i = 0; i < budget; ++i) {
        const float len = magnitude(motion);
        if (len < kTiny) break;
        const Vec3 dir = motion / len;
        const SweepHit h = a.world->sweep(*a.shape, a.pos, a.pos + dir * (len + skinWidth), a.filter, false);
        if (!h.hit) {
            a.pos += motion;
            // Against a rounded edge (a box's corner, a pillar, a post) the contact plane is only
            // a tangent: the slide along it stops short of where the edge lets the capsule go,
            // and each step would lose a part of the move. Aim at the original target again; a
            // flat wall gives nothing more, an edge lets the capsule round it a little further.
            const Vec3 toTarget = horizontal(target - a.pos);
            const bool gained = !reaiming || magnitude(motion) > kMinReaimGain;
            if (sidePass && touchedWall && !climbed && gained && reaims < kMaxReaims &&
                magnitude(toTarget) > kMinReaimGain) {
                ++reaims;
                ++budget;
                reaiming = true;
                planeCount = 0;
                motion = toTarget;
                continue;
            }
            break;
        }
        const float hitDist = h.fraction * (len + skinWidth);
        const Vec3 n = h.normal;
        const float into = std::max(-dot(dir, n), 0.05f);
        const float travel = std::clamp(hitDist - skinWidth / into, 0.f, len);
        a.pos += dir * travel;
        bool known = false;
        if (reaiming)
            for (std::size_t k = firstHit; k < a.hits.size(); ++k)
                known |= a.hits[k].collider.get() == h.collider;
        if (!known) a.hits.push_back({h.point, n, Handle<Collider>(h.collider), {}, 0.f, {}});

        Vec3 slideNormal = n;
        bool stop = false;
        if (downPass) {
            bool ground = walkable(n);
            if (!ground && h.point.y <= a.startBottom + std::max(stepOffset, 0.f) + 1e-3f) {
                // An edge under the capsule reads as a slope; what counts is the face below it.
                // Only edges no higher than a step above where the move began: the rounded
                // bottom must not ride up anything taller a little at a time.
                const Vec3 probeFrom = h.point - normalized(horizontal(n)) * 0.02f + axis::up * 0.05f;
                std::vector<WorldImpl::RayHit>& below = a.world->rayScratch;
                below.clear();
                a.world->raycast(probeFrom, axis::down, 0.1f, a.filter, false, below);
                ground = !below.empty() && walkable(below.front().normal);
            }
            if (ground) {
                a.flags |= CollisionBelow;
                a.ground = h.collider;
                stop = true;
            } else {
                a.flags |= n.y < kCeilingY ? CollisionAbove : CollisionSides;
                if (a.stepRisen > 0.f) a.landedSteep = true;
            }
        } else if (upPass) {
            a.flags |= n.y < kCeilingY ? CollisionAbove : CollisionSides;
        } else if (walkable(n)) {
            // Up (or down) a walkable slope at the asked horizontal speed, not the slower
            // speed a plain projection onto the slope would leave.
            if (n.y > 1e-3f) {
                const Vec3 rest = dir * (len - travel);
                Vec3 along = rest + axis::up * (-dot(rest, n) / n.y);
                if (dot(along, wanted) > 0.f) {
                    climbed = true;
                    motion = along;
                    if (planeCount < 3) planes[planeCount++] = n;
                    continue;
                }
            }
        } else {
            a.flags |= n.y < kCeilingY ? CollisionAbove : CollisionSides;
            a.sideBlocked = true;
            touchedWall = true;
            const Vec3 flat = horizontal(n);
            if (sqrMagnitude(flat) > 1e-6f) slideNormal = normalized(flat);
            if (!a.stepPossible && stepOffset > 0.f) {
                // Worth a second try from a step higher only if, at that height, the way is
                // clear: a ray from the capsule's axis toward the wall, just above step height.
                const Vec3 from(a.pos.x, a.startBottom + stepOffset + skinWidth, a.pos.z);
                std::vector<WorldImpl::RayHit>& probe = a.world->rayScratch;
                probe.clear();
                a.world->raycast(from, -slideNormal, radius + skinWidth + 0.05f, a.filter, false, probe);
                a.stepPossible = probe.empty();
            }
        }
        if (stop) break;

        Vec3 remaining = dir * (len - travel);
        remaining -= slideNormal * dot(remaining, slideNormal);
        if (planeCount == 1 && dot(remaining, planes[0]) < 0.f) {
            // Inside corner: follow the crease of the two planes, or stop in it.
            const Vec3 crease = cross(planes[0], slideNormal);
            remaining = sqrMagnitude(crease) > 1e-8f
                            ? normalized(crease) * dot(dir * (len - travel), normalized(crease))
                            : Vec3(0.f);
        } else if (planeCount >= 2 && (dot(remaining, planes[0]) < 0.f || dot(remaining, planes[1]) < 0.f)) {
            remaining = Vec3(0.f);
        }
        if (dot(remaining, wanted) <= 0.f) break;  // never turn back against the move
        if (planeCount < 3) planes[planeCount++] = slideNormal;
        motion = remaining;
    }
}

// Down a ramp or a flight of stairs the ground falls away faster than a walking fall: a
// capsule that stood on the ground and is not rising is put back on walkable ground within
// reach below. The reach is a step, plus what the steepest walkable slope drops over the
// distance just walked; the drop actually found must also fit the ground it lands on (a flat
// floor only a step down), so a real ledge is fallen off, not snapped down.
void CharacterController::snapToGround(Attempt& a, float travelled) {
    const float step = std::max(stepOffset, 0.f);
    const float steepest = std::tan(std::clamp(slopeLimit, 0.f, 89.f) * kDeg2Rad);
    Attempt probe;
    probe.pos = a.pos;
    probe.world = a.world;
    probe.shape = a.shape;
    probe.filter = a.filter;
    probe.startBottom = a.pos.y - 0.5f * std::max(height, 2.f * radius);
    slide(probe, axis::down * (step + travelled * steepest + skinWidth), true);
    if (!(probe.flags & CollisionBelow) || probe.hits.empty()) return;
    const Vec3 n = probe.hits.back().normal;
    const float slope = n.y > 1e-3f ? std::sqrt(std::max(0.f, 1.f - n.y * n.y)) / n.y : steepest;
    const float drop = a.pos.y - probe.pos.y;
    if (drop > step + travelled * std::min(slope, steepest) + skinWidth) return;
    if (sqrMagnitude(horizontal(probe.pos - a.pos)) > 1e-4f) return;  // slid off an edge instead
    a.pos = probe.pos;
    a.flags |= CollisionBelow;
    a.ground = probe.ground;
    a.hits.insert(a.hits.end(), probe.hits.begin(), probe.hits.end());
}

void CharacterController::runPasses(Attempt& a, Vec3 horizontalMotion, float vertical, float step) {
    const Vec3 start = a.pos;
    a.startBottom = start.y - 0.5f * std::max(height, 2.f * radius);
    const float up = step + std::max(vertical, 0.f);
    if (up > kTiny) {
        slide(a, axis::up * up, false);
        a.stepRisen = std::clamp(a.pos.y - start.y, 0.f, step);
    }
    slide(a, horizontalMotion, false);
    const float down = a.stepRisen + std::max(-vertical, 0.f);
    if (down > kTiny) slide(a, axis::down * down, true);
}

void CharacterController::depenetrate(Vec3& pos) {
    placeBody(pos);
    Filter f;
    f.solidsOnly = true;
    f.self = this;
    f.selfObject = &gameObject();
    f.ignored = &m_world->ignoredPairs();
    f.selfId = id();
    for (int i = 0; i < kMaxDepenetration; ++i) {
        const auto contacts = m_world->impl().contacts(m_body->object, f, 1e-4f);
        if (contacts.empty()) break;
        const auto deepest = std::max_element(contacts.begin(), contacts.end(),
                                              [](auto& x, auto& y) { return x.depth < y.depth; });
        pos += deepest->normal * (deepest->depth + 1e-3f);
        placeBody(pos);
    }
}

// The ground moved since the last move: move along with it (swept, so a platform cannot
// carry the character into a wall).
bool CharacterController::carryWithGround(Vec3& pos) {
    Collider* g = m_ground.get();
    if (!g || !g->registered() || transform().version() != m_ownVersion) {
        m_ground.reset();
        return false;
    }
    if (g->transform().version() == m_groundVersion) return false;
    const Vec3 target = g->transform().transformPoint(m_groundLocalPoint);
    Vec3 carry = target - (pos - axis::up * (0.5f * std::max(height, 2.f * radius)));
    if (sqrMagnitude(carry) < 1e-12f) return false;
    Attempt a;
    a.pos = pos;
    a.world = &m_world->impl();
    a.shape = static_cast<const btConvexShape*>(m_body->shape.get());
    a.filter.solidsOnly = true;
    a.filter.self = this;
    a.filter.selfObject = &gameObject();
    a.filter.ignored = &m_world->ignoredPairs();
    a.filter.selfId = id();
    a.filter.exclude = g;
    for (int i = 0; i < kMaxSlides && sqrMagnitude(carry) > 1e-12f; ++i) {
        const float len = magnitude(carry);
        const Vec3 dir = carry / len;
        const SweepHit h = a.world->sweep(*a.shape, a.pos, a.pos + dir * (len + skinWidth), a.filter, false);
        if (!h.hit) {
            a.pos += carry;
            break;
        }
        const float travel = std::clamp(
            h.fraction * (len + skinWidth) - skinWidth / std::max(-dot(dir, h.normal), 0.05f), 0.f, len);
        a.pos += dir * travel;
        Vec3 rest = dir * (len - travel);
        rest -= h.normal * dot(rest, h.normal);
        carry = rest;
    }
    pos = a.pos;
    return true;
}

std::uint32_t CharacterController::move(Vec3 delta) {
    if (!isActiveAndEnabled() || !m_world || !m_body) {
        if (!m_warnedInactive)
            Log::warn("physics",
                      "move() on a character controller that is not active: '" + gameObject().path() + "'");
        m_warnedInactive = true;
        return CollisionNone;
    }
    m_warnedInactive = false;
    PhysicsWorld& world = *m_world;
    world.prepareQuery();
    if (!m_body->inWorld) return CollisionNone;

    Vec3 pos = worldCenter();
    const bool carried = carryWithGround(pos);
    // A move ends clear of everything; only a change since (something else moved, a
    // teleport, a resize, a ride) can have pushed geometry into the capsule.
    if (carried || world.changeCount() != m_cleanAt || transform().version() != m_ownVersion)
        depenetrate(pos);
    const Vec3 afterCarry = pos;

    const bool wasGrounded = isGrounded();
    const float vertical = delta.y;
    const Vec3 flat = horizontal(delta);

    Attempt plain;
    plain.pos = pos;
    plain.world = &world.impl();
    plain.shape = static_cast<const btConvexShape*>(m_body->shape.get());
    plain.filter.solidsOnly = true;
    plain.filter.self = this;
    plain.filter.selfObject = &gameObject();
    plain.filter.ignored = &world.ignoredPairs();
    plain.filter.selfId = id();

    const bool moving = magnitude(delta) >= std::max(minMoveDistance, 0.f);
    Attempt* chosen = &plain;
    Attempt stepped;
    if (moving) {
        runPasses(plain, flat, vertical, 0.f);
        // Blocked on the ground while walking: try again from stepOffset higher, and keep
        // that if it got further and came down on something to stand on.
        if (wasGrounded && plain.stepPossible && stepOffset > 0.f && vertical <= kTiny) {
            stepped.pos = pos;
            stepped.world = plain.world;
            stepped.shape = plain.shape;
            stepped.filter = plain.filter;
            runPasses(stepped, flat, vertical, stepOffset);
            const float gainPlain = magnitude(horizontal(plain.pos - pos));
            const float gainStepped = magnitude(horizontal(stepped.pos - pos));
            if (!stepped.landedSteep && (stepped.flags & CollisionBelow) && gainStepped > gainPlain + 1e-4f)
                chosen = &stepped;
        }
    }
    Attempt& a = *chosen;
    if (moving && wasGrounded && vertical <= 0.f && !(a.flags & CollisionBelow))
        snapToGround(a, magnitude(horizontal(a.pos - pos)));

    transform().setPosition(a.pos - center);
    placeBody(a.pos);
    m_body->transformVersion = transform().version();
    m_ownVersion = transform().version();
    m_flags = a.flags;
    const float dt = time().deltaTime();
    m_velocity = dt > 0.f ? (a.pos - afterCarry) / dt : Vec3(0.f);
    if (a.ground && a.ground->registered()) {
        m_ground.reset(a.ground);
        m_groundLocalPoint = a.ground->transform().inverseTransformPoint(bottom());
        m_groundVersion = a.ground->transform().version();
    } else {
        m_ground.reset();
    }
    m_cleanAt = world.changeCount();
    dispatchHits(delta, a.hits);
    return m_flags;
}

void CharacterController::dispatchHits(Vec3 delta, const std::vector<ControllerHit>& hits) {
    if (hits.empty()) return;
    std::vector<ControllerHit> unique;
    for (const ControllerHit& h : hits) {
        if (!h.collider) continue;
        bool seen = false;
        for (const ControllerHit& u : unique)
            if (u.collider == h.collider && dot(u.normal, h.normal) > 0.999f) seen = true;
        if (!seen) unique.push_back(h);
    }
    const Vec3 dir = normalized(delta);
    const float len = magnitude(delta);
    Handle<CharacterController> self(this);
    std::vector<Handle<Component>> components;
    for (auto& c : gameObject().components())
        components.emplace_back(c.get());
    for (ControllerHit& h : unique) {
        h.moveDirection = dir;
        h.moveLength = len;
        h.controller = self;
        for (auto& handle : components) {
            if (!self) return;
            Component* c = handle.get();
            if (c && c->isActiveAndEnabled()) c->onControllerColliderHit(h);
        }
    }
}

bool CharacterController::fits(float newHeight, float newRadius, Vec3 newCenter) {
    if (!m_world) return true;
    m_world->prepareQuery();
    const float r = std::max(newRadius, 1e-3f);
    btCapsuleShape shape(r, std::max(newHeight, 2.f * r) - 2.f * r);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), toBt(transform().position() + newCenter)));
    Filter f;
    f.solidsOnly = true;
    f.self = this;
    f.selfObject = &gameObject();
    f.ignored = &m_world->ignoredPairs();
    f.selfId = id();
    return m_world->impl().contacts(probe, f, 1e-3f).empty();
}

bool CharacterController::trySetSize(float newHeight, float newRadius, Vec3 newCenter) {
    const float oldHalf = 0.5f * std::max(height, 2.f * radius);
    const float newHalf = 0.5f * std::max(newHeight, 2.f * newRadius);
    // A capsule inside the current one always fits (crouching).
    const bool inside = newRadius <= radius && newCenter.x == center.x && newCenter.z == center.z &&
                        newCenter.y - newHalf >= center.y - oldHalf - 1e-5f &&
                        newCenter.y + newHalf <= center.y + oldHalf + 1e-5f;
    if (!inside && !fits(newHeight, newRadius, newCenter)) return false;
    height = newHeight;
    radius = newRadius;
    center = newCenter;
    if (m_world && m_body) m_world->syncCollider(*this);
    return true;
}

}  // namespace eng
