/*
 * A node of the scene tree that owns its components and holds its transform by value. Component
 * searches use dynamic_cast, so asking for a base class also finds derived components, and they
 * pass over those waiting to be destroyed. Searches of children or parents follow the transform
 * links. Active state is kept twice: the object's own switch, and the cached result of combining
 * it with the ancestors.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/object.hpp"
#include "platform/scene/transform.hpp"

namespace eng {

class Scene;
class Engine;

class GameObject final : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    Scene& scene() const { return m_scene; }
    Engine& engine() const;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }
    bool destroyPending() const { return m_destroyPending; }
    // "/Root/Child/Name": the path scene data uses to reference this object.
    std::string path() const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        attach(std::move(owned));
        return ref;
    }
    // By registered type name; null (and a log line) for an unknown type.
    Component* addComponent(std::string_view typeName);

    // The first match in the order of attachment, so with two components of type T the one added
    // earlier wins.
    template <class T>
    T* getComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyPending)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (!c->m_destroyPending)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its children depth first; inactive ones only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search of its whole branch, since nothing below it can be
        // active in the hierarchy either.
        if (!includeInactive && !m_activeInHierarchy) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Transform* c : m_transform.children())
            if (auto* t = c->gameObject().getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        // Starts at this object, so its own component wins over an ancestor's. Active state plays
        // no part here, unlike in the search of children.
        for (const Transform* t = &m_transform; t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }
    Component* getComponent(std::string_view typeName) const;
    // The raw list, which still holds components waiting to be destroyed; the getComponent
    // searches leave those out.
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

  private:
    friend class Scene;
    friend class Transform;
    friend class Component;

    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !m_activeInHierarchy) return;
        // Straight into the one list: a list per object would cost an allocation each.
        for (auto& c : m_components)
            if (!c->m_destroyPending)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        // Appending before descending gives the same order as getComponentInChildren: parent
        // first, then each child's whole branch.
        for (Transform* c : m_transform.children())
            c->gameObject().collectInChildren(out, includeInactive);
    }
    void attach(std::unique_ptr<Component> component);
    void parentChanged();
    void refreshActiveInHierarchy();

    Scene& m_scene;
    // Declared before the components, so it is destroyed after them and still exists while their
    // destructors run.
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
    bool m_activeSelf = true;
    // Cached m_activeSelf combined with the parent's cached value. refreshActiveInHierarchy keeps
    // it current, so reading it needs no walk up the tree.
    bool m_activeInHierarchy = true;
    bool m_destroyPending = false;
    bool m_removed = false;  // destroyed; freed at the scene's next sweep
};

template <class T>
T* Component::getComponent() const {
    return m_gameObject->getComponent<T>();
}

template <class T>
bool assignFromGameObject(Handle<T>& handle, GameObject& object) {
    if constexpr (std::is_same_v<T, GameObject>) {
        handle.reset(&object);
        return true;
    } else {
        // The handle is reset with whatever the search returns, so a failed search does not leave
        // the earlier target in place; the false result tells the caller.
        T* c = object.getComponent<T>();
        handle.reset(c);
        return c != nullptr;
    }
}

}  // namespace eng
