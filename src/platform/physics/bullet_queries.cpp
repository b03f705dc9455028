// The queries under the physics world: Bullet's broadphase finds the candidates; boxes,
// spheres and capsules are then tested exactly here, meshes through Bullet's triangle tree.
// Upright capsules and spheres swept against boxes standing upright (turned about y only, as
// level blocks are) are solved exactly too; other sweeps and penetration depths go through
// Bullet's convex algorithms.

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/capsule_box_sweep.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/game_object.hpp"

namespace eng::physics_detail {

namespace {

// Ray against the exact shape in its local frame. `t` is the distance along the unit
// direction; origins inside the shape report no hit.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, float maxT, float& t, btVector3& n) {
    // This is a slab test: each axis gives an interval of t between its two faces, and the ray is
    // in the box where all three intervals overlap. With half extents of 1, an origin at x = -5
    // and direction +x, the x faces give 4 and 6, so the hit is at 4 with normal (-1, 0, 0).
    float tNear = -1e30f, tFar = 1e30f;
    int axis = -1;
    float side = 0.f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces can't be divided by d[i]; it either runs between
        // them for its whole length or misses the box.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const float inv = 1.f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        float s = -1.f;  // entering through the face on the negative side
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.f;
        }
        // tNear ends as the latest entry over the axes, and the axis that set it supplies the
        // normal. On a tie, such as an edge hit, the lower axis keeps it.
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            side = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // A negative tNear means the origin is already past the entry: inside the box, or with the box
    // behind it. From the centre of a unit half-extent box along +x, tNear is -1 and there is no
    // hit.
    if (axis < 0 || tNear < 0.f || tNear > maxT) return false;
    t = tNear;
    n = btVector3(0, 0, 0);
    n[axis] = side;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, const btVector3& centre, float r, float maxT, float& t,
               btVector3& n) {
    // Solves |m + d*t| = r for t. As d has unit length the quadratic reduces to t*t + 2*b*t + c =
    // 0. With m = (-5, 0, 0), r = 1 and d = +x: c = 24, b = -5, disc = 1, so the hit is at 4 and
    // the normal is (-1, 0, 0).
    const btVector3 m = o - centre;
    const float c = m.dot(m) - r * r;
    if (c <= 0.f) return false;  // inside
    const float b = m.dot(d);
    if (b > 0.f) return false;  // pointing away
    const float disc = b * b - c;
    if (disc < 0.f) return false;
    // The smaller root is where the ray enters; the larger one is the exit on the far side.
    const float hit = -b - std::sqrt(disc);
    if (hit < 0.f || hit > maxT) return false;
    t = hit;
    n = (m + d * hit) / r;
    return true;
}

// Squared distance from p to the segment on the y axis between -halfHeight and halfHeight. A
// capsule is all points within its radius of that segment, so both the ray and the sphere tests
// can compare against a squared radius.
float segmentDistance2(const btVector3& p, float halfHeight) {
    const float y = std::clamp(float(p.y()), -halfHeight, halfHeight);
    return (p - btVector3(0, y, 0)).length2();
}

bool rayCapsule(const btVector3& o, const btVector3& d, float r, float hh, float maxT, float& t,
                btVector3& n) {
    if (segmentDistance2(o, hh) <= r * r) return false;  // inside
    bool found = false;
    // Starts at the length limit and shrinks with each hit, so the side and the two caps compete
    // for the nearest one.
    float best = maxT;
    // Squared horizontal length of d, which is below 1 for a slanted ray, so it stays in the
    // quadratic here. For a vertical ray it is 0 and dividing by it would fail; such a ray can
    // only enter through a cap.
    const float a = d.x() * d.x() + d.z() * d.z();
    if (a > 1e-12f) {
        const float b = o.x() * d.x() + o.z() * d.z();
        const float c = o.x() * o.x() + o.z() * o.z() - r * r;
        const float disc = b * b - a * c;
        if (disc >= 0.f) {
            const float hit = (-b - std::sqrt(disc)) / a;
            const float y = o.y() + d.y() * hit;
            // The side is solved as an endless cylinder, so a hit beyond the segment's ends is
            // dropped and left to the cap spheres.
            if (hit >= 0.f && hit <= best && y >= -hh && y <= hh) {
                best = hit;
                const btVector3 p = o + d * hit;
                n = btVector3(p.x(), 0, p.z()) / r;
                found = true;
            }
        }
    }
    // Whole spheres serve as caps: the half of each that lies inside the cylinder can't win,
    // because a ray from outside crosses the capsule's surface before it gets there.
    for (float cy : {-hh, hh}) {
        float ts;
        btVector3 ns;
        if (raySphere(o, d, btVector3(0, cy, 0), r, best, ts, ns) && ts <= best) {
            best = ts;
            n = ns;
            found = true;
        }
    }
    if (found) t = best;
    return found;
}

