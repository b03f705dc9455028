/*
 * Mirrors scene colliders into a Bullet collision world, answers ray, sweep and overlap queries
 * against it, and turns overlaps with trigger volumes into component callbacks. A collider that is
 * added gets a Body holding its Bullet object, and syncCollider copies pose and fields into that
 * body when they differ from the last copy. Queries call prepareQuery first, so Bullet is up to
 * date before it is asked. A fixed step runs syncAll, then compares the touching pairs with those
 * of the step before. The flags m_needFullSync and m_checkFields decide how much the next sync
 * looks at.
 */
#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/physics/bullet_world.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {

using namespace physics_detail;

namespace {

// Rays and sweeps longer than this are cut to it: no level is that large, and Bullet's
// broadphase needs finite ends.
constexpr float kMaxQueryDistance = 1.0e5f;

float maxComponent(Vec3 v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// Works out the size the shape should have in the world from the collider's fields and its
// object's scale. syncCollider compares the result with the parameters the shape was built from
// and rebuilds on a difference. The scale is taken absolute, so a mirrored object still gets
// positive sizes.
ShapeParams desiredParams(Collider& c) {
    ShapeParams p;
    const Vec3 s = glm::abs(c.transform().lossyScale());
    switch (c.kind()) {
        case ColliderKind::Box:
            p.halfExtents = glm::max(0.5f * glm::abs(static_cast<BoxCollider&>(c).size) * s, Vec3(1e-3f));
            break;
        case ColliderKind::Sphere:
            p.radius = std::max(static_cast<SphereCollider&>(c).radius * maxComponent(s), 1e-3f);
            break;
        case ColliderKind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            p.direction = std::clamp(cap.direction, 0, 2);
            // The radius follows the larger of the two scale axes across the capsule. With scale
            // (1, 2, 3), direction 1, radius 0.5 and height 2, other is 3, so the radius is 1.5
            // and the height 2 * 2 = 4.
            float other = 0.f;
            for (int i = 0; i < 3; ++i)
                if (i != p.direction) other = std::max(other, s[i]);
            p.radius = std::max(cap.radius * other, 1e-3f);
            p.height = std::max(cap.height * s[p.direction], 2.f * p.radius);
            break;
        }
        case ColliderKind::Controller: {
            // The character's capsule is in world metres and always upright.
            auto& cc = static_cast<CharacterController&>(c);
            p.radius = std::max(cc.radius, 1e-3f);
            p.height = std::max(cc.height, 2.f * p.radius);
            break;
        }
        case ColliderKind::Mesh:
            p.scale = c.transform().lossyScale();
            p.meshRevision = static_cast<MeshCollider&>(c).revision();
            break;
    }
    return p;
}

// Snapshot of the editable fields without any scaling, cheap enough to compare for each collider.
// syncAll and syncCollider hold it against Body::rawA to notice an edit that nobody announced. A
// mesh gives zeros, because its edits show in meshRevision instead.
Vec3 rawParams(Collider& c) {
    switch (c.kind()) {
        case ColliderKind::Box:
            return static_cast<BoxCollider&>(c).size;
        case ColliderKind::Sphere:
            return {static_cast<SphereCollider&>(c).radius, 0.f, 0.f};
        case ColliderKind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            return {cap.radius, cap.height, float(cap.direction)};
        }
        case ColliderKind::Controller: {
            auto& cc = static_cast<CharacterController&>(c);
            return {cc.radius, cc.height, 0.f};
        }
        case ColliderKind::Mesh:
            break;
    }
    return Vec3(0.f);
}

std::uint64_t meshRevision(Collider& c) {
    return c.kind() == ColliderKind::Mesh ? static_cast<MeshCollider&>(c).revision() : 0;
}

