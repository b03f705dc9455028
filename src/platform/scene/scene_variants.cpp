/*
 * Turns the JSON of a base file into that of its variant by editing it in place. Editor walks the
 * variant's keys: paths() finds the objects an edit names and hands each to object(), which
 * changes keys and components and calls paths() again for edits to children. The first fault stops
 * the walk, and its place in the variant is reported as a JSON pointer. Edits made before the
 * fault stay in the document.
 */
#include "platform/scene/scene_variants.hpp"

#include <array>
#include <charconv>

namespace eng {

// Escapes a key for use as one step of a JSON pointer: "/Player" becomes "~1Player", so its slash
// is not read as another level.
std::string pointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

namespace {

constexpr std::array<std::string_view, 8> kHeaderKeys = {"name",     "tag",      "layer", "active",
                                                         "position", "rotation", "scale", "prefab"};

bool isHeaderKey(std::string_view key) {
    for (auto k : kHeaderKeys)
        if (k == key) return true;
    return false;
}

// Objects merge key by key; anything else replaces.
void merge(Json& into, const Json& edit) {
    // Editing {"a": 1, "b": {"c": 2}} with {"b": {"d": 3}} keeps a and c and adds d. Arrays are
    // replaced whole, and a null is stored as a null, not taken as a removal.
    if (!into.is_object() || !edit.is_object()) {
        into = edit;
        return;
    }
    for (auto& [key, value] : edit.items())
        merge(into[key], value);
}

// Where one named object sits: the list that holds it and its place there.
struct Slot {
    // Points into the document being edited, so a slot is good only until a list on its way there
    // changes.
    Json* list = nullptr;
    std::size_t index = 0;
    Json& node() const { return (*list)[index]; }
};

class Editor {
  public:
    Editor(SceneFileKind kind, const PrefabRootLookup& prefabRoot, std::string& error)
        : m_kind(kind), m_prefabRoot(prefabRoot), m_error(error) {}

    bool file(const Json& variant, Json& doc) {
        // A prefab file is one object, so the whole variant is read as an edit of its root.
        if (m_kind == SceneFileKind::Prefab) return object(variant, doc, "", /*fileRoot=*/true);
        for (auto& [key, value] : variant.items()) {
            std::string at = "/" + pointerToken(key);
            if (key == "base") continue;
            if (key == "objects") {
                if (!paths(value, doc["objects"], at)) return false;
            } else if (key == "addObjects") {
                if (!append(value, doc["objects"], at)) return false;
            } else {
                return fail(at, "a scene variant has \"base\", \"objects\" and \"addObjects\" only");
            }
        }
        return true;
    }

  private:
    bool fail(const std::string& at, const std::string& what) {
        m_error = "at " + (at.empty() ? std::string("/") : at) + ": " + what;
        return false;
    }

    // An instance that gives no name of its own goes by the name of its prefab's root, so {
    // "prefab": "Player" } can still be found by path.
    std::string nameOf(const Json& node) const {
        if (auto n = node.find("name"); n != node.end() && n->is_string()) return n->get<std::string>();
        if (auto p = node.find("prefab"); p != node.end() && p->is_string())
            if (const Json* root = m_prefabRoot(p->get<std::string>()))
                if (auto n = root->find("name"); n != root->end() && n->is_string())
                    return n->get<std::string>();
        return "GameObject";
    }

    // The first object named `name` in `list`.
    bool child(Json& list, std::string_view name, Slot& out) const {
        if (!list.is_array()) return false;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].is_object() && nameOf(list[i]) == name) {
                out = {&list, i};
                return true;
            }
        return false;
    }

    // Follows "A/B/C" from `roots` (a list of objects), one name a step.
    bool find(Json& roots, std::string_view path, Slot& out) const {
        Json* list = &roots;
        while (true) {
            auto slash = path.find('/');
            if (!child(*list, path.substr(0, slash), out)) return false;
            if (slash == std::string_view::npos) return true;
            path.remove_prefix(slash + 1);
            // A missing "children" is created here as null, which child() rejects as not a list,
            // so the search ends as not found. Only children written in this document are
            // followed; objects inside a prefab are reached through "overrides".
            list = &out.node()["children"];
        }
    }

