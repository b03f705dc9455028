#pragma once

// Component types by name, so scene data can say "type": "BoxCollider". Each component's .cpp
// registers it once:
//
//     ENG_COMPONENT(BoxCollider);

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace eng {

class Component;

class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& instance();

    template <class T>
    bool add(std::string_view name) {
        return addType(std::string(name), typeid(T), [] { return std::make_unique<T>(); });
    }
    bool addType(std::string name, std::type_index type, Factory factory);

    std::unique_ptr<Component> create(std::string_view name) const;
    bool has(std::string_view name) const;
    // The registered name of a component's dynamic type ("" when unregistered).
    std::string_view nameOf(const Component& c) const;
    std::string_view nameOf(std::type_index type) const;

  private:
    std::map<std::string, Factory, std::less<>> m_factories;
    std::map<std::type_index, std::string> m_names;
};

}  // namespace eng

#define ENG_COMPONENT_CAT2(a, b) a##b
#define ENG_COMPONENT_CAT(a, b) ENG_COMPONENT_CAT2(a, b)
#define ENG_COMPONENT(Type)                                                           \
    [[maybe_unused]] static const bool ENG_COMPONENT_CAT(kRegistered_, __COUNTER__) = \
        ::eng::ComponentRegistry::instance().add<Type>(#Type)
#define ENG_COMPONENT_AS(Type, Name)                                                  \
    [[maybe_unused]] static const bool ENG_COMPONENT_CAT(kRegistered_, __COUNTER__) = \
        ::eng::ComponentRegistry::instance().add<Type>(Name)