// Makes the Bullet shape for parameters already scaled by desiredParams. For a mesh the triangle
// data goes out through mesh, because Bullet's mesh shape only points at it and the data has to
// live as long as the shape. Returns null when a mesh has no usable triangle.
std::unique_ptr<btCollisionShape> buildShape(Collider& c, const ShapeParams& p,
                                             std::unique_ptr<btTriangleMesh>& mesh) {
    mesh.reset();
    switch (c.kind()) {
        case ColliderKind::Box:
            return std::make_unique<btBoxShape>(toBt(p.halfExtents));
        case ColliderKind::Sphere:
            return std::make_unique<btSphereShape>(p.radius);
        case ColliderKind::Capsule:
        case ColliderKind::Controller:
            // Bullet measures a capsule between the centres of its caps, so height 2 with radius
            // 0.5 is passed as 2 - 2 * 0.5 = 1.
            return std::make_unique<btCapsuleShape>(p.radius, p.height - 2.f * p.radius);
        case ColliderKind::Mesh: {
            auto& m = static_cast<MeshCollider&>(c);
            auto data = std::make_unique<btTriangleMesh>();
            const int count = int(m.vertices.size());
            int bad = 0;
            for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
                const int a = m.triangles[i], b = m.triangles[i + 1], d = m.triangles[i + 2];
                if (a < 0 || b < 0 || d < 0 || a >= count || b >= count || d >= count) {
                    ++bad;
                    continue;
                }
                data->addTriangle(toBt(m.vertices[a]), toBt(m.vertices[b]), toBt(m.vertices[d]), false);
            }
            if (bad > 0 || m.triangles.size() % 3 != 0)
                Log::warn("physics", "mesh collider on '" + c.gameObject().path() +
                                         "': " + std::to_string(bad) +
                                         " triangle(s) with indices out of range skipped");
            if (data->getNumTriangles() == 0) {
                if (m.triangles.empty()) return nullptr;  // not filled in yet
                Log::warn("physics", "mesh collider on '" + c.gameObject().path() +
                                         "' has no triangles; it collides with nothing");
                return nullptr;
            }
            auto shape = std::make_unique<btBvhTriangleMeshShape>(data.get(), true);
            shape->setLocalScaling(toBt(p.scale));
            mesh = std::move(data);
            return shape;
        }
    }
    return nullptr;
}

// World pose of the Bullet object. A controller takes only the position, with center added
// unrotated and unscaled. A mesh ignores center and is placed at the object's position; the other
// kinds send center through the full transform.
btTransform poseOf(Collider& c, const ShapeParams& p) {
    Transform& t = c.transform();
    if (c.kind() == ColliderKind::Controller)
        return btTransform(btQuaternion(0, 0, 0, 1), toBt(t.position() + c.center));
    Quat rot = t.rotation();
    Vec3 pos = c.kind() == ColliderKind::Mesh ? t.position() : t.transformPoint(c.center);
    if (c.kind() == ColliderKind::Capsule && p.direction != 1) {
        // Bullet's capsule runs along y; turn it onto the asked axis.
        rot = rot * (p.direction == 0 ? angleAxis(-90.f, axis::forward) : angleAxis(90.f, axis::right));
    }
    return btTransform(toBt(normalize(rot)), toBt(pos));
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : m_engine(engine), m_impl(std::make_unique<WorldImpl>()) {}

// Colliders can outlive the world, so each is unhooked and its m_world cleared. The observer and
// the Bullet object are taken out before the body is freed, because the transform and the Bullet
// world hold references into it.
PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : m_colliders) {
        if (c->m_body) c->transform().removeObserver(*c->m_body);
        if (c->m_body && c->m_body->inWorld) m_impl->world->removeCollisionObject(&c->m_body->object);
        c->m_body.reset();
        c->m_world = nullptr;
    }
}

// Ids start at 1 and are handed out on first need, so ignoreCollision works on colliders that have
// not been added yet. remove leaves the id alone, and ignored pairs hold again when the collider
// comes back.
std::uint32_t PhysicsWorld::idOf(Collider& c) {
    if (!c.m_id) c.m_id = m_nextId++;
    return c.m_id;
}

