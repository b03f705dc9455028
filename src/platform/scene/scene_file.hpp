#pragma once

// Scene and prefab files (JSON). A scene file:
//
//   { "objects": [ OBJECT, ... ] }
//
// OBJECT:
//   { "name": "Floor", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": [pitch, yaw, roll] or [x, y, z, w], "scale": [x, y, z],
//     "components": [ { "type": "BoxCollider", "enabled": true, "size": [20, 1, 20] }, ... ],
//     "children": [ OBJECT, ... ] }
//
// A prefab file (assets/prefabs/NAME.json) is one OBJECT. A prefab instance in a scene:
//   { "prefab": "Player", "name": ..., "position": ..., (any OBJECT key),
//     "components": [ ... ],   entries override the prefab's first component of that type, or add one
//     "children": [ ... ],     added under the prefab's root
//     "overrides": { "Camera/Head": { "active": false, "components": [ ... ] } } }
//
// References in fields: "/A/B" is a path from the scene's roots; "A/B" (no leading slash) is
// relative to the root of the file it is written in (a prefab's root, or the scene's roots);
// "." is that root itself; { "object": PATH, "component": "Type" } names a component;
// null clears it. A field naming a component type takes the first such component of the object.
//
// A variant names another file of its kind as its "base" and lists only what differs
// ({ "base": "Gym", "objects": { "/Player": { "prefab": "ParkourPlayerBase" } } }); the edits
// it may make are described in scene_variants.hpp.

#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Scene;
class GameObject;
class Transform;
class Component;
class SceneData;

// Where the names written in a file lead: prefab instances name files in the prefab folder,
// a variant's base names a file of its own kind. The scene manager is the library the game
// reads through.
class SceneLibrary {
  public:
    virtual ~SceneLibrary() = default;
    // assets/prefabs/NAME.json, read once and kept; null (after a log line) when missing or broken.
    virtual std::shared_ptr<SceneData> prefab(std::string_view name) const = 0;
    // assets/scenes/NAME.json; null (after a log line) when missing or broken.
    virtual std::shared_ptr<SceneData> scene(std::string_view name) const = 0;
};

// What a file is read as. A variant ("base": NAME, see scene_variants.hpp) must be read as one
// or the other, since its base is a file of the same kind; any other file is told apart by its
// content (a scene has "objects", a prefab is one object).
enum class SceneFileKind { Detect, Scene, Prefab };

// A parsed scene or prefab file, with the prefabs it names already read.
class SceneData {
  public:
    struct Impl;
    explicit SceneData(std::unique_ptr<Impl> impl);
    ~SceneData();
    const Impl& impl() const { return *m_impl; }
    const std::string& source() const;

  private:
    std::unique_ptr<Impl> m_impl;
};

// Reads and checks a file: JSON syntax, structure, component types and prefab names. On a
// fault returns null and logs the file and where in it the fault is. Without a library,
// prefab instances are not checked and build as nothing.
std::shared_ptr<SceneData> readSceneFile(const std::string& path, const SceneLibrary* library,
                                         SceneFileKind kind = SceneFileKind::Detect);
std::shared_ptr<SceneData> parseSceneText(std::string_view text, const std::string& source,
                                          const SceneLibrary* library,
                                          SceneFileKind kind = SceneFileKind::Detect);

// Creates the file's objects (inside a Scene::Batch, so awake runs after references resolve).
void buildScene(Scene& scene, const SceneData& data);
GameObject* buildPrefab(Scene& scene, const SceneData& data, Transform* parent);
// Deep copy with references inside the copied tree remapped to the copies.
GameObject& cloneObject(Scene& scene, const GameObject& original, Transform* parent);

// Every object (path, name, tag, layer, active, world position and rotation) and every
// component (type, enabled, listed fields), as stable JSON text.
std::string dumpScene(const Scene& scene);
std::string dumpComponent(Component& component);

}  // namespace eng
