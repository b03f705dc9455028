#pragma once

// Recording the input service's merged input frame by frame, and playing it back. The game is
// a function of its input and its frame times (virtual time), so the frames of a run played
// back from the same starting state give the same run: the base of replays and ghosts.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/core/time.hpp"

namespace eng {

// One frame's input as the game read it, kept as what changed since the frame before.
struct InputFrame {
    struct Button {
        std::string name;
        bool held = false;
        bool pressed = false;  // went down since the last sample (a tap shorter than a frame)
        bool operator==(const Button&) const = default;
    };
    struct Axis {
        std::string name;
        float value = 0.f;      // the raw value (levels) or the frame's sum (movement axes)
        bool movement = false;  // "Mouse X" and the like: summed, never eased
        bool operator==(const Axis&) const = default;
    };
    struct KeyState {
        int key = 0;  // eng::Key as a number
        bool held = false;
        bool pressed = false;
        bool operator==(const KeyState&) const = default;
    };

    // A finger as the interface saw it this frame.
    struct TouchPoint {
        int fingerId = 0;
        Vec2 position{0.f};  // reference coordinates
        Vec2 deltaPosition{0.f};
        int phase = 0;  // eng::TouchPhase as a number
        bool operator==(const TouchPoint&) const = default;
    };
    // How the pointer reaches the interface (bits): captured for looking (it does not), its
    // presses arriving as a touch.
    enum PointerMode : int { kPointerCaptured = 1, kPressesAsTouch = 2 };

    double delta = 0;             // the frame's unscaled seconds
    std::vector<Button> buttons;  // (held, pressed) unlike (held the frame before, not pressed)
    std::vector<Axis> axes;       // raw value unlike the frame before (0 at the start)
    std::vector<KeyState> keys;   // as buttons
    // The pointer, for the interface (taps on its buttons are part of a run): where it moved
    // to, its buttons (as keys, `key` the mouse button) and every touch of the frame.
    std::optional<Vec2> pointer;
    std::vector<KeyState> mouse;
    std::vector<TouchPoint> touches;
    std::optional<int> pointerMode;  // when it changed (0 at the start)
    bool operator==(const InputFrame&) const = default;
};

// The merged input of every frame since a scene began, with the clock and the input state it
// began with.
struct InputRecording {
    // One hour at 60 frames a second; later frames are not kept.
    static constexpr std::size_t kMaxFrames = 60 * 60 * 60;

    Time::Snapshot start;
    std::vector<std::string> heldAtStart;  // named buttons already held
    std::vector<int> keysHeldAtStart;
    std::vector<InputFrame::Axis> easedAtStart;  // eased axes not at rest
    std::vector<InputFrame> frames;
    bool truncated = false;  // the run went past kMaxFrames
};

}  // namespace eng
