#pragma once

// Component types by name, so scene data can say "type": "BoxCollider". Each library lists its
// types in one registration function (platform/physics/registration.hpp and the like), and the
// program calls those before it loads a scene.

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
    // Adding the same name for the same type again changes nothing, so a registration function
    // may run more than once (each test program and each run of the game calls it).
    bool addType(std::string name, std::type_index type, Factory factory);

    std::unique_ptr<Component> create(std::string_view name) const;
    bool has(std::string_view name) const;
    // The registered name of a component's dynamic type ("" when unregistered).
    std::string_view nameOf(const Component& c) const;
    std::string_view nameOf(std::type_index type) const;

  private:
    struct Entry {
        std::type_index type;
        Factory factory;
    };
    std::map<std::string, Entry, std::less<>> m_factories;
    std::map<std::type_index, std::string> m_names;
};

}  // namespace eng
