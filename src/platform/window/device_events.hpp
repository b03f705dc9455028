#pragma once

// What the window reports from the devices, in the engine's own terms (no SDL types), so the
// input service and the UI can take them without knowing where they came from.

#include <cstdint>
#include <string>

#include "platform/core/math.hpp"
#include "platform/input/keys.hpp"

namespace eng {

enum class DeviceEventType {
    KeyDown,
    KeyUp,
    TextInput,  // text typed (after keyboard layout and composition)
    MouseMove,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    ControllerAdded,
    ControllerRemoved,
    ControllerButtonDown,
    ControllerButtonUp,
    ControllerAxis,
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
    FocusGained,
    FocusLost,
    Resized,
    Quit,
    LowMemory,  // the system asks for memory back
};

struct DeviceEvent {
    DeviceEventType type = DeviceEventType::KeyDown;
    Key key = Key::Unknown;  // keys (Unknown for keys the game has no code for)
    // The key as printed on it, lower case ("w", "space", "left shift", "f3"), or the
    // controller's name for ControllerAdded.
    std::string name;
    std::string text;     // TextInput
    bool repeat = false;  // KeyDown sent again by the key held down
    MouseButton mouseButton = MouseButton::Left;
    GamepadButton gamepadButton = GamepadButton::A;
    GamepadAxis gamepadAxis = GamepadAxis::LeftX;
    int device = 0;           // controller instance id
    std::int64_t finger = 0;  // touch finger id as the device gives it
    // Mouse: window pixels, origin top-left, y down. Touch: 0..1 of the window, same
    // orientation. Resized: the new drawable size in pixels.
    Vec2 position{0.f};
    // MouseMove: pixels moved (y down), also while the mouse is captured; MouseWheel: clicks,
    // y up away from the user.
    Vec2 delta{0.f};
    // ControllerAxis: sticks -1..1 with y down as SDL reports them; triggers 0..1.
    float value = 0.f;
    // Mouse events that the system made up from a touch (the touch itself is reported too).
    bool fromTouch = false;
};

// Something that takes the window's device events (the UI layer); the desktop run loop hands
// every event to the input service and then to each sink it knows.
class DeviceEventSink {
  public:
    virtual ~DeviceEventSink() = default;
    virtual void deviceEvent(const DeviceEvent& event) = 0;
};

}  // namespace eng
