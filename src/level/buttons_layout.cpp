/*
 * Keeps the real touch buttons, their draggable copies and the stored places in step. `start`
 * carries stored places to the buttons and then to the copies; dragging or resetting goes the
 * other way, moving a copy first and then calling `SavePos` through `Instance`, which is set in
 * `start`.
 */
#include "level/buttons_layout.hpp"

#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/trace.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

namespace {

void place(const Ref<GameObject>& o, Vec2 p) {
    if (GameObject* g = o.get()) g->transform().setPosition(Vec3(p.x, p.y, 0.f));
}

// Reads the world position, the counterpart of `place`; a missing object reads as (0, 0).
Vec2 where(const Ref<GameObject>& o) {
    GameObject* g = o.get();
    return g ? Vec2(g->transform().position()) : Vec2(0.f);
}

}  // namespace

void ManagerButtonsPos::fields(Fields& f) {
    f("editorJump", editorJump);
    f("editorDash", editorDash);
    f("jumpBtn", jumpBtn);
    f("dashBtn", dashBtn);
}

void ManagerButtonsPos::methods(Methods& m) {
    m("SavePos", &ManagerButtonsPos::SavePos);
}

void ManagerButtonsPos::start() {
    Instance.reset(this);
    Preferences& prefs = engine().service<Preferences>();
    // One key stands for all four, because `SavePos` writes them together. Before the first save
    // the buttons stay where the scene put them.
    if (!prefkeys::has(prefs, prefkeys::kJumpX)) return;
    // A place off the screen comes back to its nearest edge (the catalogue's range).
    place(jumpBtn, {prefkeys::read(prefs, prefkeys::kJumpX), prefkeys::read(prefs, prefkeys::kJumpY)});
    place(dashBtn, {prefkeys::read(prefs, prefkeys::kDashX), prefkeys::read(prefs, prefkeys::kDashY)});
    // Read back from the real buttons, so the copies show the places after they were brought onto
    // the screen.
    place(editorJump, where(jumpBtn));
    place(editorDash, where(dashBtn));
}

void ManagerButtonsPos::SavePos() {
    Preferences& prefs = engine().service<Preferences>();
    const Vec2 jump = where(editorJump), dash = where(editorDash);
    prefkeys::write(prefs, prefkeys::kJumpX, jump.x);
    prefkeys::write(prefs, prefkeys::kJumpY, jump.y);
    prefkeys::write(prefs, prefkeys::kDashX, dash.x);
    prefkeys::write(prefs, prefkeys::kDashY, dash.y);
    place(jumpBtn, jump);
    place(dashBtn, dash);
}

void ButtonsPosition::pointerDown(const PointerEvent& e) {
    // Grabbing a copy at (100, 50) by the point (110, 60) stores (10, 10); dragging to (150, 80)
    // then puts it at (140, 70) without a jump.
    m_offset = e.position - Vec2(transform().position());
    canmove = true;
}

void ButtonsPosition::pointerDrag(const PointerEvent& e) {
    if (!canmove) return;
    const Vec2 p = e.position - m_offset;
    transform().setPosition(Vec3(p.x, p.y, 0.f));
}

void ButtonsPosition::pointerUp(const PointerEvent&) {
    canmove = false;
    if (ManagerButtonsPos* m = ManagerButtonsPos::Instance.get()) m->SavePos();
}

void ResetButtons::fields(Fields& f) {
    f("jumpBtn", jumpBtn);
    f("dashBtn", dashBtn);
    f("jumpButton", jumpButton);
    f("DashButton", DashButton);
}

void ResetButtons::methods(Methods& m) {
    m("onPress", &ResetButtons::onPress);
}

void ResetButtons::onPress() {
    if (GameObject* j = jumpBtn.get()) j->transform().setLocalPosition(Vec3(jumpButton.x, jumpButton.y, 0.f));
    if (GameObject* d = dashBtn.get()) d->transform().setLocalPosition(Vec3(DashButton.x, DashButton.y, 0.f));
    // Must follow the moves: `SavePos` reads the copies' positions, in world space, though the
    // defaults are set in local space.
    if (ManagerButtonsPos* m = ManagerButtonsPos::Instance.get()) m->SavePos();
}
