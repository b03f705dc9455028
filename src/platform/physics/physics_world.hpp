#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/engine.hpp"

namespace eng {

namespace physics_detail {
struct WorldImpl;
}
class CharacterController;

using LayerMask = std::uint32_t;
// Layer 2 is the one that ray casts ignore; every query skips it unless a mask names it.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask(1) << kIgnoreRaycastLayer);
inline constexpr LayerMask kAllLayers = ~LayerMask(0);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum class QueryTriggers { Ignore, Collide };

// What a query hit. An empty hit (nothing in the way) has zero point, normal and distance
// and no collider.
struct RaycastHit {
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
    Handle<Collider> collider;

    explicit operator bool() const { return bool(collider); }
    // The hit collider's transform, or null for an empty hit (or a collider since destroyed).
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
};

// The collision world: every enabled collider of the scene, the queries on them, trigger
// volumes and the global gravity. No rigid-body dynamics: what moves is moved by components.
// One per engine: engine.service<PhysicsWorld>().
class PhysicsWorld final : public Subsystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // m/s^2; the character motors read it.
    Vec3 gravity{0.f, -9.81f, 0.f};

    // Nearest collider along the ray. A ray that starts inside a collider does not hit it.
    RaycastHit raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                       LayerMask mask = kDefaultRaycastLayers,
                       QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                       LayerMask mask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // Sweeps a sphere; distance is how far its centre travelled. Colliders the sphere already
    // overlaps at the origin are not reported.
    RaycastHit sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance = kInfinity,
                          LayerMask mask = kDefaultRaycastLayers,
                          QueryTriggers triggers = QueryTriggers::Ignore);
    // Whether any collider overlaps (or touches) the sphere.
    bool checkSphere(Vec3 centre, float radius, LayerMask mask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::Ignore);
    std::vector<Handle<Collider>> overlapSphere(Vec3 centre, float radius,
                                                LayerMask mask = kDefaultRaycastLayers,
                                                QueryTriggers triggers = QueryTriggers::Ignore);

    // Character controllers pass through ignored pairs and the pair exchanges no trigger
    // notifications. Kept until one of the two is destroyed.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool collisionIgnored(const Collider& a, const Collider& b) const;

    // Moves every collider to its object's pose and applies edited fields now. Queries do
    // this by themselves for colliders that have moved before, and every collider is
    // brought up to date at each step (edited fields at the first step of a frame); code
    // that moves a never-moved collider, or resizes one, and queries it at once can call this.
    void syncTransforms();
    std::size_t colliderCount() const { return m_colliders.size(); }

    void fixedStep() override;
    void beginFrame() override;
    void endFrame() override;
    void sceneCleared() override;

    // --- used by colliders and controllers ---
    void add(Collider& c);
    void remove(Collider& c);
    physics_detail::WorldImpl& impl() { return *m_impl; }
    // Brings colliders up to date before a query.
    void prepareQuery();
    void syncCollider(Collider& c, bool checkFields = true);
    const std::unordered_set<std::uint64_t>& ignoredPairs() const { return m_ignored; }
    std::uint32_t idOf(Collider& c);
    // Goes up whenever a collider is added, reshaped or moved to a new pose.
    std::uint64_t changeCount() const { return m_changes; }
    Engine& engine() const { return m_engine; }

  private:
    void syncAll();
    void updateTriggers();
    void dispatchTrigger(int kind, Collider& a, Collider& b);

    struct TriggerPair {
        Handle<Collider> a, b;
    };

    Engine& m_engine;
    std::unique_ptr<physics_detail::WorldImpl> m_impl;
    std::vector<Collider*> m_colliders;  // registered, in registration order
    std::vector<Collider*> m_dynamic;    // registered colliders that have moved at least once
    // Registered colliders whose transform changed since the last full sync (told by the
    // transforms): the only ones a sync that looks at poses alone needs to visit.
    std::vector<Collider*> m_moved;
    std::unordered_set<std::uint64_t> m_ignored;
    std::unordered_map<std::uint64_t, TriggerPair> m_triggerPairs;
    std::uint32_t m_nextId = 1;
    std::uint64_t m_changes = 0;
    std::size_t m_treeChanges = 0;  // broadphase insertions since its tree was last rebuilt
    bool m_needFullSync = true;
    bool m_checkFields = true;  // the next full sync also looks for edited fields
};

}  // namespace eng
