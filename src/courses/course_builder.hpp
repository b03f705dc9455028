#pragma once

// The course builder: a course file in, a scene file out. Course files live in
// assets/courses/NAME.json and the scenes they make in assets/scenes/NAME.json; both are kept
// in the tree. A course with faults (an unknown piece, a missing size, a route point off the
// course, two finishes...) writes nothing and names the file, the piece and the fault.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "courses/blueprint.hpp"
#include "courses/course.hpp"
#include "platform/core/json_value.hpp"

namespace courses {

struct CourseBuild {
    std::optional<Course> course;
    std::optional<Blueprint> blueprint;
    eng::JsonValue scene;
    std::vector<std::string> errors;  // empty when it built
    std::set<std::string> leftOut;    // component types the game does not have yet
    bool ok() const { return errors.empty(); }
};

// Builds in memory. `file` names the text in messages; `courseFile` is recorded in the scene
// (the course's path relative to the assets folder).
CourseBuild buildCourseText(std::string_view text, const std::string& file, const std::string& courseFile);

struct BuildReport {
    bool ok = false;
    std::string scenePath;
    std::vector<std::string> errors;
    std::set<std::string> leftOut;
    int keptByHand = 0;  // root objects of the old scene file that were added by hand and kept
    std::size_t blocks = 0, props = 0, volumes = 0, routePoints = 0;
};

// Reads `coursePath`, builds it and writes assets/scenes/<scene>.json under `assetsDir`,
// keeping the root objects of an existing scene file that the builder does not make.
BuildReport buildCourseFile(const std::string& coursePath, const std::string& assetsDir);

// The course file a scene was built from (assets/courses/NAME.json), if there is one.
std::optional<std::string> courseFileFor(const std::string& sceneName, const std::string& assetsDir);

}  // namespace courses
