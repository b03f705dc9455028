#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/input/input_source.hpp"
#include "platform/input/named_values.hpp"

namespace eng {

struct GamepadButtonBinding {
    GamepadButton button;
    std::string name;
};

// A trigger held past the threshold counts as a button.
struct GamepadTriggerBinding {
    GamepadAxis trigger;
    std::string name;
};

struct GamepadStickBinding {
    GamepadAxis axis;
    std::string name;
    // SDL's stick y grows downward; forward and look-up are positive for the game.
    bool invert = false;
    // A movement axis holds a level; a look axis reports movement ("Mouse X") at `lookSpeed`.
    bool look = false;
};

// Game controllers, hot-plugged: each device the window layer reports is tracked by its id,
// and its buttons and sticks are merged (any pad holding a button holds it).
class GamepadMapping final : public InputSource {
  public:
    GamepadMapping();

    // --- events (the window layer calls these) ---
    void deviceAdded(int deviceId);
    // Everything the pad held is released in the next frame.
    void deviceRemoved(int deviceId);
    void buttonDown(int deviceId, GamepadButton button);
    void buttonUp(int deviceId, GamepadButton button);
    // Sticks -1..1 (y down), triggers 0..1.
    void axisMotion(int deviceId, GamepadAxis axis, float value);
    // SDL's raw axis value to -1..1.
    static float normalizeAxis(std::int16_t raw);

    bool connected(int deviceId) const { return m_pads.count(deviceId) != 0; }
    int connectedCount() const { return static_cast<int>(m_pads.size()); }
    std::vector<int> devices() const;

    // Jump on A, crouch on B, dash ("Fun") on X, wall hang ("Zoom") on Y or the left
    // shoulder, run on the left stick click or right trigger, crouch on the left trigger,
    // back ("Cancel", which the input service also reports as
    // the Escape key) on Start or Back.
    static std::vector<GamepadButtonBinding> defaultButtons();
    static std::vector<GamepadTriggerBinding> defaultTriggers();
    static std::vector<GamepadStickBinding> defaultSticks();
    std::vector<GamepadButtonBinding> buttons;
    std::vector<GamepadTriggerBinding> triggers;
    std::vector<GamepadStickBinding> sticks;

    // Inside this the stick reads 0 (pads rest slightly off centre).
    float deadZone = 0.2f;
    // Past this the stick reads exactly 1, so a full push counts as full (the slide needs
    // "Vertical" exactly 1).
    float outerZone = 0.95f;
    float triggerThreshold = 0.5f;
    // "Mouse X"/"Mouse Y" per second at full deflection.
    float lookSpeed = 60.f;
    // The d-pad also moves ("Vertical", "Horizontal"), as menus and old hands expect.
    bool dpadMoves = true;

    void sample(const Time& time) override;

  private:
    struct Pad {
        std::array<SourceState::Button, kGamepadButtonCount> buttons{};
        std::array<float, kGamepadAxisCount> axes{};
        std::array<bool, kGamepadAxisCount> triggerPressed{};
    };
    float shape(float v) const;

    std::map<int, Pad> m_pads;
    // A sample's scratch: button -> held, pressed; level axis -> value.
    NamedValues<std::pair<bool, bool>> m_held;
    NamedValues<float> m_levels;
};

}  // namespace eng
