#pragma once

// Lays a course's pieces one after another along the track: each piece starts where the last
// one ended, at its height and heading, and leaves the cursor where the next one begins.

#include <string>
#include <vector>

#include "courses/blueprint.hpp"
#include "courses/course.hpp"
#include "courses/theme.hpp"

namespace courses {

// Where the next piece begins: the centre of the track's near edge, on the floor.
struct Cursor {
    eng::Vec3 at{0.f};
    float yaw = 0;  // degrees; 0 runs toward +z, 90 toward +x
    float width = 6;

    eng::Vec3 forward() const;
    eng::Vec3 right() const;
    // A point `r` metres to the right, `u` up and `f` ahead of the cursor.
    eng::Vec3 point(float r, float u, float f) const;
    void advance(float metres) { at += forward() * metres; }
};

struct LayoutResult {
    Blueprint blueprint;
    // "FILE: piece 9 (waypoint): ..." ; nothing is written when there are any.
    std::vector<std::string> errors;
};

LayoutResult layoutCourse(const Course& course, const Theme& theme);

}  // namespace courses
