#pragma once

#include "platform/core/math.hpp"

namespace eng {

// The reference resolution that pointer and touch positions use, whatever the window's size.
// Input reports screen points in it and cameras turn them into rays, so it sits below both.
inline constexpr Vec2 kReferenceResolution{1280.f, 720.f};

}  // namespace eng