// Keeps the nearest front-facing triangle along a segment. Fractions run from 0 to 1 over the
// segment, and a best still at 1 means nothing was hit.
struct MeshRayCallback : btTriangleRaycastCallback {
    MeshRayCallback(const btVector3& from, const btVector3& to)
        : btTriangleRaycastCallback(from, to, kF_FilterBackfaces) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int) override {
        if (fraction < best) {
            best = fraction;
            bestNormal = normal;
        }
        // Bullet takes the returned value as its new hit fraction, so triangles farther along are
        // rejected from then on.
        return fraction;
    }
    btScalar best = 1;
    btVector3 bestNormal{0, 0, 0};
};

// Moves the ray into the object's frame, runs the test for its shape type and turns the normal
// back to world space. t and normal are meaningful only when it returns true; shape types without
// a case count as a miss.
bool rayShape(const btCollisionObject& object, const btVector3& from, const btVector3& dir, float maxT,
              float& t, btVector3& normal) {
    const btTransform& tr = object.getWorldTransform();
    const btVector3 o = tr.invXform(from);
    // A direction is only rotated, never translated. The transpose is the inverse of a rotation
    // and keeps the length at 1, so distances found in the local frame are world distances too.
    const btVector3 d = tr.getBasis().transpose() * dir;
    btVector3 n;
    bool hit = false;
    const btCollisionShape* shape = object.getCollisionShape();
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), maxT, t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape*>(shape)->getRadius(),
                            maxT, t, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            hit = rayCapsule(o, d, c->getRadius(), c->getHalfHeight(), maxT, t, n);
            break;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            auto* mesh =
                const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape));
            // Bullet casts against a segment, not an endless ray, so its fraction has to be scaled
            // back: with maxT = 20, a fraction of 0.25 is a distance of 5.
            const btVector3 to = o + d * maxT;
            MeshRayCallback cb(o, to);
            mesh->performRaycast(&cb, o, to);
            if (cb.best < 1) {
                hit = true;
                t = cb.best * maxT;
                n = cb.bestNormal.normalized();
            }
            break;
        }
        default:
            break;
    }
    if (hit) normal = tr.getBasis() * n;
    return hit;
}

// Closest point on triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    // Finds which feature of the triangle p is nearest to: corners and edges are ruled out one
    // after another, and the face is what remains. Each early return relies on the tests before it
    // having failed, so their order matters.
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // Edge ab: d1 - d3 equals the squared length of ab, so the quotient is the position along the
    // edge. For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0), d1 = 4 and d3 = -12 give
    // 4/16, the point (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p projects inside the face, and va, vb and vc are its unnormalised weights. With the same
    // triangle and p = (1,1,3) they are 128, 64 and 64, so b and c each weigh 0.25 and the result
    // is (1,1,0).
    const float denom = 1.f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Tests a sphere against the triangles it is fed; the centre must be in the mesh's local frame.
// Processing has no return value to stop the walk with, so after a hit the remaining triangles are
// skipped by the early return.
struct TriangleSphereCallback : btTriangleCallback {
    TriangleSphereCallback(const btVector3& c, float r) : centre(c), r2(r * r) {}
    void processTriangle(btVector3* tri, int, int) override {
        if (hit) return;
        if ((closestOnTriangle(centre, tri[0], tri[1], tri[2]) - centre).length2() <= r2) hit = true;
    }
    btVector3 centre;
    float r2;
    bool hit = false;
};

