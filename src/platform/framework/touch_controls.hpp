#pragma once

#include <string>

#include "platform/scene/event.hpp"
#include "platform/ui/widget.hpp"

namespace eng {

class FPPlayerEventHandler;
class FPInput;
class TouchUIManager;

enum class TouchControllerType { DynamicJoystick = 0, StaticJoystick = 1, TouchPad = 2 };

// Base of the on-screen controls: widgets of the interface layer that feed the input service
// like any other device, through its virtual buttons and axes. What a control holds is
// released when it is disabled or its touch UI manager is switched off.
class TouchControl : public Widget, public PointerHandler {
  public:
    bool acceptsPointer() const override;
    void onDisable() override;

  protected:
    TouchUIManager* manager() const;
    // Lets go of whatever the control holds in the input service.
    virtual void releaseInput() {}
    void setAxis(const std::string& name, float v) const;
    void addDelta(const std::string& name, float v) const;
    void setButton(const std::string& name, bool held) const;
};

// The movement control: a joystick fixed at its rectangle's centre (static), one that
// appears where the finger lands (dynamic), or a touch pad whose centre trails the finger.
// Writes "Horizontal" and "Vertical" in -1..1.
class TouchController : public TouchControl {
  public:
    TouchControllerType ControllerType = TouchControllerType::StaticJoystick;
    // Finger travel for a full push, reference units.
    float Radius = 110.f;
    // Share of the radius that does nothing, so a resting thumb does not creep.
    float DeadZone = 0.1f;
    std::string HorizontalAxis = "Horizontal";
    std::string VerticalAxis = "Vertical";
    // Raised with the new type after every change of controller type.
    Event onControllerTypeChanged;

    void fields(Fields& f) override;
    void draw(Painter& painter) override;
    void pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;

    // A type outside 0..2 (from scene data or a stored setting) is logged and taken as a
    // static joystick.
    void setControllerType(TouchControllerType type);
    static TouchControllerType validType(TouchControllerType type);
    // The type-changed notification: re-centres the stick and raises the event.
    virtual void ControllerTypeChanged();

    Vec2 value() const { return m_value; }
    bool held() const { return m_pointer != kNoPointer; }

  protected:
    void releaseInput() override;
    void apply(Vec2 finger);

    static constexpr int kNoPointer = -1000;
    int m_pointer = kNoPointer;
    Vec2 m_origin{0.f};
    Vec2 m_finger{0.f};
    Vec2 m_value{0.f};
};

// A look pad: dragging on it turns the view ("Mouse X", "Mouse Y"), scaled by its rotation
// sensitivity. While the player moves and the pad is not touched, the pitch eases back to
// level at the automatic pitch speed.
class TouchLookPad : public TouchControl {
  public:
    // Look input per reference unit of drag, x (yaw) and y (pitch).
    Vec2 RotationSensitivity{0.3f, 0.3f};
    // How fast the view levels out while moving, share per second (0: never).
    float AutoPitchSpeed = 0.f;
    std::string LookXAxis = "Mouse X";
    std::string LookYAxis = "Mouse Y";

    void fields(Fields& f) override;
    void update() override;
    void draw(Painter& painter) override;
    void pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;

    bool touched() const { return m_pointer != kNoPointer; }

  protected:
    static constexpr int kNoPointer = -1000;
    int m_pointer = kNoPointer;
};

// A named button ("Jump", "Fun", "Crouch"...): held while a finger is on it.
class TouchButton : public TouchControl {
  public:
    std::string ButtonName = "Jump";
    std::string Label;
    Color color{1.f, 1.f, 1.f, 0.35f};

    void fields(Fields& f) override;
    void draw(Painter& painter) override;
    void pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    bool held() const { return m_held; }

  protected:
    void releaseInput() override;
    bool m_held = false;
};

// Knows the player the touch controls steer (set in scene data, or the object tagged
// "Player"). Switching it off (gamepad mode) releases and idles every control under it.
class TouchUIManager : public Component {
  public:
    Ref<GameObject> Player;

    void fields(Fields& f) override;
    void onDisable() override;

    GameObject* player() const;
    FPPlayerEventHandler* playerEvents() const;
    FPInput* playerInput() const;
};

}  // namespace eng