// Adding a registered collider again does nothing. The index has to be the collider's slot in
// m_colliders, which remove uses to find it without searching. The body must exist before
// syncCollider runs, since the sync writes into it.
void PhysicsWorld::add(Collider& c) {
    if (c.m_world) return;
    idOf(c);
    c.m_world = this;
    c.m_body = std::make_unique<Body>(c, m_moved);
    c.m_body->object.setUserPointer(&c);
    c.m_body->index = m_colliders.size();
    m_colliders.push_back(&c);
    c.transform().addObserver(*c.m_body);
    if (c.kind() == ColliderKind::Controller) {
        c.m_body->dynamic = true;
        m_dynamic.push_back(&c);
    }
    syncCollider(c);
    // Code that builds a collider sets its size right after adding it: look again.
    m_needFullSync = true;
    m_checkFields = true;
}

void PhysicsWorld::remove(Collider& c) {
    if (c.m_world != this || !c.m_body) return;
    Body& b = *c.m_body;
    c.transform().removeObserver(b);
    // queued says whether the collider is in m_moved, so the search finds it. Left there, the
    // pointer would be followed by the next syncAll.
    if (b.queued) m_moved.erase(std::find(m_moved.begin(), m_moved.end(), &c));
    if (b.inWorld) m_impl->world->removeCollisionObject(&b.object);
    // The last collider fills the freed slot and has its index corrected. Removing B from [A, B,
    // C] leaves [A, C] with C at index 1; when the removed collider is itself the last, the
    // assignment changes nothing and it is simply popped.
    const std::size_t i = b.index;
    m_colliders[i] = m_colliders.back();
    m_colliders[i]->m_body->index = i;
    m_colliders.pop_back();
    if (b.dynamic) m_dynamic.erase(std::find(m_dynamic.begin(), m_dynamic.end(), &c));
    // Leaving the world this way (disabled, deactivated, destroyed) ends its trigger
    // contacts without exit calls: nothing is told about an object that is gone.
    for (auto it = m_triggerPairs.begin(); it != m_triggerPairs.end();) {
        // A key packs two ids, one in the upper and one in the lower 32 bits, and the collider can
        // be either of them.
        const auto key = it->first;
        if (std::uint32_t(key >> 32) == c.m_id || std::uint32_t(key) == c.m_id)
            it = m_triggerPairs.erase(it);
        else
            ++it;
    }
    c.m_body.reset();
    c.m_world = nullptr;
}

// Brings one body in line with its collider. An unchanged transform version ends the work at once
// unless fields are to be checked; with checkFields, the raw fields, center and mesh revision are
// compared too. The collider must be registered, because its body is used without a test.
void PhysicsWorld::syncCollider(Collider& c, bool checkFields) {
    Body& b = *c.m_body;
    Transform& t = c.transform();
    const bool moved = t.version() != b.transformVersion;
    if (!moved && !checkFields && b.shape) return;
    const Vec3 raw = rawParams(c);
    const std::uint64_t revision = meshRevision(c);
    if (!moved && raw == b.rawA && c.center == b.rawCenter && revision == b.rawRevision && b.shape) return;

    ++m_changes;
    const ShapeParams p = desiredParams(c);
    // Only a change in world size, scale or mesh needs a new shape. A plain move or an edited
    // center keeps the shape and updates the pose.
    const bool rebuild = !b.shape || !(p == b.params);
    if (rebuild) {
        // The object leaves the Bullet world before its old shape is freed by the assignment
        // below.
        if (b.inWorld) m_impl->world->removeCollisionObject(&b.object);
        b.inWorld = false;
        b.shape = buildShape(c, p, b.mesh);
        b.params = p;
        // An empty mesh keeps a placeholder so the collider is not rebuilt every sync.
        if (!b.shape) b.shape = std::make_unique<btEmptyShape>();
    }
    b.object.setWorldTransform(poseOf(c, p));
    const bool usable = b.shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE;
    if (rebuild && usable) {
        b.object.setCollisionShape(b.shape.get());
        m_impl->world->addCollisionObject(&b.object);
        b.inWorld = true;
        ++m_treeChanges;
    } else if (b.inWorld) {
        m_impl->world->updateSingleAabb(&b.object);
    }
    if (moved && b.transformVersion != 0 && !b.dynamic) {
        b.dynamic = true;
        m_dynamic.push_back(&c);
    }
    b.transformVersion = t.version();
    b.rawA = raw;
    b.rawCenter = c.center;
    b.rawRevision = revision;
}

