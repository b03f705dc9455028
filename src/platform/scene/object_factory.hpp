#pragma once

// How a scene makes objects from data it does not read itself: prefab files and deep copies.
// The scene files' side provides it (the engine hands its scene manager to the scene), so the
// object model never includes the file formats.

#include <string_view>

namespace eng {

class GameObject;
class Scene;
class Transform;

class ObjectFactory {
  public:
    virtual ~ObjectFactory() = default;
    // A deep copy of `original` and its children, references inside the copied tree remapped.
    virtual GameObject& copyObject(Scene& scene, const GameObject& original, Transform* parent) = 0;
    // The objects of assets/prefabs/NAME.json; null (after a log line) when it cannot be read.
    virtual GameObject* buildPrefab(Scene& scene, std::string_view name, Transform* parent) = 0;
};

}  // namespace eng
