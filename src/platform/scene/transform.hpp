#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.hpp"

namespace eng {

class GameObject;
class Transform;

// Told whenever a transform's world pose changes (it moved, turned, was rescaled or
// re-parented, or something above it did), so what follows it need not look every frame.
class TransformObserver {
  public:
    virtual void transformChanged(Transform& transform) = 0;

  protected:
    ~TransformObserver() = default;
};

// Position, rotation and scale of a game object, relative to its parent. World values are
// derived on demand and cached until something above changes.
class Transform {
  public:
    explicit Transform(GameObject& owner) : m_owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return m_owner; }

    Vec3 localPosition() const { return m_localPosition; }
    Quat localRotation() const { return m_localRotation; }
    Vec3 localScale() const { return m_localScale; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat r);
    void setLocalScale(Vec3 s);
    // Both at once: what is below is told of one change instead of two (a bone posed).
    void setLocalPositionAndRotation(Vec3 p, Quat r);
    Vec3 localEulerAngles() const { return eng::eulerAngles(m_localRotation); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(euler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat r);
    void setPositionAndRotation(Vec3 p, Quat r);
    Vec3 eulerAngles() const { return eng::eulerAngles(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(euler(degrees)); }

    Vec3 forward() const { return rotation() * axis::forward; }
    Vec3 right() const { return rotation() * axis::right; }
    Vec3 up() const { return rotation() * axis::up; }
    void setForward(Vec3 f) { setRotation(lookRotation(f)); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(Vec3 d) const { return inverse(rotation()) * d; }
    Vec3 transformVector(Vec3 v) const;

    void translate(Vec3 delta, bool worldSpace = false);
    // Turns by `degrees` about an axis in local (default) or world space.
    void rotate(Vec3 axisOfTurn, float degrees, bool worldSpace = false);
    void rotate(Vec3 eulerDegrees, bool worldSpace = false);
    void lookAt(Vec3 target, Vec3 worldUp = axis::up);

    Transform* parent() const { return m_parent; }
    // Keeps the world pose by default, as moving an object in a scene does.
    void setParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const { return m_children.size(); }
    Transform& child(std::size_t i) const { return *m_children[i]; }
    const std::vector<Transform*>& children() const { return m_children; }
    Transform& root();
    const Transform& root() const;
    // Child by relative path "A/B", or null.
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& other) const;
    std::size_t siblingIndex() const;
    void setSiblingIndex(std::size_t index);

    // Bumped whenever the world pose changes; colliders and renderers compare it to know
    // when to follow.
    std::uint64_t version() const { return m_version; }
    // An observer stays until it is taken off; it must be taken off before it goes away.
    void addObserver(TransformObserver& observer) { m_observers.push_back(&observer); }
    void removeObserver(TransformObserver& observer);

  private:
    void markDirty();

    GameObject& m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vec3 m_localPosition{0.f};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1.f};
    mutable Mat4 m_world{1.f};
    mutable bool m_dirty = true;
    std::uint64_t m_version = 1;
    std::vector<TransformObserver*> m_observers;

    friend class GameObject;
    friend class Scene;
};

}  // namespace eng
