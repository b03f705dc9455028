/*
 * Turns JSON text into game objects and back into text, and copies object trees. parseSceneText
 * parses the text, merges a variant with its base, and checks structure and nesting, so the
 * Builder can later read names, tags and list shapes without testing them again. The Builder
 * creates objects and components first and collects references as pending entries, which it
 * resolves when the whole file exists. Building and cloning each run inside a scene batch, so
 * components wake with their references already set. Components describe their data in one
 * fields() method, which serves reading, dumping and copying, depending on the reader or writer
 * passed in.
 */
#include "platform/scene/scene_file.hpp"

#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/format.hpp"
#include "platform/core/log.hpp"
#include "platform/scene/json_fields.hpp"
#include "platform/scene/registry.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_variants.hpp"

namespace eng {

struct SceneData::Impl {
    std::string source;
    // For a variant this ends up holding the merged document, not the text that was read.
    Json json;
    // Set when the document is a single object and not a scene with an "objects" list.
    bool prefabFile = false;
    std::string base;  // the file this one is a variant of, if it is one
    // The prefabs its instances name, read when the file was checked.
    std::map<std::string, std::shared_ptr<SceneData>, std::less<>> prefabs;
};

SceneData::SceneData(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
SceneData::~SceneData() = default;
const std::string& SceneData::source() const {
    return m_impl->source;
}

namespace {

// --- checking ------------------------------------------------------------------------------

// The deepest a file may nest arrays and objects: about 120 objects inside each other, far more
// than any real scene, and little enough that walking it recursively stays safe.
constexpr std::size_t kMaxNesting = 256;

// The path of the first node deeper than kMaxNesting, found without recursion; empty when the
// document is within the limit. Only the start of a long path is spelled out.
std::string tooDeep(const Json& root) {
    // A visited array or object. The parent index links it back to the root, so a path is put
    // together just for the node that breaks the limit.
    struct Node {
        const Json* json;
        std::size_t depth;
        std::size_t parent;  // index in `seen`, or npos for the root
        std::string key;
    };
    std::vector<Node> seen;
    std::vector<std::size_t> todo;
    seen.push_back({&root, 1, std::string::npos, {}});
    todo.push_back(0);
    while (!todo.empty()) {
        std::size_t at = todo.back();
        todo.pop_back();
        // A copy, not a reference: the push_back below can reallocate seen while this node is
        // still in use.
        const Node node = seen[at];
        // The root counts as depth 1, so 256 levels pass and the 257th is refused.
        if (node.depth > kMaxNesting) {
            std::vector<const std::string*> keys;
            // Climbs from the node to the root, which collects the keys deepest first; the loop
            // below reads them backwards. The length is tested before a key is added, so the text
            // can run somewhat past 120 characters.
            for (std::size_t i = at; seen[i].parent != std::string::npos; i = seen[i].parent)
                keys.push_back(&seen[i].key);
            std::string path;
            for (std::size_t k = keys.size(); k-- > 0 && path.size() < 120;)
                path += "/" + *keys[k];
            return path.size() >= 120 ? path + "/..." : path;
        }
        if (!node.json->is_structured()) continue;
        std::size_t index = 0;
        for (auto it = node.json->begin(); it != node.json->end(); ++it, ++index)
            if (it->is_structured()) {
                // Only arrays and objects are queued, as plain values add no depth. The index
                // still counts the plain values, so it is the real position in the array.
                seen.push_back({&*it, node.depth + 1, at,
                                node.json->is_object() ? pointerToken(it.key()) : std::to_string(index)});
                todo.push_back(seen.size() - 1);
            }
    }
    return {};
}

// Has to pass before the Checker or the Builder sees the document, because both recurse through
// children and would use stack in step with the depth.
bool checkNesting(const Json& doc, const std::string& source) {
    std::string path = tooDeep(doc);
    if (path.empty()) return true;
    Log::error("scene", source + ": at " + path + ": nested deeper than " + std::to_string(kMaxNesting) +
                            " levels; a file this deep is refused");
    return false;
}

// Checks a file's structure before anything is built. The path to the entry being checked is
// kept as a stack of keys and spelled out only for the fault, so the text stays linear in depth.
struct Checker {
    const std::string& source;
    // May be null; prefab names are then accepted without being looked up.
    const SceneLibrary* library;
    // Not just read: object() stores the prefabs it finds in file.prefabs, where the Builder
    // expects them.
    SceneData::Impl& file;
    std::string error;
    std::vector<std::string> path;

    // Enters one key of the path for the life of the step.
    struct Step {
        // The destructor takes the key off again, so the early returns in the checks leave the
        // path as they found it.
        Step(Checker& c, std::string key) : checker(c) { checker.path.push_back(std::move(key)); }
        ~Step() { checker.path.pop_back(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;
        Checker& checker;
    };

    // Returns false so that a check can end with "return fail(...)". The path is read at the
    // moment of the call: with the steps objects, 2 and tag active, the message says
    // "/objects/2/tag".
    bool fail(const std::string& what) {
        std::string where;
        for (auto& key : path)
            where += "/" + key;
        error = source + ": at " + (where.empty() ? "/" : where) + ": " + what;
        return false;
    }
    // Names a key below the current entry for this one message, without the caller having to enter
    // it.
    bool fail(const std::string& key, const std::string& what) {
        Step step(*this, key);
        return fail(what);
    }

    bool components(const Json& list) {
        if (!list.is_array()) return fail("\"components\" should be a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            Step step(*this, std::to_string(i));
            if (!c.is_object()) return fail("a component should be an object");
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) return fail("a component needs a \"type\"");
            // Types are checked here, so a misspelled one refuses the whole file instead of
            // leaving an object half built.
            if (!ComponentRegistry::instance().has(type->get<std::string>()))
                return fail("type", "unknown component type '" + type->get<std::string>() + "'");
        }
        return true;
    }

    // The keys every object entry and override may carry.
    bool header(const Json& o) {
        // Absent keys pass, because an override lists just what it changes and a new object has
        // defaults.
        if (auto n = o.find("name"); n != o.end() && !n->is_string()) return fail("name", "should be text");
        if (auto t = o.find("tag"); t != o.end() && !t->is_string()) return fail("tag", "should be text");
        if (auto l = o.find("layer"); l != o.end()) {
            auto layer = jsonWholeInt(*l);
            // The integer test also refuses 5.0, which JSON stores as a floating-point number; 0
            // and 31 pass, while -1 and 32 do not.
            if (!l->is_number_integer() || !layer || *layer < 0 || *layer > 31)
                return fail("layer", "should be a whole number 0..31, not " + l->dump());
        }
        for (const char* key : {"position", "scale"})
            if (auto v = o.find(key); v != o.end()) {
                float f[3];
                if (!jsonFloats(*v, f, 3)) return fail(key, "should be [x, y, z]");
            }
        if (auto r = o.find("rotation"); r != o.end()) {
            float f[4];
            // Both forms are valid; applyHeader tells them apart in the same way, by trying the
            // two lengths.
            if (!jsonFloats(*r, f, 3) && !jsonFloats(*r, f, 4))
                return fail("rotation", "should be [pitch, yaw, roll] or [x, y, z, w]");
        }
        return true;
    }

    bool object(const Json& o) {
        if (!o.is_object()) return fail("an object entry should be a JSON object");
        if (auto p = o.find("prefab"); p != o.end()) {
            if (!p->is_string()) return fail("prefab", "\"prefab\" should be a name");
            // A prefab that cannot be used refuses the file here. Without a library nothing is
            // stored, and the Builder later logs the instance and leaves it out.
            if (library) {
                const std::string& name = p->get<std::string>();
                auto prefab = library->prefab(name);
                if (!prefab) return fail("prefab", "no usable prefab '" + name + "'");
                // emplace keeps the first entry, so several instances of one prefab share its
                // data. The shared pointer keeps that data alive for as long as this file's.
                file.prefabs.emplace(name, std::move(prefab));
            }
        }
        if (!header(o)) return false;
        if (auto c = o.find("components"); c != o.end()) {
            Step step(*this, "components");
            if (!components(*c)) return false;
        }
        if (auto ch = o.find("children"); ch != o.end()) {
            Step step(*this, "children");
            if (!ch->is_array()) return fail("should be a list");
            for (std::size_t i = 0; i < ch->size(); ++i) {
                Step child(*this, std::to_string(i));
                if (!object((*ch)[i])) return false;
            }
        }
        if (auto ov = o.find("overrides"); ov != o.end()) {
            Step step(*this, "overrides");
            if (!ov->is_object()) return fail("should be an object of paths");
            for (auto& [key, entry] : ov->items()) {
                // An override key is itself a path, such as "Body/Arm", so it is turned into a
                // single token of the error path.
                Step at(*this, pointerToken(key));
                if (!entry.is_object()) return fail("should be an object");
                if (!header(entry)) return false;
                if (auto c = entry.find("components"); c != entry.end()) {
                    // This local hides the method of the same name, which is why the call below
                    // goes through this->.
                    Step components(*this, "components");
                    if (!this->components(*c)) return false;
                }
            }
        }
        return true;
    }
};

// --- building ------------------------------------------------------------------------------

struct PendingRef {
    // Writes the field of a component that is already built. It is kept apart from the value,
    // which is a copy of the JSON that names the target, until resolveOne brings the two together.
    std::unique_ptr<RefSlot> slot;
    Json value;
    Handle<GameObject> base;  // the root relative paths start from; empty for the scene
    std::string where;
};

// Builds the objects of one file. A nested prefab gets a Builder of its own, so that its relative
// references start from its own root and not from the file around it. The file's data is held by
// reference and has to outlive the Builder.
class Builder {
  public:
    Builder(Scene& scene, const SceneData::Impl& file, bool prefabFile)
        : m_scene(scene), m_file(file), m_source(file.source), m_prefabFile(prefabFile) {}

    // Returns null if the entry is a prefab instance that could not be built. Its overrides and
    // children are then skipped, while its siblings are still built.
    GameObject* object(const Json& o, Transform* parent, const std::string& where) {
        GameObject* go = nullptr;
        if (auto p = o.find("prefab"); p != o.end()) {
            auto data = m_file.prefabs.find(p->get<std::string>());
            if (data == m_file.prefabs.end()) {
                Log::error("scene", m_source + ": at " + where + "/prefab: prefab '" + p->get<std::string>() +
                                        "' was not read with the file; left out");
                return nullptr;
            }
            Builder inner(m_scene, data->second->impl(), true);
            go = inner.object(data->second->impl().json, parent, "");
            if (!go) return nullptr;
            // Handed over before the overrides are read. References resolve in list order, so
            // those set by an override come after the prefab's own and have the last word.
            inner.handOver(m_refs);
            // Set before components and children are built, since fileBase() reads it for their
            // references. For a variant chain of prefabs whose root is an instance, the instance
            // is the root.
            if (!m_root) m_root = go;
            applyHeader(*go, o);
            if (auto ov = o.find("overrides"); ov != o.end())
                for (auto& [path, entry] : ov->items()) {
                    // The path starts at the instance's root. This entry's own children are added
                    // further down, so an override reaches what the prefab brought and not those.
                    Transform* t = go->transform().find(path);
                    if (!t) {
                        Log::warn("scene", m_source + ": at " + where + "/overrides: the prefab has no '" +
                                               path + "'");
                        continue;
                    }
                    applyHeader(t->gameObject(), entry);
                    if (auto c = entry.find("components"); c != entry.end())
                        components(t->gameObject(), *c, where + "/overrides/" + path, true);
                }
            if (auto c = o.find("components"); c != o.end()) components(*go, *c, where + "/components", true);
        } else {
            go = &m_scene.createObject(o.value("name", "GameObject"), parent);
            if (!m_root) m_root = go;
            applyHeader(*go, o);
            // A plain object adds a component for each entry, so two entries of one type give two
            // components. Entries on a prefab instance edit a component of that type if there is
            // one.
            if (auto c = o.find("components"); c != o.end())
                components(*go, *c, where + "/components", false);
        }
        if (auto ch = o.find("children"); ch != o.end())
            for (std::size_t i = 0; i < ch->size(); ++i)
                object((*ch)[i], &go->transform(), where + "/children/" + std::to_string(i));
        return go;
    }

    // References resolve once every object of the file exists.
    void resolve() {
        for (auto& r : m_refs)
            resolveOne(r);
        m_refs.clear();
    }
    // A nested prefab's references resolve with the file that contains it.
    void handOver(std::vector<PendingRef>& outer) {
        // Moved, because each slot has a single owner. The base handle travels along, so a
        // relative path still starts at the prefab's root after its Builder is gone.
        for (auto& r : m_refs)
            outer.push_back(std::move(r));
        m_refs.clear();
    }

  private:
    // Where relative paths start: a prefab's root, or the scene's roots.
    GameObject* fileBase() const { return m_prefabFile ? m_root : nullptr; }

    // Serves both new objects and overrides: a key that is absent leaves the current value as it
    // is.
    void applyHeader(GameObject& go, const Json& o) {
        if (auto v = o.find("name"); v != o.end()) go.name = v->get<std::string>();
        if (auto v = o.find("tag"); v != o.end()) go.tag = v->get<std::string>();
        if (auto v = o.find("layer"); v != o.end()) go.layer = jsonWholeInt(*v).value_or(go.layer);
        float f[4];
        if (auto v = o.find("position"); v != o.end() && jsonFloats(*v, f, 3))
            go.transform().setLocalPosition({f[0], f[1], f[2]});
        if (auto v = o.find("rotation"); v != o.end()) {
            if (jsonFloats(*v, f, 4))
                go.transform().setLocalRotation(glm::normalize(Quat(f[3], f[0], f[1], f[2])));
            else if (jsonFloats(*v, f, 3))
                go.transform().setLocalRotation(euler(f[0], f[1], f[2]));
        }
        if (auto v = o.find("scale"); v != o.end() && jsonFloats(*v, f, 3))
            go.transform().setLocalScale({f[0], f[1], f[2]});
        if (auto v = o.find("active"); v != o.end() && v->is_boolean()) go.setActive(v->get<bool>());
    }

    void components(GameObject& go, const Json& list, const std::string& where, bool overrideExisting) {
        // A handle, because references resolve later and the object may be gone by then; it is
        // empty in a scene file.
        Handle<GameObject> base(fileBase());
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            std::string type = c.value("type", "");
            Component* comp = overrideExisting ? go.getComponent(type) : nullptr;
            if (!comp) comp = go.addComponent(type);
            if (!comp) continue;
            if (auto e = c.find("enabled"); e != c.end() && e->is_boolean()) comp->setEnabled(e->get<bool>());
            std::string at = m_source + " at " + where + "/" + std::to_string(i) + " (" + type + ")";
            // Called by the reader for reference fields. It captures base and at by value, as both
            // locals are gone by the time the references resolve.
            JsonReader reader(c, at, [this, base, at](std::unique_ptr<RefSlot> slot, const Json& value) {
                m_refs.push_back({std::move(slot), value, base, at});
            });
            comp->fields(reader);
        }
    }

    // The value is either a path, as in "Body/Arm", or an object with "object" and "component". An
    // empty path or "." means the base itself, so {"component": "X"} picks a component on the
    // prefab's own root. In a scene file there is no base, and such a reference is reported and
    // left empty.
    void resolveOne(PendingRef& r) {
        std::string path, component;
        if (r.value.is_string()) path = r.value.get<std::string>();
        if (r.value.is_object()) {
            path = r.value.value("object", "");
            component = r.value.value("component", "");
        }
        GameObject* target = nullptr;
        if (path.empty() || path == ".") {
            target = r.base.get();
        } else if (path.front() == '/') {
            target = m_scene.find(path);
        } else if (r.base) {
            // Searched below the prefab's root only; a miss does not fall back to the rest of the
            // scene.
            Transform* t = r.base->transform().find(path);
            target = t ? &t->gameObject() : nullptr;
        } else {
            // The added slash matters: Scene::find would look for a bare name among all objects,
            // while "/Door" matches a root.
            target = m_scene.find("/" + path);
        }
        if (!target) {
            Log::warn("scene", r.where + ": reference '" + path + "' names no object; left empty");
            return;
        }
        // Without a component name the slot gets the object and picks what fits its own type.
        bool ok = component.empty() ? r.slot->setFromGameObject(*target)
                                    : r.slot->setObject(target->getComponent(component));
        if (!ok)
            Log::warn("scene",
                      r.where + ": '" + path + "' has no component of the referenced type; left empty");
    }

    Scene& m_scene;
    const SceneData::Impl& m_file;
    std::string m_source;
    bool m_prefabFile;
    std::vector<PendingRef> m_refs;
    GameObject* m_root = nullptr;
};

// Adds the object and then its descendants to one flat list, parents first; "path" tells where
// each belongs. Position and rotation are world values, unlike the local ones applyHeader reads,
// so a dump is not a scene file to load again.
void dumpObject(Json& out, GameObject& o) {
    Json j;
    j["path"] = o.path();
    j["name"] = o.name;
    j["tag"] = o.tag;
    j["layer"] = o.layer;
    j["active"] = o.activeSelf();
    Vec3 p = o.transform().position();
    Quat r = o.transform().rotation();
    j["position"] = {p.x, p.y, p.z};
    j["rotation"] = {r.x, r.y, r.z, r.w};
    Json comps = Json::array();
    for (auto& c : o.components()) {
        JsonWriter w;
        c->fields(w);
        Json cj;
        cj["type"] = std::string(c->typeName());
        cj["enabled"] = c->enabled();
        cj["fields"] = std::move(w.result());
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    out.push_back(std::move(j));
    for (Transform* c : o.transform().children())
        dumpObject(out, c->gameObject());
}

// A variant's document becomes its base's with the variant's edits applied.
bool resolveVariant(SceneData::Impl& file, const SceneLibrary* library, SceneFileKind kind) {
    const Json& base = file.json["base"];
    auto fail = [&](const std::string& where, const std::string& what) {
        Log::error("scene", file.source + ": at " + where + ": " + what);
        return false;
    };
    if (!base.is_string()) return fail("/base", "should be the name of the file this one is a variant of");
    // The kind decides which folder the base is looked up in, so a variant needs it to be known.
    if (kind == SceneFileKind::Detect)
        return fail("/base", "a variant is read as a scene or a prefab (from its folder), not on its own");
    if (!library)
        return fail("/base",
                    "no scene or prefab folder to find the base '" + base.get<std::string>() + "' in");
    // A copy, because base points into file.json, which is replaced before name is used for the
    // last time.
    const std::string name = base.get<std::string>();
    auto data = kind == SceneFileKind::Prefab ? library->prefab(name) : library->scene(name);
    if (!data)
        return fail("/base", std::string("no usable ") +
                                 (kind == SceneFileKind::Prefab ? "prefab" : "scene") + " '" + name +
                                 "' to be a variant of");
    // Copied, since the library may share the base's data with other users. If the base is a
    // variant too, this is already its merged document.
    Json doc = data->impl().json;
    std::string error;
    PrefabRootLookup prefabRoot = [library](std::string_view prefab) -> const Json* {
        auto p = library->prefab(prefab);
        return p ? &p->impl().json : nullptr;  // prefabs stay cached in the library
    };
    if (!applyVariantEdits(file.json, kind, doc, prefabRoot, error)) {
        Log::error("scene", file.source + " (a variant of '" + name + "'): " + error);
        return false;
    }
    file.json = std::move(doc);
    file.base = name;
    return true;
}

}  // namespace

std::shared_ptr<SceneData> parseSceneText(std::string_view text, const std::string& source,
                                          const SceneLibrary* library, SceneFileKind kind) {
    auto impl = std::make_unique<SceneData::Impl>();
    impl->source = source;
    try {
        impl->json = Json::parse(text.begin(), text.end());
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and textPosition from 0, so an error at byte 1 becomes
        // offset 0; 0 stays 0.
        Log::error("scene", source + ": " + textPosition(text, e.byte == 0 ? 0 : e.byte - 1) +
                                ": not valid JSON (" + e.what() + ")");
        return nullptr;
    }
    if (!checkNesting(impl->json, source)) return nullptr;
    if (impl->json.is_object() && impl->json.contains("base") && !resolveVariant(*impl, library, kind))
        return nullptr;
    // Faults found after a variant's edits are at paths of the merged file.
    const std::string checked =
        impl->base.empty() ? source : source + " (merged with its base '" + impl->base + "')";
    // Checked again because the edits can put a deep value at a place that is deep already: both
    // files fit the limit, yet the merged one may not.
    if (!checkNesting(impl->json, checked)) return nullptr;
    Checker check{checked, library, *impl, {}, {}};
    const Json& j = impl->json;
    bool ok = true;
    // The content decides, not the kind argument: a document with "objects" is a scene, and
    // anything else is checked as a single object.
    if (j.is_object() && j.contains("objects")) {
        const Json& list = j["objects"];
        Checker::Step objects(check, "objects");
        if (!list.is_array()) ok = check.fail("should be a list");
        // The test of ok keeps the loop from running on something that is not a list, and stops at
        // the first fault, which is the one reported.
        for (std::size_t i = 0; ok && i < list.size(); ++i) {
            Checker::Step entry(check, std::to_string(i));
            ok = check.object(list[i]);
        }
    } else {
        impl->prefabFile = true;
        ok = check.object(j);
    }
    if (!ok) {
        Log::error("scene", check.error);
        return nullptr;
    }
    return std::make_shared<SceneData>(std::move(impl));
}

std::shared_ptr<SceneData> readSceneFile(const std::string& path, const SceneLibrary* library,
                                         SceneFileKind kind) {
    // Binary mode keeps the bytes as they are in the file, so error positions match it. An empty
    // file gives empty text, which the parser refuses as invalid JSON.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("scene", path + ": cannot be opened");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseSceneText(ss.str(), path, library, kind);
}

void buildScene(Scene& scene, const SceneData& data) {
    // Declared first and so destroyed last: components wake after resolve() has set their
    // references. An early return would close the batch as well.
    Scene::Batch batch(scene);
    const Json& j = data.impl().json;
    Builder builder(scene, data.impl(), data.impl().prefabFile);
    if (data.impl().prefabFile) {
        builder.object(j, nullptr, "");
    } else {
        const Json& list = j["objects"];
        for (std::size_t i = 0; i < list.size(); ++i)
            builder.object(list[i], nullptr, "/objects/" + std::to_string(i));
    }
    builder.resolve();
}

GameObject* buildPrefab(Scene& scene, const SceneData& data, Transform* parent) {
    Scene::Batch batch(scene);
    Builder builder(scene, data.impl(), true);
    // Null when the root is a prefab instance that could not be built; no references are pending
    // then.
    GameObject* root = builder.object(data.impl().json, parent, "");
    builder.resolve();
    return root;
}

// Works in two passes. The first creates the whole tree and saves the field values of each
// component; the second reads them into the copies. A reference to an object copied later, such as
// the next sibling, can therefore be redirected too.
GameObject& cloneObject(Scene& scene, const GameObject& original, Transform* parent) {
    Scene::Batch batch(scene);
    // Maps originals, both objects and components, to their copies.
    std::map<const Object*, Object*> remap;
    struct Copied {
        Component* copy;
        Json values;
        std::vector<Object*> refs;
    };
    std::vector<Copied> copied;
    // A lambda cannot name itself, so it is passed in as self for the recursion.
    auto copyTree = [&](auto&& self, const GameObject& src, Transform* into) -> GameObject& {
        GameObject& dst = scene.createObject(src.name, into);
        dst.tag = src.tag;
        dst.layer = src.layer;
        const Transform& st = src.transform();
        dst.transform().setLocalPosition(st.localPosition());
        dst.transform().setLocalRotation(st.localRotation());
        dst.transform().setLocalScale(st.localScale());
        // True just for the top of the tree, since children get a parent. The original may have
        // one: at local (1, 0, 0) under an unrotated, unscaled parent at (10, 0, 0), its copy goes
        // to (11, 0, 0). Scale stays the local value.
        if (!into) {
            // A copy without a parent keeps the original's world pose.
            dst.transform().setPosition(st.position());
            dst.transform().setRotation(st.rotation());
        }
        dst.setActive(src.activeSelf());
        remap[&src] = &dst;
        for (auto& c : src.components()) {
            Component* nc = dst.addComponent(c->typeName());
            if (!nc) continue;
            nc->setEnabled(c->enabled());
            remap[c.get()] = nc;
            Copied entry{nc, {}, {}};
            // In this mode a reference is written as an index under "@ref", and the pointer itself
            // goes into entry.refs, so targets without a usable path survive the copy.
            JsonWriter w(RefMode::Pointers, &entry.refs);
            c->fields(w);
            entry.values = std::move(w.result());
            copied.push_back(std::move(entry));
        }
        for (Transform* ch : st.children())
            self(self, ch->gameObject(), &dst.transform());
        return dst;
    };
    GameObject& root = copyTree(copyTree, original, parent);
    for (auto& entry : copied) {
        JsonReader r(entry.values, "copy of '" + original.name + "'",
                     [&](std::unique_ptr<RefSlot> slot, const Json& value) {
                         if (!value.is_object() || !value.contains("@ref")) return;
                         std::size_t index = value["@ref"].get<std::size_t>();
                         if (index >= entry.refs.size()) return;
                         Object* target = entry.refs[index];
                         auto it = remap.find(target);
                         // A target outside the copied tree is not in the map, so the copy refers
                         // to the same object as the original does.
                         slot->setObject(it != remap.end() ? it->second : target);
                     });
        entry.copy->fields(r);
    }
    return root;
}

std::string dumpScene(const Scene& scene) {
    Json objects = Json::array();
    // Starts from the roots, so the list follows the hierarchy and not the order of creation.
    for (Transform* r : scene.rootTransforms())
        dumpObject(objects, r->gameObject());
    Json out;
    out["objects"] = std::move(objects);
    return out.dump(1);
}

std::string dumpComponent(Component& component) {
    JsonWriter w;
    component.fields(w);
    return w.result().dump();
}

}  // namespace eng
