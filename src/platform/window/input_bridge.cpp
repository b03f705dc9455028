/*
 * A single switch sends each event to the mapping that tracks its device, and nothing is kept
 * between calls. Mouse events copied from touches stop here, so a finger reaches only the touch
 * mapping. Losing the focus is the one event that goes to two mappings.
 */
#include "platform/window/input_bridge.hpp"

#include "platform/input/input.hpp"

namespace eng {

void feedInput(Input& input, const DeviceEvent& e, Vec2 windowPixels) {
    KeyboardMouseMapping& km = input.keyboardMouse();
    GamepadMapping& pads = input.gamepads();
    TouchMapping& touch = input.touchScreen();
    switch (e.type) {
        case DeviceEventType::KeyDown:
            // Repeats are dropped so that a held key counts as one press. Unknown keys are dropped
            // here and on release alike, so the mapping sees neither half of such a press.
            if (!e.repeat && e.key != Key::Unknown) km.keyDown(e.key);
            break;
        case DeviceEventType::KeyUp:
            if (e.key != Key::Unknown) km.keyUp(e.key);
            break;
        case DeviceEventType::MouseMove:
            // Touches arrive as touches; the system's copies as mouse events would count twice.
            if (!e.fromTouch) {
                // The size goes in before the motion, so the mapping already holds it when the
                // pixel position arrives.
                km.setWindowSize(windowPixels);
                km.mouseMotion(e.position, e.delta);
            }
            break;
        case DeviceEventType::MouseButtonDown:
            if (!e.fromTouch) km.mouseButtonDown(e.mouseButton);
            break;
        case DeviceEventType::MouseButtonUp:
            if (!e.fromTouch) km.mouseButtonUp(e.mouseButton);
            break;
        case DeviceEventType::MouseWheel:
            if (!e.fromTouch) km.mouseWheel(e.delta.y);
            break;
        case DeviceEventType::ControllerAdded:
            pads.deviceAdded(e.device);
            break;
        case DeviceEventType::ControllerRemoved:
            pads.deviceRemoved(e.device);
            break;
        case DeviceEventType::ControllerButtonDown:
            pads.buttonDown(e.device, e.gamepadButton);
            break;
        case DeviceEventType::ControllerButtonUp:
            pads.buttonUp(e.device, e.gamepadButton);
            break;
        case DeviceEventType::ControllerAxis:
            pads.axisMotion(e.device, e.gamepadAxis, e.value);
            break;
        case DeviceEventType::TouchDown:
            // Touch positions arrive as 0..1 of the window, so this conversion needs no window
            // size.
            touch.touchDown(e.finger, TouchMapping::fromNormalized(e.position));
            break;
        case DeviceEventType::TouchMove:
            touch.touchMove(e.finger, TouchMapping::fromNormalized(e.position));
            break;
        case DeviceEventType::TouchUp:
            touch.touchUp(e.finger, TouchMapping::fromNormalized(e.position));
            break;
        case DeviceEventType::TouchCancel:
            touch.touchCancel(e.finger);
            break;
        case DeviceEventType::FocusLost:
            // Releases made while another window has the focus may not be reported here, so keys
            // and fingers are dealt with now.
            km.focusLost();
            touch.cancelAll();
            break;
        case DeviceEventType::Resized:
            // For this event the position field carries the new size, not a point.
            km.setWindowSize(e.position);
            break;
        case DeviceEventType::TextInput:
        case DeviceEventType::FocusGained:
        case DeviceEventType::Quit:
        case DeviceEventType::LowMemory:
            break;
    }
}

}  // namespace eng
