#pragma once

// Hands the window's device events to the input service's mappings: keys and mouse to the
// keyboard-and-mouse source, controllers to the gamepad source, fingers to the touch source.

#include "platform/window/device_events.hpp"

namespace eng {

class Input;

// Window pixel size, for turning mouse positions into the input's reference coordinates.
void feedInput(Input& input, const DeviceEvent& event, Vec2 windowPixels);

}  // namespace eng