// Poses are followed at every sync; edited fields (a size, a radius) once a frame, which
// halves the cost of a step in a level of thousands of colliders that never change. Either
// way the colliders are brought up to date in the order they were registered.
void PhysicsWorld::syncAll() {
    if (m_checkFields) {
        for (std::size_t i = 0; i < m_colliders.size(); ++i) {
            Collider& c = *m_colliders[i];
            const Body& b = *c.m_body;
            // Not told of a move since the last full sync, so its pose is as last synced.
            if (!b.queued && rawParams(c) == b.rawA && c.center == b.rawCenter &&
                meshRevision(c) == b.rawRevision && b.shape)
                continue;
            syncCollider(c, true);
        }
    } else {
        // Only a collider whose transform changed can need anything.
        std::sort(m_moved.begin(), m_moved.end(),
                  [](const Collider* a, const Collider* b) { return a->m_body->index < b->m_body->index; });
        for (Collider* c : m_moved)
            syncCollider(*c, false);
    }
    // The flags are cleared together with the list, because remove trusts queued to tell whether
    // the list holds the collider.
    for (Collider* c : m_moved)
        c->m_body->queued = false;
    m_moved.clear();
    m_needFullSync = false;
    m_checkFields = false;
    // Colliders added one by one (a level loading) leave a lopsided tree: rebuild it once.
    if (m_treeChanges > 32) {
        m_impl->broadphase.optimize();
        m_treeChanges = 0;
    }
}

void PhysicsWorld::syncTransforms() {
    m_checkFields = true;
    syncAll();
}

// After a step, a frame boundary or an add, the first query pays for a full sync and later ones
// visit only m_dynamic. syncCollider checks fields by default, so a resized collider that has
// moved before is seen here too.
void PhysicsWorld::prepareQuery() {
    if (m_needFullSync) {
        syncAll();
        return;
    }
    for (std::size_t i = 0; i < m_dynamic.size(); ++i)
        syncCollider(*m_dynamic[i]);
}

namespace {

Filter queryFilter(LayerMask mask, QueryTriggers triggers) {
    Filter f;
    f.mask = mask;
    f.triggers = triggers == QueryTriggers::Collide;
    return f;
}

RaycastHit makeHit(Vec3 origin, Vec3 dir, const WorldImpl::RayHit& h) {
    RaycastHit out;
    out.distance = h.distance;
    out.point = origin + dir * h.distance;
    out.normal = normalized(h.normal);
    out.collider.reset(h.collider);
    return out;
}

}  // namespace

RaycastHit PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                 QueryTriggers triggers) {
    const Vec3 dir = normalized(direction);
    // The negated comparison turns away a NaN distance along with zero and negative ones. An
    // infinite distance passes and is cut to kMaxQueryDistance below.
    if (dir == Vec3(0.f) || !(maxDistance > 0.f)) return {};
    prepareQuery();
    std::vector<WorldImpl::RayHit> hits;
    m_impl->raycast(origin, dir, std::min(maxDistance, kMaxQueryDistance), queryFilter(mask, triggers), false,
                    hits);
    if (hits.empty()) return {};
    return makeHit(origin, dir, hits.front());
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 LayerMask mask, QueryTriggers triggers) {
    const Vec3 dir = normalized(direction);
    if (dir == Vec3(0.f) || !(maxDistance > 0.f)) return {};
    prepareQuery();
    std::vector<WorldImpl::RayHit> hits;
    m_impl->raycast(origin, dir, std::min(maxDistance, kMaxQueryDistance), queryFilter(mask, triggers), true,
                    hits);
    std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    std::vector<RaycastHit> out;
    out.reserve(hits.size());
    for (auto& h : hits)
        out.push_back(makeHit(origin, dir, h));
    return out;
}

