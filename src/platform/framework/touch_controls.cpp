/*
 * Turns pointer events on screen widgets into virtual axes, deltas and buttons of the input
 * service. The joystick and the button hold a value there from pointer down until releaseInput
 * clears it, on pointer up or on disable. The look pad sends only movement, so it leaves no level
 * behind in the service. The manager above the controls finds the player for them, and while it is
 * inactive they refuse pointers.
 */
#include "platform/framework/touch_controls.hpp"

#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/time.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/input.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/ui/painter.hpp"

namespace eng {

// --- TouchControl ---

TouchUIManager* TouchControl::manager() const {
    return gameObject().getComponentInParent<TouchUIManager>();
}

// A control with no manager above it still takes pointers.
bool TouchControl::acceptsPointer() const {
    TouchUIManager* m = manager();
    return !m || m->isActiveAndEnabled();
}

void TouchControl::onDisable() {
    releaseInput();
}

void TouchControl::setAxis(const std::string& name, float v) const {
    engine().service<Input>().setVirtualAxis(name, v);
}

void TouchControl::addDelta(const std::string& name, float v) const {
    engine().service<Input>().virtualControls().addDelta(name, v);
}

void TouchControl::setButton(const std::string& name, bool held) const {
    engine().service<Input>().setVirtualButton(name, held);
}

// --- TouchController ---

void TouchController::fields(Fields& f) {
    Widget::fields(f);
    f("ControllerType", ControllerType);
    f("Radius", Radius);
    f("DeadZone", DeadZone);
    f("HorizontalAxis", HorizontalAxis);
    f("VerticalAxis", VerticalAxis);
    f("onControllerTypeChanged", onControllerTypeChanged);
    // Scene data can hold a number outside the enum, so the type is checked once it has been read;
    // writing leaves it alone.
    if (f.reading()) ControllerType = validType(ControllerType);
}

TouchControllerType TouchController::validType(TouchControllerType type) {
    const int i = int(type);
    if (i >= 0 && i <= 2) return type;
    Log::warn("touch", "controller type " + std::to_string(i) +
                           " is none of dynamic (0), static (1) or touch pad (2); using a static joystick");
    return TouchControllerType::StaticJoystick;
}

void TouchController::setControllerType(TouchControllerType type) {
    ControllerType = validType(type);
    ControllerTypeChanged();
}

// The release comes first, so listeners find the stick centred and its axes at 0. This runs even
// when the new type equals the old one.
void TouchController::ControllerTypeChanged() {
    releaseInput();
    onControllerTypeChanged.invoke(int(ControllerType));
}

void TouchController::pointerDown(const PointerEvent& e) {
    if (m_pointer != kNoPointer) return;  // one finger steers
    m_pointer = e.pointerId;
    // A static stick measures from its fixed centre, so a touch off centre pushes at once. The
    // other two types start at the finger, with a value of 0.
    m_origin = ControllerType == TouchControllerType::StaticJoystick ? rect().center() : e.position;
    apply(e.position);
}

void TouchController::pointerDrag(const PointerEvent& e) {
    if (e.pointerId != m_pointer) return;
    if (ControllerType == TouchControllerType::TouchPad) {
        // The centre trails the finger, so reversing direction answers at once.
        const Vec2 off = e.position - m_origin;
        const float len = magnitude(off);
        // With Radius 110 and the finger 150 from the origin, the origin moves 40 toward the
        // finger, leaving exactly one radius between them.
        if (len > Radius && Radius > 0.f) m_origin = e.position - off / len * Radius;
    }
    apply(e.position);
}

void TouchController::pointerUp(const PointerEvent& e) {
    if (e.pointerId != m_pointer) return;
    releaseInput();
}

void TouchController::apply(Vec2 finger) {
    m_finger = finger;
    // With Radius 110, a finger 55 to the right gives (0.5, 0), and one 220 away is cut back to
    // length 1. A radius of 0 or less gives no movement instead of a division by zero.
    Vec2 off = Radius > 0.f ? (finger - m_origin) / Radius : Vec2(0.f);
    const float len = magnitude(off);
    if (len > 1.f) off /= len;
    // The rest of the range is not rescaled: with a dead zone of 0.1 the value steps from 0
    // straight to 0.1.
    if (len < DeadZone) off = Vec2(0.f);
    m_value = off;
    setAxis(HorizontalAxis, m_value.x);
    setAxis(VerticalAxis, m_value.y);  // canvas y is up, as forward is
}

void TouchController::releaseInput() {
    // Noted before the reset, so that releasing an idle control writes nothing to the axes.
    const bool had = m_pointer != kNoPointer || m_value != Vec2(0.f);
    m_pointer = kNoPointer;
    m_value = Vec2(0.f);
    // The control's own state is cleared even when there is no input service to write to.
    if (had && gameObject().engine().findService<Input>()) {
        setAxis(HorizontalAxis, 0.f);
        setAxis(VerticalAxis, 0.f);
    }
}

void TouchController::draw(Painter& painter) {
    // While held, the ring sits where the push is measured from, so the knob's offset shows the
    // value actually sent.
    const Vec2 centre = held() ? m_origin : rect().center();
    painter.ring(centre, Radius, Color(1.f, 1.f, 1.f, 0.35f), 4.f);
    painter.circle(centre + m_value * Radius, Radius * 0.4f, Color(1.f, 1.f, 1.f, held() ? 0.6f : 0.35f));
}

// --- TouchLookPad ---

void TouchLookPad::fields(Fields& f) {
    Widget::fields(f);
    f("RotationSensitivity", RotationSensitivity);
    f("AutoPitchSpeed", AutoPitchSpeed);
    f("LookXAxis", LookXAxis);
    f("LookYAxis", LookYAxis);
}

void TouchLookPad::pointerDown(const PointerEvent& e) {
    // The first finger owns the pad; drags by others are ignored until it lifts.
    if (m_pointer == kNoPointer) m_pointer = e.pointerId;
}

void TouchLookPad::pointerDrag(const PointerEvent& e) {
    if (e.pointerId != m_pointer) return;
    addDelta(LookXAxis, e.delta.x * RotationSensitivity.x);
    addDelta(LookYAxis, e.delta.y * RotationSensitivity.y);
}

void TouchLookPad::pointerUp(const PointerEvent& e) {
    if (e.pointerId == m_pointer) m_pointer = kNoPointer;
}

void TouchLookPad::update() {
    // Levelling gives way to the player's own touch, and stops while the manager is switched off.
    if (AutoPitchSpeed <= 0.f || touched() || !acceptsPointer()) return;
    TouchUIManager* m = manager();
    FPPlayerEventHandler* p = m ? m->playerEvents() : nullptr;
    if (!p || magnitude(p->InputMoveVector.get()) < 0.01f) return;
    Vec2 rot = p->Rotation.get();
    // The pitch is first taken as a signed angle from level, so 350 eases up from -10 instead of
    // the long way round. At speed 2 and a 0.02 s frame, 4% of what remains goes.
    rot.x = lerp(deltaAngle(0.f, rot.x), 0.f, AutoPitchSpeed * time().deltaTime());
    p->Rotation.set(rot);
}

void TouchLookPad::draw(Painter& painter) {
    if (touched()) painter.rect(rect(), Color(1.f, 1.f, 1.f, 0.05f), 12.f);
}

// --- TouchButton ---

void TouchButton::fields(Fields& f) {
    Widget::fields(f);
    f("ButtonName", ButtonName);
    f("Label", Label);
    f("color", color);
}

void TouchButton::pointerDown(const PointerEvent&) {
    m_held = true;
    setButton(ButtonName, true);
}

void TouchButton::pointerUp(const PointerEvent&) {
    releaseInput();
}

void TouchButton::releaseInput() {
    // Pointer up and disable both come through here, so the second of them sends no further
    // release.
    if (!m_held) return;
    m_held = false;
    setButton(ButtonName, false);
}

void TouchButton::draw(Painter& painter) {
    const Rect r = rect();
    const float radius = std::min(r.width(), r.height()) * 0.5f;
    Color c = color;
    // Doubles the opacity while held, capped at 1: the default 0.35 becomes 0.7.
    if (m_held) c.w = std::min(1.f, c.w * 2.f);
    painter.circle(r.center(), radius, c);
    if (!Label.empty()) {
        TextStyle style;
        style.size = radius * 0.6f;
        painter.text(r, Label, style);
    }
}

// --- TouchUIManager ---

void TouchUIManager::fields(Fields& f) {
    f("Player", Player);
}

void TouchUIManager::onDisable() {
    // Switching off the manager alone does not disable the controls, so their release is called
    // directly. A control that is disabled as well may get this twice, which its held checks make
    // harmless.
    for (TouchControl* c : gameObject().getComponentsInChildren<TouchControl>(true))
        if (c != nullptr) c->onDisable();
}

GameObject* TouchUIManager::player() const {
    // The reference from scene data wins. The tag search is repeated on each call and not stored,
    // so a player created later is still found.
    if (GameObject* p = Player.get()) return p;
    return scene().findWithTag("Player");
}

FPPlayerEventHandler* TouchUIManager::playerEvents() const {
    GameObject* p = player();
    return p ? p->getComponentInChildren<FPPlayerEventHandler>() : nullptr;
}

FPInput* TouchUIManager::playerInput() const {
    GameObject* p = player();
    return p ? p->getComponentInChildren<FPInput>() : nullptr;
}

}  // namespace eng