// Brings the centre into the shape's frame and compares squared distances there, so no root is
// needed. Exact touching counts as overlap, and shape types without a case never overlap.
bool sphereOverlapsShape(const btCollisionObject& object, const btVector3& centre, float r) {
    const btTransform& tr = object.getWorldTransform();
    const btVector3 p = tr.invXform(centre);
    const btCollisionShape* shape = object.getCollisionShape();
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            // Clamping gives the box point nearest to the centre. For half extents of 1 and p =
            // (3,0,0) it is (1,0,0), with squared distance 4: a radius of 2 just touches and 1.5
            // does not. A centre inside the box clamps to itself, giving distance 0.
            const btVector3 q(std::clamp(float(p.x()), -h.x(), h.x()),
                              std::clamp(float(p.y()), -h.y(), h.y()),
                              std::clamp(float(p.z()), -h.z(), h.z()));
            return (p - q).length2() <= r * r;
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float rs = static_cast<const btSphereShape*>(shape)->getRadius() + r;
            return p.length2() <= rs * rs;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            const float rs = c->getRadius() + r;
            return segmentDistance2(p, c->getHalfHeight()) <= rs * rs;
        }
        case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
            TriangleSphereCallback cb(p, r);
            // The sphere's bounding box only narrows down the triangles; one near a corner of it
            // can still be out of reach, which is why the callback measures each.
            const btVector3 ext(r, r, r);
            static_cast<const btConcaveShape*>(shape)->processAllTriangles(&cb, p - ext, p + ext);
            return cb.hit;
        }
        default:
            return false;
    }
}

}  // namespace

// The dispatcher, broadphase and world hold pointers to members declared before them, so the
// declaration order in the struct is also the required construction order.
WorldImpl::WorldImpl() : dispatcher(&configuration), broadphase(&pairCache) {
    world = std::make_unique<btCollisionWorld>(&dispatcher, &broadphase, &configuration);
}

// Members are destroyed in reverse order, so the world goes before the broadphase, dispatcher and
// configuration it points to.
WorldImpl::~WorldImpl() = default;

// The one filter shared by the sweeps, contacts, rays and sphere overlaps; a collider must pass
// every test to be reported.
bool WorldImpl::accepts(const Collider& c, const Filter& f) const {
    if (&c == f.self || &c == f.exclude) return false;
    if (f.selfObject && static_cast<const void*>(&c.gameObject()) == f.selfObject) return false;
    // solidsOnly wins over triggers: with both set, trigger colliders are still left out.
    if (c.isTrigger && (f.solidsOnly || !f.triggers)) return false;
    const int layer = c.layer();
    // The range check must come before the shift, since shifting a 32-bit value by a negative
    // amount or by 32 or more is undefined. Layer 3 passes with mask 8, because 8 >> 3 is 1.
    if (layer < 0 || layer > 31 || !((f.mask >> layer) & 1u)) return false;
    // pairKey gives the same key for either order of the two ids, so one entry covers both
    // directions. A selfId of 0 turns the lookup off.
    if (f.ignored && f.selfId && !f.ignored->empty() && f.ignored->count(pairKey(f.selfId, c.id())))
        return false;
    return true;
}

namespace {

// Keeps the nearest blocking hit of a sweep. Exact box hits and Bullet's own both arrive through
// addSingleResult, so the same rules on direction and starting overlap apply to each. It refers to
// the filter without copying it, so the filter must outlive the query.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const WorldImpl& w, const Filter& f, const btVector3& dir, bool skipStart)
        : world(w), filter(f), direction(dir), skipStartOverlaps(skipStart) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return world.accepts(*colliderOf(o), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Touching something the shape moves away from (or along) does not stop it.
        if (n.dot(direction) > -1e-4f) return m_closestHitFraction;
        // A fraction of 0 means the shape already touches or overlaps at the start. Leaving the
        // closest fraction unchanged lets a later hit still be found, whereas accepting this one
        // would end the search.
        if (skipStartOverlaps && r.m_hitFraction <= 0) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            hit.hit = true;
            hit.fraction = r.m_hitFraction;
            hit.point = toVec(r.m_hitPointLocal);
            hit.normal = toVec(n.normalized());
            hit.collider = colliderOf(r.m_hitCollisionObject);
        }
        return m_closestHitFraction;
    }

    const WorldImpl& world;
    const Filter& filter;
    btVector3 direction;
    bool skipStartOverlaps;
    SweepHit hit;
};