RaycastHit PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                    LayerMask mask, QueryTriggers triggers) {
    const Vec3 dir = normalized(direction);
    if (dir == Vec3(0.f) || !(maxDistance > 0.f)) return {};
    if (!(radius > 0.f)) return raycast(origin, dir, maxDistance, mask, triggers);
    prepareQuery();
    const float length = std::min(maxDistance, kMaxQueryDistance);
    btSphereShape sphere(radius);
    const SweepHit h =
        m_impl->sweep(sphere, origin, origin + dir * length, queryFilter(mask, triggers), true);
    if (!h.hit) return {};
    RaycastHit out;
    // fraction is relative to the shortened sweep, so the same length must be used in both places:
    // 0.25 of a maxDistance of 8 is 2, and 0.25 of an infinite one is 25000.
    out.distance = h.fraction * length;
    out.point = h.point;
    out.normal = h.normal;
    out.collider.reset(h.collider);
    return out;
}

bool PhysicsWorld::checkSphere(Vec3 centre, float radius, LayerMask mask, QueryTriggers triggers) {
    prepareQuery();
    auto& found = m_impl->overlapScratch;
    found.clear();
    m_impl->overlapSphere(centre, std::max(radius, 0.f), queryFilter(mask, triggers), true, found);
    return !found.empty();
}

std::vector<Handle<Collider>> PhysicsWorld::overlapSphere(Vec3 centre, float radius, LayerMask mask,
                                                          QueryTriggers triggers) {
    prepareQuery();
    std::vector<Collider*> found;
    m_impl->overlapSphere(centre, std::max(radius, 0.f), queryFilter(mask, triggers), false, found);
    std::vector<Handle<Collider>> out;
    out.reserve(found.size());
    for (Collider* c : found)
        out.emplace_back(c);
    return out;
}

// Ignoring a pair also drops its current trigger contact, so no exit is reported. If the two still
// overlap when the pair is allowed again, the next step reports a new enter.
void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    const std::uint64_t key = pairKey(idOf(a), idOf(b));
    if (ignore) {
        m_ignored.insert(key);
        m_triggerPairs.erase(key);
    } else {
        m_ignored.erase(key);
    }
}

bool PhysicsWorld::collisionIgnored(const Collider& a, const Collider& b) const {
    if (!a.id() || !b.id()) return false;
    return m_ignored.count(pairKey(a.id(), b.id())) != 0;
}

void PhysicsWorld::fixedStep() {
    syncAll();
    updateTriggers();
    // Trigger handlers move things (teleports, respawns): look again before the next query.
    m_needFullSync = true;
}

// Raises flags only; the next step or query does the work. With three steps in a frame and no add
// or syncTransforms between them, the first compares fields and the other two follow moved
// transforms alone.
void PhysicsWorld::beginFrame() {
    m_needFullSync = true;
    m_checkFields = true;
}
void PhysicsWorld::endFrame() {
    m_needFullSync = true;
    m_checkFields = true;
}

// The old scene's colliders left one by one (and took their trigger contacts with them);
// objects kept across the load keep their contacts and ignored pairs.
void PhysicsWorld::sceneCleared() {
    m_needFullSync = true;
}

namespace {

enum TriggerEvent { kEnter, kStay, kExit };

struct TriggerCandidates : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<btCollisionObject*> found;
};

}  // namespace

