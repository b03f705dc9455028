/*
 * Ties a collider's time in the physics world to its component's life: enabling adds it to the
 * engine's PhysicsWorld, and disabling or destroying it removes it while m_world is set. The
 * fields methods pass the base values first, then the shape's own.
 */
#include "platform/physics/collider.hpp"

#include "platform/physics/bullet_world.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

Collider::Collider(ColliderKind kind) : m_kind(kind) {}

Collider::~Collider() {
    if (m_world) m_world->remove(*this);
}

int Collider::layer() const {
    return gameObject().layer;
}

void Collider::worldBounds(Vec3& min, Vec3& max) const {
    // Set before the early return, so a collider with no body in the world yields a zero-size box
    // at the origin.
    min = max = Vec3(0.f);
    if (!m_body || !m_body->inWorld) return;
    btVector3 lo, hi;
    m_body->shape->getAabb(m_body->object.getWorldTransform(), lo, hi);
    min = physics_detail::toVec(lo);
    max = physics_detail::toVec(hi);
}

void Collider::fields(Fields& f) {
    f("isTrigger", isTrigger);
    f("center", center);
    f("kinematic", kinematic);
}

void Collider::onEnable() {
    engine().service<PhysicsWorld>().add(*this);
}

void Collider::onDisable() {
    if (m_world) m_world->remove(*this);
}

void BoxCollider::fields(Fields& f) {
    Collider::fields(f);
    f("size", size);
}

void SphereCollider::fields(Fields& f) {
    Collider::fields(f);
    f("radius", radius);
}

void CapsuleCollider::fields(Fields& f) {
    Collider::fields(f);
    f("radius", radius);
    f("height", height);
    f("direction", direction);
}

void MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
    vertices = std::move(newVertices);
    triangles = std::move(newTriangles);
    // Must follow both moves, so the change is signalled with vertices and triangles already
    // matching.
    meshChanged();
}

void MeshCollider::fields(Fields& f) {
    Collider::fields(f);
    f("vertices", vertices);
    f("triangles", triangles);
    // Reading fills the arrays without going through setMesh, so the change is signalled here;
    // writing alters nothing.
    if (f.reading()) meshChanged();
}

}  // namespace eng