// Gathers contact points between `self` and accepted colliders, all expressed as seen from `self`.
struct ContactCallback : btCollisionWorld::ContactResultCallback {
    ContactCallback(const WorldImpl& w, const Filter& f, const btCollisionObject& s, float minDepth)
        : world(w), filter(f), self(s), minimum(minDepth) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != &self && world.accepts(*colliderOf(o), filter);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        // Bullet's distance is negative for penetration, so -0.02 becomes a depth of 0.02. With a
        // positive minimum, points that are merely close are dropped.
        const float depth = -cp.getDistance();
        if (depth < minimum) return 0;
        // Bullet may pass the pair in either order, and its normal points from B toward A. When
        // `self` is B the normal is flipped, so it leads out of the other collider, and the point
        // is taken from the other collider's surface.
        const bool selfFirst = w0->getCollisionObject() == &self;
        const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const btVector3 n = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 p = selfFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        out.push_back({toVec(n), depth, toVec(p), colliderOf(other)});
        return 0;
    }

    const WorldImpl& world;
    const Filter& filter;
    const btCollisionObject& self;
    float minimum;
    std::vector<WorldImpl::Contact> out;
};

// Notes that a contact point was reported at all; depth and the collider filter play no part.
struct AnyContact : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        found = true;
        return 0;
    }
    bool found = false;
};

// Runs the exact ray test on each broadphase candidate. With `all` set every hit is appended in
// the order the broadphase yields them, not by distance; otherwise `limit` shrinks to each hit and
// the single entry is overwritten by nearer ones.
struct RayCallback : btBroadphaseRayCallback {
    RayCallback(const WorldImpl& w, const Filter& f, const btVector3& o, const btVector3& d, float maxT,
                bool a, std::vector<WorldImpl::RayHit>& hits)
        : world(w), filter(f), origin(o), direction(d), limit(maxT), all(a), out(hits) {
        for (int i = 0; i < 3; ++i) {
            // A zero component can't be inverted, so a huge finite number stands in for infinity.
            // The signs tell Bullet which corner of a box the ray meets first on each axis.
            m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // The direction has unit length, so Bullet's limit along the ray is simply the distance.
        m_lambda_max = maxT;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Collider* c = colliderOf(o);
        if (!world.accepts(*c, filter)) return true;
        float t;
        btVector3 n;
        if (!rayShape(*o, origin, direction, limit, t, n)) return true;
        if (all) {
            out.push_back({t, toVec(n), c});
        } else {
            limit = t;
            if (out.empty())
                out.push_back({t, toVec(n), c});
            else
                out.front() = {t, toVec(n), c};
        }
        return true;
    }

    const WorldImpl& world;
    const Filter& filter;
    btVector3 origin, direction;
    float limit;
    bool all;
    std::vector<WorldImpl::RayHit>& out;
};

struct SphereCallback : btBroadphaseAabbCallback {
    SphereCallback(const WorldImpl& w, const Filter& f, const btVector3& c, float r, bool first,
                   std::vector<Collider*>& hits)
        : world(w), filter(f), centre(c), radius(r), firstOnly(first), out(hits) {}
    bool process(const btBroadphaseProxy* proxy) override {
        // The check looks at the caller's vector, so with firstOnly it has to be empty at the
        // start or nothing is tested. Being repeated for each candidate, it also keeps the result
        // to one collider if more are offered.
        if (firstOnly && !out.empty()) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Collider* c = colliderOf(o);
        if (world.accepts(*c, filter) && sphereOverlapsShape(*o, centre, radius)) out.push_back(c);
        return true;
    }
    const WorldImpl& world;
    const Filter& filter;
    btVector3 centre;
    float radius;
    bool firstOnly;
    std::vector<Collider*>& out;
};

}  // namespace

namespace {

// The upright capsule (or sphere) of a sweep: its segment's half length and radius.
struct UprightRound {
    float halfSegment = 0.f;
    float radius = 0.f;
};
// A sphere is treated as a capsule with a segment of length 0, so one solver serves both. Capsules
// along another axis give nullopt and are swept by Bullet.
std::optional<UprightRound> uprightRound(const btConvexShape& shape) {
    if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        return UprightRound{0.f, static_cast<const btSphereShape&>(shape).getRadius()};
    if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        if (capsule.getUpAxis() == 1) return UprightRound{capsule.getHalfHeight(), capsule.getRadius()};
    }
    return std::nullopt;
}

