#pragma once

#include "platform/framework/fp_component.hpp"

namespace eng {

class Input;

// Turns the input service's buttons and axes into the player's activities and values every
// frame while gameplay input is allowed: move ("Horizontal", "Vertical"), look ("Mouse X",
// "Mouse Y"), "Jump", "Run" and "Crouch". Each step is virtual, so a game variant can replace
// one (its own jump button, say) and keep the rest.
class FPInput : public FPComponent {
  public:
    // Whether gameplay input starts allowed (the `InputAllowGameplay` value).
    bool AllowGameplayInput = true;
    // Look input while gameplay input is off (the `InputAllowLook` value); not scene data.
    bool AllowLookInput = false;

    void update() override;
    void fields(Fields& f) override;
    void bindEvents(EventBinder& b) override;

    // Flips between first and third person.
    void toggleThirdPerson();

    bool OnValue_InputAllowGameplay() const { return AllowGameplayInput; }
    void OnValue_SetInputAllowGameplay(bool allow);
    Vec2 OnValue_InputRawLook() const;
    bool OnValue_InputAllowLook() const { return AllowLookInput; }
    void OnValue_SetInputAllowLook(bool allow) { AllowLookInput = allow; }

  protected:
    virtual void inputMove();
    virtual void inputRun();
    virtual void inputJump();
    virtual void inputCrouch();

    Input& input() const;
    FPPlayerEventHandler* fpPlayer() const { return dynamic_cast<FPPlayerEventHandler*>(m_Player.get()); }
};

}  // namespace eng
