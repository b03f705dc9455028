#pragma once

#include <string>
#include <vector>

namespace app {

// Builds course files into their scenes and prints what each became (or its faults); 0 when
// every one built. `all` adds every course in assets/courses.
int buildCourses(const std::vector<std::string>& files, bool all);

}  // namespace app
