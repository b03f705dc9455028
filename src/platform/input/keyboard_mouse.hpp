#pragma once

#include <string>
#include <vector>

#include "platform/input/input_source.hpp"
#include "platform/input/named_values.hpp"

namespace eng {

// Keys and mouse buttons that hold a named button.
struct ButtonBinding {
    std::string name;
    std::vector<Key> keys;
    std::vector<MouseButton> mouseButtons;
};

// Keys that push an axis to +1 or -1 (both held: 0).
struct KeyAxisBinding {
    std::string name;
    std::vector<Key> positive;
    std::vector<Key> negative;
};

// Keyboard and mouse events from the window, turned into named buttons, axes, the pointer
// and (optionally) a touch that the mouse's left button emulates, so the on-screen touch
// controls work with a mouse.
class KeyboardMouseMapping final : public InputSource {
  public:
    KeyboardMouseMapping();

    // --- events (the window layer calls these) ---
    void keyDown(Key key);
    void keyUp(Key key);
    // `position` in window pixels; `delta` the relative motion in pixels (y down).
    void mouseMotion(Vec2 position, Vec2 delta);
    void mouseButtonDown(MouseButton button);
    void mouseButtonUp(MouseButton button);
    void mouseWheel(float steps);
    // Releases every key and button: keys let go while another window had focus never
    // report their release.
    void focusLost();
    void setWindowSize(Vec2 pixels);

    // The defaults: WASD/arrows move, Space jumps, Shift runs (a short tap dashes), E dashes
    // for the on-screen variant's dash button, C or Ctrl crouches, Q or the right mouse
    // button hangs on a wall, Escape (or the phone's back key) is the back key.
    static std::vector<ButtonBinding> defaultButtons();
    static std::vector<KeyAxisBinding> defaultAxes();
    std::vector<ButtonBinding> buttons;
    std::vector<KeyAxisBinding> axes;

    // "Mouse X" / "Mouse Y" per pixel of motion.
    float mouseSensitivity = 0.1f;
    bool emulateTouch = true;
    static constexpr std::int64_t kMouseTouchId = -1;

    void sample(const Time& time) override;

  private:
    Vec2 toReference(Vec2 pixels) const;

    NamedValues<std::pair<bool, bool>> m_merged;  // button -> held, pressed (a sample's scratch)
    Vec2 m_windowSize = kReferenceResolution;
    Vec2 m_position{0, 0};
    bool m_mouseTouchActive = false;
};

}  // namespace eng
