#pragma once

// Small courses written in a test, built in memory, and ways to find what they became.

#include <gtest/gtest.h>

#include <string>

#include "courses/course_builder.hpp"

namespace coursetest {

// A course of `pieces` (the JSON list's contents) starting at (0, 10, 0) toward +z, 6 m wide.
inline std::string course(const std::string& pieces, const std::string& theme = "rooftops") {
    return R"({"scene": "Small", "theme": ")" + theme + R"(", "seed": 3, "width": 6,
      "start": {"position": [0, 10, 0], "yaw": 0},
      "level": {"levelName": "Small", "tutorial": true},
      "pieces": [)" +
           pieces + "]}";
}

inline courses::CourseBuild build(const std::string& pieces, const std::string& theme = "rooftops") {
    courses::CourseBuild b =
        courses::buildCourseText(course(pieces, theme), "small.json", "courses/small.json");
    for (const std::string& e : b.errors)
        ADD_FAILURE() << e;
    return b;
}

// The block named `name` in the group whose name contains `group` (the first such).
inline const courses::Block* block(const courses::Blueprint& bp, const std::string& group,
                                   const std::string& name) {
    for (const courses::Block& b : bp.blocks)
        if (b.group.find(group) != std::string::npos && b.name == name) return &b;
    return nullptr;
}

inline std::vector<const courses::Volume*> volumes(const courses::Blueprint& bp, courses::VolumeKind kind) {
    std::vector<const courses::Volume*> out;
    for (const courses::Volume& v : bp.volumes)
        if (v.kind == kind) out.push_back(&v);
    return out;
}

inline float top(const courses::Block& b) {
    return b.centre.y + b.size.y * 0.5f;
}
inline float bottom(const courses::Block& b) {
    return b.centre.y - b.size.y * 0.5f;
}

}  // namespace coursetest