// Only colliders that move by code (characters, kinematic colliders) enter volumes; the
// level's static geometry touching a trigger is not news to anyone.
void PhysicsWorld::updateTriggers() {
    // Gathers the keys of the pairs touching now and holds them against m_triggerPairs from the
    // step before. If that held pairs P and Q and now Q and R touch, R enters, Q stays and P
    // exits. Callbacks wait until both loops are done, because a handler may add or remove
    // colliders and so change the containers being walked.
    std::vector<std::uint64_t> current;
    TriggerCandidates candidates;
    for (Collider* body : m_colliders) {
        if (!body->entersTriggers() || !body->m_body->inWorld) continue;
        btVector3 lo, hi;
        body->m_body->object.getCollisionShape()->getAabb(body->m_body->object.getWorldTransform(), lo, hi);
        candidates.found.clear();
        m_impl->broadphase.aabbTest(lo, hi, candidates);
        for (btCollisionObject* o : candidates.found) {
            Collider* other = colliderOf(o);
            if (other == body || (!body->isTrigger && !other->isTrigger)) continue;
            if (&other->gameObject() == &body->gameObject()) continue;
            const std::uint64_t key = pairKey(body->m_id, other->m_id);
            if (m_ignored.count(key)) continue;
            if (m_impl->overlaps(body->m_body->object, *o)) current.push_back(key);
        }
    }
    // Two bodies that both enter triggers find each other, so a key can turn up twice. The sorted
    // order is also what binary_search relies on further down.
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());

    struct Event {
        TriggerEvent kind;
        Handle<Collider> a, b;
    };
    std::vector<Event> events;
    auto byId = [&](std::uint32_t id) -> Collider* {
        for (Collider* c : m_colliders)
            if (c->m_id == id) return c;
        return nullptr;
    };
    for (std::uint64_t key : current) {
        auto it = m_triggerPairs.find(key);
        if (it != m_triggerPairs.end()) {
            events.push_back({kStay, it->second.a, it->second.b});
            continue;
        }
        Collider* a = byId(std::uint32_t(key >> 32));
        Collider* b = byId(std::uint32_t(key));
        if (!a || !b) continue;
        m_triggerPairs[key] = {Handle<Collider>(a), Handle<Collider>(b)};
        events.push_back({kEnter, Handle<Collider>(a), Handle<Collider>(b)});
    }
    for (auto it = m_triggerPairs.begin(); it != m_triggerPairs.end();) {
        if (!std::binary_search(current.begin(), current.end(), it->first)) {
            events.push_back({kExit, it->second.a, it->second.b});
            it = m_triggerPairs.erase(it);
        } else {
            ++it;
        }
    }
    // Enters first, then stays, then exits, each in the order found.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& x, const Event& y) { return x.kind < y.kind; });
    for (Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        dispatchTrigger(e.kind, *a, *b);
    }
}

// Tells the components on a's object first, then those on b's. kind carries a TriggerEvent value.
// Nothing is sent when either object is already waiting for destruction before the exchange
// begins.
void PhysicsWorld::dispatchTrigger(int kind, Collider& a, Collider& b) {
    Handle<Collider> ha(a), hb(b);
    // Both still in the world: a handler that disables or deactivates either side ends the
    // exchange. One that destroys its own object still lets the other side hear of the
    // contact (destruction waits for the end of the frame), but later steps say nothing.
    auto live = [&] {
        Collider* x = ha.get();
        Collider* y = hb.get();
        return x && y && x->m_world == this && y->m_world == this;
    };
    if (!live() || a.gameObject().destroyPending() || b.gameObject().destroyPending()) return;
    if (kind == kEnter && m_engine.trace().enabled()) {
        Collider& trigger = a.isTrigger ? a : b;
        Collider& other = a.isTrigger ? b : a;
        m_engine.trace().event("trigger_enter", {{"trigger", trigger.gameObject().path()},
                                                 {"other", other.gameObject().path()}});
    }
    auto notify = [&](Collider& receiver, Handle<Collider>& otherHandle) {
        // The component list is copied as handles, because a handler may add or remove components
        // while the loop runs; one added meanwhile is not called for this event.
        std::vector<Handle<Component>> components;
        for (auto& c : receiver.gameObject().components())
            components.emplace_back(c.get());
        for (auto& h : components) {
            if (!live()) return;
            Component* c = h.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            Collider& other = *otherHandle.get();
            if (kind == kEnter)
                c->onTriggerEnter(other);
            else if (kind == kStay)
                c->onTriggerStay(other);
            else
                c->onTriggerExit(other);
        }
    };
    notify(a, hb);
    // Looked up again because handlers on the first side may have destroyed b.
    if (Collider* second = hb.get()) notify(*second, ha);
}

}  // namespace eng