// Candidates from the broadphase along the sweep: boxes standing upright are met exactly,
// everything else through Bullet's convex cast.
struct SweepCandidates : btBroadphaseRayCallback {
    // The motion must not be zero, because it is normalised here; `sweep` returns early in that
    // case.
    SweepCandidates(const btConvexShape& s, const btTransform& a, const btTransform& b, SweepCallback& cb)
        : shape(s), from(a), to(b), result(cb), round(uprightRound(s)) {
        const btVector3 motion = b.getOrigin() - a.getOrigin();
        const btVector3 dir = motion.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // This is the length of the motion: for (3, 0, 4) the direction is (0.6, 0, 0.8) and the
        // product is 1.8 + 3.2 = 5.
        m_lambda_max = dir.dot(motion);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // A hit replaces the current one only with a strictly smaller fraction, so nothing can
        // improve on 0.
        if (result.m_closestHitFraction == 0) return false;
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The filter is applied here, ahead of both routes, so neither spends work on a collider
        // that would not be reported.
        if (!result.needsCollision(o->getBroadphaseHandle())) return true;
        const btTransform& t = o->getWorldTransform();
        // This element is the cosine of the box's tilt away from vertical, so the exact route
        // accepts about 0.0014 radians at most. An upside-down box gives -1 and takes the Bullet
        // route.
        if (round && o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
            t.getBasis()[1][1] > 1 - 1e-6f) {
            const auto* box = static_cast<const btBoxShape*>(o->getCollisionShape());
            const btMatrix3x3& basis = t.getBasis();
            // Works in the box's frame, where its faces line up with the axes. The capsule is
            // still upright there only because the box is turned about y alone. The start is
            // translated and rotated, the motion just rotated.
            const btVector3 start = basis.transpose() * (from.getOrigin() - t.getOrigin());
            const btVector3 motion = basis.transpose() * (to.getOrigin() - from.getOrigin());
            const auto hit = sweepCapsuleBox(toVec(start), toVec(motion), round->halfSegment, round->radius,
                                             toVec(box->getHalfExtentsWithMargin()));
            if (hit) {
                // The normal is rotated and the point fully transformed back to world space; the
                // `true` passed with them keeps addSingleResult from rotating the normal a second
                // time.
                btCollisionWorld::LocalConvexResult r(o, nullptr, basis * toBt(hit->normal),
                                                      t * toBt(hit->point), hit->fraction);
                result.addSingleResult(r, true);
            }
            return true;
        }
        btCollisionWorld::objectQuerySingle(&shape, from, to, o, o->getCollisionShape(), t, result, 0);
        return true;
    }
    const btConvexShape& shape;
    btTransform from, to;
    SweepCallback& result;
    std::optional<UprightRound> round;
};

}  // namespace

SweepHit WorldImpl::sweep(const btConvexShape& shape, Vec3 from, Vec3 to, const Filter& f,
                          bool skipStartOverlaps) const {
    const btVector3 a = toBt(from), b = toBt(to);
    const btVector3 delta = b - a;
    // Motions shorter than about 1e-7 count as no movement and report no hit, even if the shape
    // overlaps something. This also keeps the normalisations below from dividing by zero.
    if (delta.length2() < 1e-14f) return {};
    SweepCallback cb(*this, f, delta.normalized(), skipStartOverlaps);
    const btQuaternion identity(0, 0, 0, 1);
    const btTransform start(identity, a), end(identity, b);
    btVector3 lo, hi;
    // The shape's bounds around its own origin. The broadphase widens its boxes by them, so a ray
    // along the centre's path finds everything the whole shape could touch: a shape reaching 0.5
    // each way meets a box at x = 2 from x = 1.5.
    shape.getAabb(btTransform(identity, btVector3(0, 0, 0)), lo, hi);
    SweepCandidates candidates(shape, start, end, cb);
    world->getBroadphase()->rayTest(a, b, candidates, lo, hi);
    return cb.hit;
}

std::vector<WorldImpl::Contact> WorldImpl::contacts(btCollisionObject& object, const Filter& f,
                                                    float minDepth) const {
    // Each contact point becomes its own entry, so one collider can appear several times, and the
    // list is not sorted by depth.
    ContactCallback cb(*this, f, object, minDepth);
    world->contactTest(&object, cb);
    // The vector is a member of a local object, not a local itself, so without the move it would
    // be copied.
    return std::move(cb.out);
}

bool WorldImpl::overlaps(btCollisionObject& a, btCollisionObject& b) const {
    AnyContact cb;
    world->contactPairTest(&a, &b, cb);
    return cb.found;
}

