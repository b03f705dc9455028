#pragma once

// Inside of the physics library: the Bullet objects behind colliders and the world. Only the
// library's .cpp files include this; the public headers keep Bullet out of everyone else's
// translation units.

#include <btBulletCollisionCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/transform.hpp"

namespace eng {
class Collider;
}

namespace eng::physics_detail {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

// What a shape was built from; a change of any of these rebuilds it.
struct ShapeParams {
    Vec3 halfExtents{0.f};
    float radius = 0.f;
    float height = 0.f;
    int direction = 1;
    Vec3 scale{1.f};
    std::uint64_t meshRevision = 0;
    bool operator==(const ShapeParams&) const = default;
};

// The Bullet side of one registered collider.
struct Body final : TransformObserver {
    Body(Collider& c, std::vector<Collider*>& movedList) : collider(c), moved(movedList) {}
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;
    // The collider's transform changed: it goes on the world's list of colliders to follow at
    // the next sync (once until then).
    void transformChanged(Transform&) override {
        if (queued) return;
        queued = true;
        moved.push_back(&collider);
    }

    Collider& collider;
    std::vector<Collider*>& moved;
    bool queued = false;  // on the moved list
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    ShapeParams params;
    // Raw field values last seen (before scale), so an unchanged collider costs a compare.
    Vec3 rawA{0.f};
    Vec3 rawCenter{0.f};
    std::uint64_t rawRevision = 0;
    std::uint64_t transformVersion = 0;
    bool inWorld = false;   // false while the shape is empty (a mesh with no triangles)
    bool dynamic = false;   // has moved since it was registered: checked before every query
    std::size_t index = 0;  // position in the world's list of registered colliders
};

inline std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32) | b : (std::uint64_t(b) << 32) | a;
}

inline Collider* colliderOf(const btCollisionObject* o) {
    return static_cast<Collider*>(o->getUserPointer());
}

// Which colliders a sweep, ray or overlap may report.
struct Filter {
    std::uint32_t mask = ~0u;
    bool triggers = false;  // report trigger colliders too
    bool solidsOnly = false;
    const Collider* self = nullptr;    // never report this one
    const void* selfObject = nullptr;  // nor colliders on this game object
    const std::unordered_set<std::uint64_t>* ignored = nullptr;
    std::uint32_t selfId = 0;
    const Collider* exclude = nullptr;  // one more (the platform carrying a character)
};

struct SweepHit {
    bool hit = false;
    float fraction = 1.f;
    Vec3 point{0.f};
    Vec3 normal{0.f};
    Collider* collider = nullptr;
};

// The Bullet collision world: broadphase, dispatcher and the queries built on them.
struct WorldImpl {
    WorldImpl();
    ~WorldImpl();

    bool accepts(const Collider& c, const Filter& f) const;

    // Casts `shape` from `from` to `to` (upright, no rotation); reports the nearest hit
    // whose surface the motion goes into (hits the shape is leaving are skipped).
    SweepHit sweep(const btConvexShape& shape, Vec3 from, Vec3 to, const Filter& f,
                   bool skipStartOverlaps) const;
    // Deepest penetrations of `object` (already posed) with accepted colliders.
    struct Contact {
        Vec3 normal;  // out of the other collider, toward `object`
        float depth;  // > 0
        Vec3 point;
        Collider* collider;
    };
    std::vector<Contact> contacts(btCollisionObject& object, const Filter& f, float minDepth) const;
    bool overlaps(btCollisionObject& a, btCollisionObject& b) const;

    struct RayHit {
        float distance;
        Vec3 normal;
        Collider* collider;
    };
    // Nearest hit only unless `all`; `dir` is unit length. Rays starting inside a shape
    // do not hit it; meshes are hit from their front only.
    void raycast(Vec3 from, Vec3 dir, float maxDistance, const Filter& f, bool all, std::vector<RayHit>& out);
    // Accepted colliders overlapping the sphere (the first one only with `firstOnly`).
    void overlapSphere(Vec3 centre, float radius, const Filter& f, bool firstOnly,
                       std::vector<Collider*>& out);

    // Reused between queries so a ray or an overlap test allocates nothing.
    std::vector<RayHit> rayScratch;
    std::vector<Collider*> overlapScratch;
    struct NodeEntry {
        const btDbvtNode* node;
        float entry;
    };
    std::vector<NodeEntry> nodeStack;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btNullPairCache pairCache;
    btDbvtBroadphase broadphase;
    std::unique_ptr<btCollisionWorld> world;
};

}  // namespace eng::physics_detail
