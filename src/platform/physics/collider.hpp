#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/scene/component.hpp"

namespace eng {

namespace physics_detail {
struct Body;
}
class PhysicsWorld;

enum class ColliderKind { Box, Sphere, Capsule, Mesh, Controller };

// A shape on a scene object that queries hit and characters collide with. It follows its
// object's transform (position, rotation, scale) and takes part while enabled on an active
// object; its layer is its object's layer.
class Collider : public Component {
  public:
    ~Collider() override;

    // Reports what enters it (onTriggerEnter/Stay/Exit) instead of blocking: checkpoints,
    // kill zones, finish volumes. Queries skip triggers unless asked.
    bool isTrigger = false;
    // Centre of the shape in the object's local space (metres, scaled with the object).
    Vec3 center{0.f};
    // Set on colliders that code moves around (a pushed crate, a carried object) and that
    // should enter trigger volumes. Character controllers always do; level geometry that
    // merely touches a trigger never reports to it.
    bool kinematic = false;

    ColliderKind kind() const { return m_kind; }
    int layer() const;
    // True for controllers and kinematic colliders: the ones that enter triggers.
    bool entersTriggers() const { return kinematic || m_kind == ColliderKind::Controller; }
    // World-space box around the shape as last synchronised (zeros while unregistered).
    void worldBounds(Vec3& min, Vec3& max) const;
    // True while the physics world knows this collider.
    bool registered() const { return m_world != nullptr; }
    // Stable for the collider's life once it has been registered (0 before).
    std::uint32_t id() const { return m_id; }

    void fields(Fields& f) override;
    void onEnable() override;
    void onDisable() override;

  protected:
    explicit Collider(ColliderKind kind);

  private:
    friend class PhysicsWorld;
    friend class CharacterController;

    ColliderKind m_kind;
    // Set while registered; the world clears it if it goes away first.
    PhysicsWorld* m_world = nullptr;
    std::unique_ptr<physics_detail::Body> m_body;
    std::uint32_t m_id = 0;
};

class BoxCollider final : public Collider {
  public:
    BoxCollider() : Collider(ColliderKind::Box) {}
    // Edge lengths in the object's local space, metres (scaled with the object).
    Vec3 size{1.f, 1.f, 1.f};
    void fields(Fields& f) override;
};

class SphereCollider final : public Collider {
  public:
    SphereCollider() : Collider(ColliderKind::Sphere) {}
    // Metres; scaled by the largest axis of the object's scale.
    float radius = 0.5f;
    void fields(Fields& f) override;
};

class CapsuleCollider final : public Collider {
  public:
    CapsuleCollider() : Collider(ColliderKind::Capsule) {}
    float radius = 0.5f;
    // End to end, caps included; never less than twice the radius.
    float height = 2.f;
    // Axis of the capsule in local space: 0 = x, 1 = y, 2 = z.
    int direction = 1;
    void fields(Fields& f) override;
};

// A triangle mesh in the object's local space. Static geometry: walls, ramps, terrain.
// Rays hit a triangle only from its front: the side that cross(b - a, c - a) points to.
class MeshCollider final : public Collider {
  public:
    MeshCollider() : Collider(ColliderKind::Mesh) {}
    std::vector<Vec3> vertices;
    // Index triples into `vertices`.
    std::vector<int> triangles;

    // Replaces the mesh. After editing the two lists in place, call meshChanged().
    void setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);
    void meshChanged() { ++m_revision; }
    std::uint64_t revision() const { return m_revision; }
    void fields(Fields& f) override;

  private:
    std::uint64_t m_revision = 1;
};

}  // namespace eng
