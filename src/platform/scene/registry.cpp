/*
 * Keeps two maps, one from name to factory for creating components from scene data, and one from
 * type to name for the way back.
 */
#include "platform/scene/registry.hpp"

#include "platform/core/log.hpp"
#include "platform/scene/component.hpp"

namespace eng {

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::addType(std::string name, std::type_index type, Factory factory) {
    if (auto it = m_factories.find(name); it != m_factories.end()) {
        if (it->second.type == type) return true;
        Log::warn("registry", "component name given to two types: " + name);
    }
    // This map copies the name before the next line moves it away. A name clash has only been
    // logged by now, so the later type takes over the name.
    m_names.insert_or_assign(type, name);
    m_factories.insert_or_assign(std::move(name), Entry{type, std::move(factory)});
    return true;
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view name) const {
    auto it = m_factories.find(name);
    if (it == m_factories.end()) return nullptr;
    return it->second.factory();
}

bool ComponentRegistry::has(std::string_view name) const {
    return m_factories.find(name) != m_factories.end();
}

std::string_view ComponentRegistry::nameOf(const Component& c) const {
    // typeid on a polymorphic reference gives the dynamic type, so a derived component finds its
    // own name.
    return nameOf(typeid(c));
}

// The view points into the map's string, so it must not outlive that entry or a change to it.
std::string_view ComponentRegistry::nameOf(std::type_index type) const {
    auto it = m_names.find(type);
    return it == m_names.end() ? std::string_view{} : std::string_view(it->second);
}

}  // namespace eng
