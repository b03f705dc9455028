/*
 * Keeps one carousel box in step with the moves that MenuLogic sends to its boxes together. Each
 * move picks a clip from the box's present slot, then shifts `state` by one, so the slot must be
 * read before it changes. The box that reaches the centre hands its `lvl` to MenuLogic, which is
 * the level LoadScene will start.
 */
#include "menu/menu_button.hpp"

#include "menu/menu_logic.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/clip_animation.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/tween.hpp"

using namespace eng;

void MenuButton::fields(Fields& f) {
    f("anim", anim);
    f("lvl", lvl);
    f("logic", logic);
    f("state", state);
    f("timesText", timesText);
    f("timerText", timerText);
    f("tween", tween);
    f("deactive", deactive);
    f("active", active);
    f("but", but);
}

void MenuButton::methods(Methods& m) {
    m("ButtonMoveCenter", &MenuButton::ButtonMoveCenter);
    m("ButtonBackCenter", &MenuButton::ButtonBackCenter);
    m("UpdateTimerText", &MenuButton::UpdateTimerText);
    m("UnlockMap", &MenuButton::UnlockMap);
    m("Clicked", &MenuButton::Clicked);
}

void MenuButton::play(const char* clip) {
    if (ClipAnimation* a = anim.get()) a->play(clip);
}

void MenuButton::setButton(bool on) {
    if (Button* b = but.get()) b->setEnabled(on);
}

void MenuButton::toggleTween() {
    if (Tween* t = tween.get()) t->toggle();
}

void MenuButton::arriveInCentre() {
    if (MenuLogic* l = logic.get()) l->loadlevel = lvl;
    if (!timerText.empty()) UpdateTimerText();
}

void MenuButton::ButtonMoveCenter() {
    switch (state) {
        case 2:
            play("backleft");
            setButton(false);
            break;
        case 3:
            play("a");
            setButton(true);
            toggleTween();
            break;
        case 4:
            play("rightup");
            toggleTween();
            setButton(false);
            arriveInCentre();
            break;
        case 5:
            play("backright");
            break;
        default:
            break;
    }
    // Counted for boxes out of sight too, which play no clip. A box at 7 takes two silent moves to
    // reach 5, and the third plays "backright" and leaves it at 4.
    state -= 1;
}

void MenuButton::ButtonBackCenter() {
    switch (state) {
        case 1:
            play("leftreturn");
            setButton(false);
            break;
        case 2:
            play("leftup");
            setButton(true);
            toggleTween();
            arriveInCentre();
            break;
        case 3:
            play("goright");
            setButton(true);
            toggleTween();
            break;
        case 4:
            play("righthide");
            setButton(false);
            break;
        default:
            break;
    }
    state += 1;
}

void MenuButton::UpdateTimerText() {
    // At most three labels are filled; one without a matching text is emptied instead of keeping
    // its old text.
    for (std::size_t i = 0; i < timerText.size() && i < 3; ++i)
        if (Label* l = timerText[i].get()) l->setText(i < timesText.size() ? timesText[i] : std::string());
}

void MenuButton::UnlockMap() {
    for (auto& o : deactive)
        if (GameObject* g = o.get()) g->setActive(false);
    for (auto& o : active)
        if (GameObject* g = o.get()) g->setActive(true);
}

void MenuButton::Clicked() {
    MenuLogic* l = logic.get();
    if (!l) return;
    // A left box at 2 needs MoveRight, whose ButtonBackCenter raises it to 3; a right box at 4
    // needs MoveLeft, which lowers it to 3. MoveLeft may refuse when the next box is locked.
    if (state == 3)
        l->LoadScene();
    else if (state == 2)
        l->MoveRight();
    else if (state == 4)
        l->MoveLeft();
}