namespace {

// Entry distance of the ray into a tree node's box, if it enters before `limit`.
inline bool rayEntersBox(const btVector3& o, const btVector3& inv, const btDbvtVolume& box, float limit,
                         float& entry) {
    // Starting at 0 makes an origin inside the box enter at distance 0 and discards boxes behind
    // the ray. For x from 2 to 4 and an origin at 0 along +x, the entry is 2 with a limit of 10,
    // while a limit of 1.5 rejects the box.
    float t0 = 0.f, t1 = limit;
    const btVector3& lo = box.Mins();
    const btVector3& hi = box.Maxs();
    for (int i = 0; i < 3; ++i) {
        // For a zero direction component the huge inverse makes a and b very large: with opposite
        // signs if the origin lies between the faces, so the axis sets no bound, and with the same
        // sign if it lies outside, so the box is rejected.
        float a = (lo[i] - o[i]) * inv[i], b = (hi[i] - o[i]) * inv[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    entry = t0;
    return true;
}

}  // namespace

void WorldImpl::raycast(Vec3 from, Vec3 dir, float maxDistance, const Filter& f, bool all,
                        std::vector<RayHit>& out) {
    const btVector3 o = toBt(from), d = toBt(dir);
    // Hits are appended to `out`, which is not cleared here; callers that need them by distance
    // must sort them.
    if (all) {
        RayCallback cb(*this, f, o, d, maxDistance, all, out);
        broadphase.rayTest(o, o + d * maxDistance, cb);
        return;
    }
    // Nearest hit: walk the broadphase trees nearest box first and skip boxes that start
    // beyond the best hit so far, so a long ray costs little more than a short one.
    btVector3 inv;
    for (int i = 0; i < 3; ++i)
        inv[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / d[i];
    float best = maxDistance;
    RayHit found{0.f, Vec3(0.f), nullptr};
    // `best` carries over from one broadphase tree to the next, so a hit in the first already
    // prunes the second. An empty tree has no root, which is checked before its volume is read.
    for (const btDbvt& tree : broadphase.m_sets) {
        float entry;
        if (!tree.m_root || !rayEntersBox(o, inv, tree.m_root->volume, best, entry)) continue;
        // The stack is a member shared by all calls on this world, so two nearest-hit raycasts
        // must not run on it at the same time.
        nodeStack.clear();
        nodeStack.push_back({tree.m_root, entry});
        while (!nodeStack.empty()) {
            const NodeEntry top = nodeStack.back();
            nodeStack.pop_back();
            // The node was within reach when it was pushed, but `best` may have shrunk since.
            if (top.entry > best) continue;
            const btDbvtNode* node = top.node;
            if (node->isleaf()) {
                auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
                auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                Collider* c = colliderOf(object);
                float t;
                btVector3 n;
                // Passing `best` as the length limit makes the shape test itself reject anything
                // farther than the current find.
                if (accepts(*c, f) && rayShape(*object, o, d, best, t, n) && t <= best) {
                    best = t;
                    found = {t, toVec(n), c};
                }
                continue;
            }
            float e0 = 0, e1 = 0;
            const bool hit0 = rayEntersBox(o, inv, node->childs[0]->volume, best, e0);
            const bool hit1 = rayEntersBox(o, inv, node->childs[1]->volume, best, e1);
            // The farther child goes on the stack first, so the nearer one is looked at next.
            if (hit0 && hit1) {
                // With entries 3 and 5, child 1 is pushed first and child 0 is popped next. If
                // child 0 then yields a hit at 4, child 1 is discarded unopened, since 5 is beyond
                // 4.
                const bool firstNearer = e0 < e1;
                nodeStack.push_back({node->childs[firstNearer ? 1 : 0], firstNearer ? e1 : e0});
                nodeStack.push_back({node->childs[firstNearer ? 0 : 1], firstNearer ? e0 : e1});
            } else if (hit0) {
                nodeStack.push_back({node->childs[0], e0});
            } else if (hit1) {
                nodeStack.push_back({node->childs[1], e1});
            }
        }
    }
    // Adds at most one entry; on a miss `out` is left as it was.
    if (found.collider) out.push_back(found);
}

void WorldImpl::overlapSphere(Vec3 centre, float radius, const Filter& f, bool firstOnly,
                              std::vector<Collider*>& out) {
    // The box around the sphere only selects candidates; the callback decides on the exact shapes.
    const btVector3 c = toBt(centre), ext(radius, radius, radius);
    SphereCallback cb(*this, f, c, radius, firstOnly, out);
    broadphase.aabbTest(c - ext, c + ext, cb);
}

}  // namespace eng::physics_detail
