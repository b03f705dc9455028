#pragma once

// Dressing: what makes a laid-out course look like the place it names. The ground or the
// hall around it, caps, seams and stains that break large surfaces up, props beside the track
// and on the roofs, and the buildings all around, out to the fog. Nothing here is in the
// runner's way: props stand beside the track, never on its line.

#include "courses/blueprint.hpp"
#include "courses/course.hpp"
#include "courses/theme.hpp"

namespace courses {

void dressCourse(Blueprint& bp, const Course& course, const Theme& theme);

}  // namespace courses