    // { PATH: EDIT or null } applied to the objects under `roots`.
    bool paths(const Json& edits, Json& roots, const std::string& at) {
        if (!edits.is_object()) return fail(at, "should be an object of paths");
        for (auto& [path, edit] : edits.items()) {
            std::string here = at + "/" + pointerToken(path);
            std::string_view relative = path;
            // The leading slash is optional: "/Player/Camera" and "Player/Camera" both start from
            // `roots`, which for a nested "objects" is the edited object's children.
            if (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
            Slot slot;
            if (relative.empty() || !find(roots, relative, slot))
                return fail(here, "the base has no object '" + path + "'");
            if (edit.is_null()) {
                // Later siblings move down one place, which is harmless to the next edit because
                // each path is looked up afresh.
                slot.list->erase(slot.index);
                continue;
            }
            if (!object(edit, slot.node(), here, false)) return false;
        }
        return true;
    }

    bool append(const Json& additions, Json& list, const std::string& at) {
        if (!additions.is_array()) return fail(at, "should be a list");
        // A key the base lacks arrives as null and becomes an empty list first.
        if (!list.is_array()) list = Json::array();
        for (auto& entry : additions)
            list.push_back(entry);
        return true;
    }

    bool object(const Json& edit, Json& node, const std::string& at, bool fileRoot) {
        if (!edit.is_object())
            return fail(at, "an object edit should be a JSON object (or null to remove it)");
        for (auto& [key, value] : edit.items()) {
            std::string here = at + "/" + pointerToken(key);
            // "base" is skipped only at the root of a prefab variant; in a nested edit it falls
            // through to the unknown key error.
            if (fileRoot && key == "base") continue;
            if (isHeaderKey(key)) {
                node[key] = value;
            } else if (key == "components") {
                if (!components(value, node["components"], here)) return false;
            } else if (key == "addComponents") {
                if (!append(value, node["components"], here)) return false;
            } else if (key == "overrides") {
                if (!value.is_object()) return fail(here, "should be an object of paths");
                // Merged by path and key, so the base's other overrides stay; a "components" list
                // inside one is an array and replaces the base's list.
                merge(node["overrides"], value);
            } else if (key == "objects") {
                if (!paths(value, node["children"], here)) return false;
            } else if (key == "addChildren") {
                if (!append(value, node["children"], here)) return false;
            } else {
                return fail(here, "unknown key '" + key + "' in an object edit");
            }
        }
        return true;
    }

    // "Type" or "Type[n]".
    static bool parseSelector(std::string_view key, std::string& type, std::size_t& nth) {
        nth = 0;
        auto open = key.find('[');
        type = std::string(key.substr(0, open));
        if (open == std::string_view::npos) return !type.empty();
        if (key.back() != ']') return false;
        // For "Light[1]" the size is 8 and the bracket is at 5, leaving one digit. The check for a
        // closing bracket comes first, so the length cannot go below zero.
        std::string_view digits = key.substr(open + 1, key.size() - open - 2);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), nth);
        // The digits must be used up entirely: "Light[]", "Light[-1]" and "Light[1x]" are all
        // refused.
        return ec == std::errc() && end == digits.data() + digits.size() && !type.empty();
    }

    bool components(const Json& edits, Json& list, const std::string& at) {
        if (!edits.is_object()) return fail(at, "should be an object of component types");
        if (!list.is_array()) list = Json::array();
        for (auto& [key, edit] : edits.items()) {
            std::string here = at + "/" + pointerToken(key);
            std::string type;
            std::size_t nth = 0;
            if (!parseSelector(key, type, nth))
                return fail(here, "should name a component: \"Type\" or \"Type[n]\"");
            // The list's size stands for not found. `seen` goes up only on entries of the right
            // type: in Light, BoxCollider, Light, the key "Light[1]" passes the first Light and
            // stops at index 2.
            std::size_t index = list.size();
            for (std::size_t i = 0, seen = 0; i < list.size(); ++i)
                if (list[i].is_object() && list[i].value("type", "") == type && seen++ == nth) {
                    index = i;
                    break;
                }
            if (index == list.size()) return fail(here, "the base has no component '" + key + "'");
            if (edit.is_null()) {
                // Numbers in later keys count the components that are left after this removal.
                list.erase(index);
                continue;
            }
            if (!edit.is_object())
                return fail(here, "a component edit should be a JSON object (or null to remove it)");
            merge(list[index], edit);
        }
        return true;
    }

    SceneFileKind m_kind;
    const PrefabRootLookup& m_prefabRoot;
    std::string& m_error;
};

}  // namespace

bool applyVariantEdits(const Json& variant, SceneFileKind kind, Json& doc, const PrefabRootLookup& prefabRoot,
                       std::string& error) {
    // The editor keeps references to the lookup and the error text, so it lives only for this
    // call; `error` is written only when the result is false.
    Editor editor(kind, prefabRoot, error);
    return editor.file(variant, doc);
}

}  // namespace eng
