/*
 * Finds, reads and activates scenes by name or build index, and supplies the prefabs and bases
 * that files name. readGuarded passes this object to the reader as its library, so nested prefabs
 * and bases come back through prefab() and scene(). The immediate, queued and background loads
 * meet in activate(), which empties the engine's scene and builds the new one. load() and
 * loadAsync() only record a request; nothing is read for them until advance() runs.
 */
#include "platform/scene/scene_manager.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_file.hpp"

namespace eng {

SceneManager::SceneManager(Engine& engine) : m_engine(engine) {}
SceneManager::~SceneManager() = default;

bool SceneManager::loadBuildList() {
    std::string path = m_engine.assetPath("scenes/build.json");
    std::ifstream in(path);
    if (!in) {
        Log::warn("scene", path + ": no build list; scenes load by name only");
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    const nlohmann::json* list = &j;
    if (j.is_object() && j.contains("scenes")) list = &j["scenes"];
    if (j.is_discarded() || !list->is_array()) {
        Log::error("scene", path + ": the build list should be a JSON list of scene names");
        return false;
    }
    // Cleared only once the file has passed its checks, so a failed reload keeps the old list.
    m_buildList.clear();
    // A null entry keeps its index free for a scene still to come, so the indices after it
    // stay where the game expects them; a broken entry is kept free the same way.
    for (auto& e : *list)
        if (e.is_string()) {
            m_buildList.push_back(e.get<std::string>());
        } else {
            if (!e.is_null())
                Log::error("scene", path + ": build list entry is not a scene name: " + e.dump());
            m_buildList.emplace_back();
        }
    return true;
}

// The first match wins for a name listed twice. With ["Menu", null, "Gym"], "Gym" gives 2 and ""
// gives -1.
int SceneManager::buildIndexOf(std::string_view name) const {
    if (name.empty()) return -1;  // a free slot is no scene's index
    auto it = std::find(m_buildList.begin(), m_buildList.end(), name);
    return it == m_buildList.end() ? -1 : int(it - m_buildList.begin());
}

// A free slot and an index out of range both give "", so callers test for an empty name alone.
std::string SceneManager::nameOf(int index) const {
    if (index < 0 || index >= int(m_buildList.size())) return {};
    return m_buildList[std::size_t(index)];
}

std::string SceneManager::scenePath(std::string_view name) const {
    return m_engine.assetPath("scenes/" + std::string(name) + ".json");
}

std::shared_ptr<SceneData> SceneManager::readGuarded(const std::string& path, SceneFileKind kind) const {
    // Prefabs inside prefabs and bases of bases: a real file needs a handful of levels.
    constexpr std::size_t kMaxNesting = 32;
    // The reader can come back into this method for a nested file, so m_reading holds the chain of
    // open files: while A reads B, a B that names A finds A's path here.
    if (std::find(m_reading.begin(), m_reading.end(), path) != m_reading.end()) {
        Log::error("scene", path + ": contains itself (through its prefabs or its base)");
        return nullptr;
    }
    if (m_reading.size() >= kMaxNesting) {
        Log::error("scene", path + ": prefabs and bases nest more than " + std::to_string(kMaxNesting) +
                                " files deep; not read");
        return nullptr;
    }
    m_reading.push_back(path);
    auto data = readSceneFile(path, this, kind);
    // Popped when the read gives null too; a path left behind would make the next read of that
    // file look like a cycle.
    m_reading.pop_back();
    return data;
}

namespace {

// Whether FOLDER holds NAME.json. Names arrive from outside (the command line, a room's master
// over the network), so a name is looked for among the files the build ships in that folder
// and never joined into a path unchecked: "../x" or "/etc/x" are no file's name there.
bool shipped(const std::string& folder, std::string_view name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        // Only the folder itself is walked, not its subfolders, and the stem must match exactly:
        // "Gym" finds Gym.json.
        if (p.extension() == ".json" && p.stem().string() == name && it->is_regular_file(ec)) return true;
    }
    return false;
}

}  // namespace

// build.json sits in the same folder but holds the build list, so its name is refused as a scene.
bool SceneManager::hasScene(std::string_view name) const {
    return name != "build" && shipped(m_engine.assetPath("scenes"), name);
}

bool SceneManager::hasPrefab(std::string_view name) const {
    return shipped(m_engine.assetPath("prefabs"), name);
}

std::shared_ptr<SceneData> SceneManager::read(std::string_view name) const {
    if (!hasScene(name)) {
        Log::error("scene", "no scene called '" + std::string(name) + "' in " + m_engine.assetPath("scenes"));
        return nullptr;
    }
    return readGuarded(scenePath(name), SceneFileKind::Scene);
}

std::shared_ptr<SceneData> SceneManager::scene(std::string_view name) const {
    return read(name);
}

std::shared_ptr<SceneData> SceneManager::prefab(std::string_view name) const {
    // A prefab enters the cache only after its whole read, so one that contains itself misses here
    // and is stopped in readGuarded.
    if (auto it = m_prefabs.find(name); it != m_prefabs.end()) return it->second;
    if (!hasPrefab(name)) {
        Log::error("scene",
                   "no prefab called '" + std::string(name) + "' in " + m_engine.assetPath("prefabs"));
        return nullptr;
    }
    auto data =
        readGuarded(m_engine.assetPath("prefabs/" + std::string(name) + ".json"), SceneFileKind::Prefab);
    // Broken prefabs are not cached, so a fixed file is picked up by the next load.
    if (data) m_prefabs.emplace(std::string(name), data);
    return data;
}

GameObject& SceneManager::copyObject(Scene& scene, const GameObject& original, Transform* parent) {
    return cloneObject(scene, original, parent);
}

GameObject* SceneManager::buildPrefab(Scene& scene, std::string_view name, Transform* parent) {
    auto data = prefab(name);
    return data ? eng::buildPrefab(scene, *data, parent) : nullptr;
}

// Callers bring data already parsed, so a bad file is found out before the old scene is cleared.
// The name is set before the build, so code awakened by it already sees the new currentName().
bool SceneManager::activate(const std::string& name, const SceneData& data) {
    m_engine.scene().clear();
    m_engine.notifySceneCleared();
    m_current = name;
    buildScene(m_engine.scene(), data);
    if (m_engine.trace().enabled())
        m_engine.trace().event("scene_loaded", {{"name", name}, {"index", std::int64_t(buildIndexOf(name))}});
    Log::info("scene", "loaded scene '" + name + "'");
    return true;
}

bool SceneManager::loadNow(std::string_view name) {
    auto data = read(name);
    if (!data) {
        Log::error("scene", "scene '" + std::string(name) + "' not loaded; keeping '" + m_current + "'");
        return false;
    }
    return activate(std::string(name), *data);
}

bool SceneManager::loadNow(std::string_view name, const SceneData& data) {
    return activate(std::string(name), data);
}

bool SceneManager::loadNow(int index) {
    std::string name = nameOf(index);
    if (name.empty()) {
        Log::error("scene", "no scene at build index " + std::to_string(index));
        return false;
    }
    return loadNow(name);
}

// There is one slot: a second call before advance() replaces the first. The name is not checked
// here; a bad one is logged when advance() tries it, and the current scene stays.
void SceneManager::load(std::string_view name) {
    m_pending = std::string(name);
}

void SceneManager::load(int index) {
    std::string name = nameOf(index);
    if (name.empty()) {
        Log::error("scene", "no scene at build index " + std::to_string(index));
        return;
    }
    m_pending = name;
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>();
    op->m_name = std::string(name);
    m_async.push_back(op);
    return op;
}

std::shared_ptr<AsyncLoad> SceneManager::loadAsync(int index) {
    std::string name = nameOf(index);
    // The caller gets a handle even for a bad index; marked failed and done here, it is never
    // read, and the next advance() removes it.
    auto op = loadAsync(name);
    if (name.empty()) {
        Log::error("scene", "no scene at build index " + std::to_string(index));
        op->m_failed = true;
        op->m_done = true;
    }
    return op;
}

void SceneManager::advance() {
    // Background loads: read and check the file in one frame, then wait for activation.
    for (auto& op : m_async) {
        if (op->m_done) continue;
        // Stage 0 still has to be read; stage 1 holds its data and waits. Reading and activating
        // take separate calls, so progress goes 0, 0.9, 1 over at least two. A queued load() holds
        // activation back until a later call.
        if (op->m_stage == 0) {
            op->m_data = read(op->m_name);
            if (!op->m_data) {
                op->m_failed = true;
                op->m_done = true;
                op->m_progress = 1.f;
                continue;
            }
            op->m_stage = 1;
            op->m_progress = 0.9f;
        } else if (op->allowSceneActivation && !m_pending) {
            activate(op->m_name, *op->m_data);
            op->m_data.reset();
            op->m_progress = 1.f;
            op->m_done = true;
            // Only one scene change per frame.
            break;
        }
    }
    std::erase_if(m_async, [](auto& op) { return op->m_done; });
    if (m_pending) {
        // Copied and cleared before loading, so a load() made while the new scene is built is kept
        // for the next call. A load that fails is not retried.
        std::string name = *m_pending;
        m_pending.reset();
        loadNow(name);
    }
}

}  // namespace eng
