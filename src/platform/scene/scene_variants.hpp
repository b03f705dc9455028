#pragma once

// Variants (engine-internal: uses nlohmann/json). A scene or prefab file may name another file
// of its kind as its "base" and list only what differs; reading it applies those edits to a
// copy of the base, and the result is checked and built like any other file.
//
// A prefab variant is an edit of the base prefab's root object:
//   { "base": "ParkourPlayer", "name": "ParkourPlayerBase",
//     "components": { "ac_FPParkourMobile": { "type": "ac_FPParkour" } } }
// A scene variant edits the base scene's objects by path and may add objects:
//   { "base": "Gym", "objects": { "/Player": { "prefab": "ParkourPlayerBase" } },
//     "addObjects": [ OBJECT, ... ] }
//
// An object edit (a prefab variant itself, or a value under "objects") may hold:
//   "name", "tag", "layer", "active", "position", "rotation", "scale", "prefab": the new value
//   "components": { "TYPE" or "TYPE[n]": EDIT or null }
//        EDIT is merged into the first (or n-th, from 0) component of that type: objects merge
//        key by key, any other value replaces; a "type" in EDIT changes the component's type
//        in place, keeping its fields and its place in the order; null removes the component
//   "addComponents": [ COMPONENT, ... ]  added after the object's components
//   "overrides": { PATH: { ... } }       merged into a prefab instance's overrides
//   "objects": { PATH: EDIT or null }    objects below this one, PATH relative to it ("A/B");
//                                        null removes the object with its children
//   "addChildren": [ OBJECT, ... ]       added after the object's children
// Objects are found by name (the first of that name); a prefab instance without a "name" of
// its own goes by its prefab root's name. Edits under one "objects" apply in key order.

#include <functional>
#include <string>
#include <string_view>

#include "platform/scene/json_fields.hpp"
#include "platform/scene/scene_file.hpp"

namespace eng {

// The root object JSON of the prefab NAME, or null when there is none (used to find prefab
// instances that carry no name of their own).
using PrefabRootLookup = std::function<const Json*(std::string_view name)>;

// Applies the variant's edits (everything but "base") to `doc`, the base's JSON. False, with
// `error` set to "at JSON-PATH: what is wrong" (a path in the variant file), when an edit
// does not fit the base.
bool applyVariantEdits(const Json& variant, SceneFileKind kind, Json& doc, const PrefabRootLookup& prefabRoot,
                       std::string& error);

// "a/b" as one JSON Pointer token ("a~1b").
std::string pointerToken(std::string_view key);

}  // namespace eng
