/*
 * Stores each transform's position, rotation and scale relative to its parent and derives world
 * values from the parent chain. Setters write the local fields and then call markDirty(), which
 * spreads the change down the subtree; localToWorld() rebuilds its matrix on the next read. World
 * setters first convert into the parent's space. setParent() keeps the child lists and the scene's
 * root list in step with the parent pointers.
 */
#include "platform/scene/transform.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/game_object.hpp"
#include "platform/scene/scene.hpp"

namespace eng {

// The flag is set before the observers run, so one that reads this transform gets the new pose.
// There is no early exit when already dirty: each change must bump the version and reach the
// observers, even if nobody read the matrix in between.
void Transform::markDirty() {
    m_dirty = true;
    ++m_version;
    for (TransformObserver* o : m_observers)
        o->transformChanged(*this);
    for (Transform* c : m_children)
        c->markDirty();
}

void Transform::removeObserver(TransformObserver& observer) {
    std::erase(m_observers, &observer);
}

void Transform::setLocalPosition(Vec3 p) {
    m_localPosition = p;
    markDirty();
}

void Transform::setLocalRotation(Quat r) {
    m_localRotation = glm::normalize(r);
    markDirty();
}

void Transform::setLocalPositionAndRotation(Vec3 p, Quat r) {
    m_localPosition = p;
    m_localRotation = glm::normalize(r);
    markDirty();
}

void Transform::setLocalScale(Vec3 s) {
    m_localScale = s;
    markDirty();
}

const Mat4& Transform::localToWorld() const {
    if (m_dirty) {
        // Read right to left: scale, then turn, then move. With scale 2, no turn and position
        // (5,0,0), local point (1,0,0) lands at (7,0,0).
        Mat4 local = glm::translate(Mat4(1.f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                     glm::scale(Mat4(1.f), m_localScale);
        // The recursive call refreshes stale ancestors first, so a read deep in the tree is right
        // whatever was read before.
        m_world = m_parent ? m_parent->localToWorld() * local : local;
        m_dirty = false;
    }
    return m_world;
}

Mat4 Transform::worldToLocal() const {
    return glm::inverse(localToWorld());
}

Vec3 Transform::position() const {
    if (!m_parent) return m_localPosition;
    // Column 3 of the matrix holds the translation.
    return Vec3(localToWorld()[3]);
}

Quat Transform::rotation() const {
    if (!m_parent) return m_localRotation;
    return glm::normalize(m_parent->rotation() * m_localRotation);
}

// Multiplies the scales axis by axis and ignores rotation, so it is only approximate below a
// turned parent with uneven scale.
Vec3 Transform::lossyScale() const {
    if (!m_parent) return m_localScale;
    return m_parent->lossyScale() * m_localScale;
}

void Transform::setPosition(Vec3 p) {
    m_localPosition = m_parent ? m_parent->inverseTransformPoint(p) : p;
    markDirty();
}

void Transform::setRotation(Quat r) {
    // World rotation is parent * local, so the local one is the parent's inverse times the wanted
    // rotation.
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * r : r);
    markDirty();
}

void Transform::setPositionAndRotation(Vec3 p, Quat r) {
    m_localPosition = m_parent ? m_parent->inverseTransformPoint(p) : p;
    m_localRotation = glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * r : r);
    markDirty();
}

Vec3 Transform::transformPoint(Vec3 p) const {
    return Vec3(localToWorld() * Vec4(p, 1.f));
}
Vec3 Transform::inverseTransformPoint(Vec3 p) const {
    return Vec3(worldToLocal() * Vec4(p, 1.f));
}
Vec3 Transform::transformVector(Vec3 v) const {
    // A w of 0 leaves the translation out, while rotation and scale still apply;
    // transformDirection() applies rotation alone.
    return Vec3(localToWorld() * Vec4(v, 0.f));
}

void Transform::translate(Vec3 delta, bool worldSpace) {
    setPosition(position() + (worldSpace ? delta : transformDirection(delta)));
}

// A world-space turn is multiplied on the left of the world rotation, a local one on the right of
// the local rotation; swapping the sides would turn about the wrong axes.
void Transform::rotate(Vec3 axisOfTurn, float degrees, bool worldSpace) {
    Quat turn = angleAxis(degrees, axisOfTurn);
    if (worldSpace)
        setRotation(turn * rotation());
    else
        setLocalRotation(m_localRotation * turn);
}

void Transform::rotate(Vec3 eulerDegrees, bool worldSpace) {
    Quat turn = euler(eulerDegrees);
    if (worldSpace)
        setRotation(turn * rotation());
    else
        setLocalRotation(m_localRotation * turn);
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation is kept.
    if (sqrMagnitude(d) > 1e-12f) setRotation(lookRotation(d, worldUp));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent || parent == this) return;
    if (parent && parent->isChildOf(*this)) return;  // would make a loop
    // The world pose must be read while the old parent is still linked; after the switch these
    // calls would answer for the new one.
    Vec3 p = position();
    Quat r = rotation();
    Vec3 s = lossyScale();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        m_owner.scene().detachRoot(m_owner);
    }
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    else
        m_owner.scene().attachRoot(m_owner);
    if (worldPositionStays) {
        m_localPosition = parent ? parent->inverseTransformPoint(p) : p;
        m_localRotation = glm::normalize(parent ? glm::inverse(parent->rotation()) * r : r);
        Vec3 ps = parent ? parent->lossyScale() : Vec3(1.f);
        // Divides the parent's scale out per axis: world scale 6 under a parent of 2 becomes local
        // 3. An axis where the parent's scale is 0 takes the world value, avoiding a division by
        // zero.
        m_localScale =
            Vec3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z);
    }
    markDirty();
    // Comes last, when the links and the pose are final.
    m_owner.parentChanged();
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return *t;
}

const Transform& Transform::root() const {
    const Transform* t = this;
    while (t->m_parent)
        t = t->m_parent;
    return *t;
}

// Walks one path part at a time, taking the first child with that name and never trying a later
// namesake. Empty parts and "." are skipped, so "A//B" equals "A/B"; ".." goes up and gives null
// above a root. An empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!t->m_parent) return nullptr;
            t = t->m_parent;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : t->m_children)
            if (c->m_owner.name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &other) return true;
    return false;
}

std::size_t Transform::siblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_owner.scene().rootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    return std::size_t(it - list.begin());
}

// The index counts positions after this transform is taken out: in A, B, C, moving A to 1 gives B,
// A, C. A larger index puts it at the end; roots are left as they are.
void Transform::setSiblingIndex(std::size_t index) {
    if (!m_parent) return;
    auto& list = m_parent->m_children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    index = std::min(index, list.size());
    list.insert(list.begin() + std::ptrdiff_t(index), this);
}

}  // namespace eng
