/*
 * Polls the input service once a frame and passes the result to the player's event handler: two
 * axes as a move vector, each button as a try to start or stop its activity. Look is not pushed
 * but read on demand through a bound value, and both permissions can be switched through the
 * handler.
 */
#include "platform/framework/input.hpp"

#include "platform/input/input.hpp"

namespace eng {

void FPInput::fields(Fields& f) {
    FPComponent::fields(f);
    f("AllowGameplayInput", AllowGameplayInput);
}

void FPInput::bindEvents(EventBinder& b) {
    b.value("InputAllowGameplay", &FPInput::OnValue_InputAllowGameplay,
            &FPInput::OnValue_SetInputAllowGameplay);
    b.value("InputRawLook", &FPInput::OnValue_InputRawLook);
    b.value("InputAllowLook", &FPInput::OnValue_InputAllowLook, &FPInput::OnValue_SetInputAllowLook);
}

Input& FPInput::input() const {
    return engine().service<Input>();
}

void FPInput::update() {
    if (!fpPlayer() || !AllowGameplayInput) return;
    inputMove();
    inputRun();
    inputJump();
    inputCrouch();
}

void FPInput::inputMove() {
    // Both axes at full give (1, 1), length 1.41; FPMotor's setter scales that to about (0.71,
    // 0.71).
    Vec2 move{input().getAxisRaw("Horizontal"), input().getAxisRaw("Vertical")};
    fpPlayer()->InputMoveVector.set(move);
}

void FPInput::inputRun() {
    if (input().getButton("Run"))
        fpPlayer()->Run.tryStart();
    else
        fpPlayer()->Run.tryStop();
}

void FPInput::inputJump() {
    if (input().getButton("Jump"))
        fpPlayer()->Jump.tryStart();
    else
        fpPlayer()->Jump.tryStop();
}

// The stop is tried again every frame the button is up, so one that FPMotor refuses under a low
// ceiling can succeed later.
void FPInput::inputCrouch() {
    if (input().getButton("Crouch"))
        fpPlayer()->Crouch.tryStart();
    else
        fpPlayer()->Crouch.tryStop();
}

void FPInput::OnValue_SetInputAllowGameplay(bool allow) {
    AllowGameplayInput = allow;
    // Held input must not keep pushing once gameplay input is off.
    if (!allow)
        if (auto* p = fpPlayer()) p->InputMoveVector.set(Vec2(0.f));
}

Vec2 FPInput::OnValue_InputRawLook() const {
    if (!AllowGameplayInput && !AllowLookInput) return Vec2(0.f);
    return {input().getAxisRaw("Mouse X"), input().getAxisRaw("Mouse Y")};
}

void FPInput::toggleThirdPerson() {
    if (auto* p = fpPlayer()) p->IsFirstPerson.set(!p->IsFirstPerson.get());
}

}  // namespace eng
