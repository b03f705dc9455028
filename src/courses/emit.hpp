#pragma once

// Writes a dressed blueprint as a scene of the game's own format: plain objects with
// components a person can read and change.

#include <set>
#include <string>
#include <vector>

#include "courses/blueprint.hpp"
#include "courses/course.hpp"
#include "courses/theme.hpp"
#include "platform/core/json_value.hpp"

namespace courses {

struct EmitResult {
    eng::JsonValue scene;
    // Component types the builder would place but the game does not have (yet): left out.
    std::set<std::string> leftOut;
};

// `courseFile` is the course's path relative to the assets folder, recorded in the scene.
EmitResult emitScene(const Blueprint& bp, const Course& course, const Theme& theme,
                     const std::string& courseFile);

// The names of the root objects the builder makes; a rebuild replaces these and keeps any
// other root object of the old file (objects added by hand).
const std::vector<std::string>& builtRootNames();

// The scene's style: one object a line, children indented under their parent.
eng::JsonWriteStyle sceneStyle();

}  // namespace courses
