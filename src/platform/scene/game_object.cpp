/*
 * Keeps an object's component list and its cached active state in step with the scene. New
 * components, made from a type or a registered name, pass through attach, which reports them to
 * the scene. Activation and re-parenting both end in refreshActiveInHierarchy, which passes a
 * change down the tree.
 */
#include "platform/scene/game_object.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/registry.hpp"
#include "platform/scene/routine_scheduler.hpp"
#include "platform/scene/scene.hpp"

namespace eng {

GameObject::GameObject(Scene& scene, std::string n)
    : name(std::move(n)), m_scene(scene), m_transform(*this) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const {
    return m_scene.engine();
}

std::string GameObject::path() const {
    // Built from the leaf up by putting each ancestor in front: "/Name", then "/Child/Name", then
    // "/Root/Child/Name".
    std::string p = "/" + name;
    for (const Transform* t = m_transform.parent(); t; t = t->parent())
        p = "/" + t->gameObject().name + p;
    return p;
}

void GameObject::attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The back pointer and the ownership are in place before the scene hears of the component,
    // because lookups made through the component go by way of its object.
    c.m_gameObject = this;
    m_components.push_back(std::move(component));
    m_scene.componentAdded(c);
}

Component* GameObject::addComponent(std::string_view typeName) {
    auto c = ComponentRegistry::instance().create(typeName);
    if (!c) {
        Log::error("scene", "unknown component type '" + std::string(typeName) + "' on '" + name + "'");
        return nullptr;
    }
    Component* raw = c.get();
    attach(std::move(c));
    return raw;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : m_components)
        if (!c->m_destroyPending && c->typeName() == typeName) return c.get();
    return nullptr;
}

void GameObject::setActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    refreshActiveInHierarchy();
}

void GameObject::parentChanged() {
    ++m_scene.m_structureVersion;
    refreshActiveInHierarchy();
}

void GameObject::refreshActiveInHierarchy() {
    Transform* p = m_transform.parent();
    bool now = m_activeSelf && (!p || p->gameObject().activeInHierarchy());
    if (now == m_activeInHierarchy) {
        // Children may still differ when this object was re-parented under an inactive one.
        return;
    }
    // Stored before the recursion below, since each child works out its own state from this flag.
    // A child with activeSelf true under a parent that just went inactive gets true && false, so
    // it goes inactive too.
    m_activeInHierarchy = now;
    if (!now) {
        // Routines end with their object's deactivation.
        for (auto& c : m_components)
            m_scene.routines().stopAll(*c);
    }
    // By index, with the size read again each time: a handler that adds a component may reallocate
    // the list, which would invalidate iterators.
    for (std::size_t i = 0; i < m_components.size(); ++i)
        m_components[i]->refreshLive();
    // Copy: enable handlers may re-parent children.
    auto children = m_transform.children();
    for (Transform* c : children)
        c->gameObject().refreshActiveInHierarchy();
}

}  // namespace eng
