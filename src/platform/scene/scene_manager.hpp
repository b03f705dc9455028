#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/object_factory.hpp"
#include "platform/scene/scene_file.hpp"

namespace eng {

class Engine;

// A background load: completes over frames and reports progress. With activation held back
// it stops at 0.9, as the menus' loading screens expect, until activation is allowed.
class AsyncLoad {
  public:
    float progress() const { return m_progress; }
    bool isDone() const { return m_done; }
    bool failed() const { return m_failed; }
    bool allowSceneActivation = true;

  private:
    friend class SceneManager;
    std::string m_name;
    std::shared_ptr<SceneData> m_data;
    float m_progress = 0.f;
    bool m_done = false;
    bool m_failed = false;
    int m_stage = 0;
};

// The build list (assets/scenes/build.json: index -> scene name) and scene loading. It is the
// library scene files read prefabs through, and the factory the scene makes prefabs and copies
// with.
class SceneManager final : public SceneLibrary, public ObjectFactory {
  public:
    explicit SceneManager(Engine& engine);
    ~SceneManager() override;

    // Reads the build list; false (with a log line) when it is missing or broken.
    bool loadBuildList();
    const std::vector<std::string>& buildList() const { return m_buildList; }
    int buildIndexOf(std::string_view name) const;  // -1 when not in the list
    std::string nameOf(int buildIndex) const;       // "" when out of range

    // Immediate: replaces the current scene now. False, keeping the scene it had, when the
    // file cannot be read or parsed.
    bool loadNow(std::string_view name);
    bool loadNow(int buildIndex);
    // Replaces the current scene now with `data` (a scene file's text changed in memory), under
    // the name `name`, as if that scene had been loaded.
    bool loadNow(std::string_view name, const SceneData& data);
    // At the end of this frame (the usual way from game code).
    void load(std::string_view name);
    void load(int buildIndex);
    std::shared_ptr<AsyncLoad> loadAsync(std::string_view name);
    std::shared_ptr<AsyncLoad> loadAsync(int buildIndex);

    const std::string& currentName() const { return m_current; }
    int currentIndex() const { return buildIndexOf(m_current); }

    // --- driven by the engine (frame step 8) ---
    void advance();
    // Parses a scene file without touching the running scene (also used by tests).
    std::shared_ptr<SceneData> read(std::string_view name) const;
    // assets/prefabs/NAME.json, read once and kept; null when missing or broken.
    std::shared_ptr<SceneData> prefab(std::string_view name) const override;
    // Forgets the prefabs read so far (they are read again when next needed): memory back on a
    // low-memory warning.
    void dropCachedPrefabs() { m_prefabs.clear(); }
    // The same as read(): the library's way in, for variants' bases.
    std::shared_ptr<SceneData> scene(std::string_view name) const override;
    GameObject& copyObject(Scene& scene, const GameObject& original, Transform* parent) override;
    GameObject* buildPrefab(Scene& scene, std::string_view name, Transform* parent) override;
    std::string scenePath(std::string_view name) const;
    // Whether assets/scenes or assets/prefabs holds a file of this name. Only such names are
    // read: a name from the command line or the network never becomes a path by itself.
    bool hasScene(std::string_view name) const;
    bool hasPrefab(std::string_view name) const;

  private:
    std::shared_ptr<SceneData> readGuarded(const std::string& path, SceneFileKind kind) const;
    bool activate(const std::string& name, const SceneData& data);

    Engine& m_engine;
    std::vector<std::string> m_buildList;
    std::string m_current;
    std::optional<std::string> m_pending;
    std::vector<std::shared_ptr<AsyncLoad>> m_async;
    mutable std::map<std::string, std::shared_ptr<SceneData>, std::less<>> m_prefabs;
    // Files being read, innermost last: guards against a prefab that contains itself and a
    // variant that is its own base.
    mutable std::vector<std::string> m_reading;
};

}  // namespace eng
