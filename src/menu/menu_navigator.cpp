/*
 * Lets keys and the gamepad work the menu by moving one focus through the controls of the topmost
 * shown panel. Each `update` finds that panel, drops the focus if the panel has changed, and then
 * applies the input to it. The control list is rebuilt at each vertical step, so controls shown,
 * hidden or disabled meanwhile are taken into account. On the carousel, horizontal input is
 * handled by MenuLogic.
 */
#include "menu/menu_navigator.hpp"

#include <algorithm>

#include "menu/menu_button.hpp"
#include "menu/menu_logic.hpp"
#include "menu/panel_switch.hpp"
#include "menu/skin_shop_manager.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/event.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"

using namespace eng;

void MenuNavigator::fields(Fields& f) {
    f("logic", logic);
    f("mainPanel", mainPanel);
    f("panels", panels);
}

GameObject* MenuNavigator::activePanel() const {
    // Searched from the back, because later panels are drawn over earlier ones. The main panel
    // counts only when none of them is shown.
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (GameObject* p = it->get(); p && p->activeInHierarchy()) return p;
    GameObject* m = mainPanel.get();
    return m && m->activeInHierarchy() ? m : nullptr;
}

Selectable* MenuNavigator::focused() const {
    return dynamic_cast<Selectable*>(m_focus.get());
}

std::vector<Selectable*> MenuNavigator::controls(GameObject& panel) const {
    std::vector<Selectable*> out;
    for (Selectable* s : panel.getComponentsInChildren<Selectable>())
        if (!s->gameObject().getComponent<MenuButton>() && s->interactable && s->enabled() &&
            s->gameObject().activeInHierarchy() &&
            s->rect().width() < 1200.f)  // a screen-wide tap catcher (the comics) is no control
            out.push_back(s);
    // Reading order: rows from the top, left to right within a row.
    std::stable_sort(out.begin(), out.end(), [](Selectable* a, Selectable* b) {
        const Vec2 pa = a->rect().center(), pb = b->rect().center();
        // Larger y is higher up. Centres at 300 and 290 compare as one row and are ordered by x.
        if (std::abs(pa.y - pb.y) > 20.f) return pa.y > pb.y;
        return pa.x < pb.x;
    });
    return out;
}

void MenuNavigator::focus(Selectable* s) {
    // The old control is left before the new one is entered; null just clears the focus.
    if (Selectable* old = focused()) old->pointerExit({});
    m_focus.reset(s);
    if (s) s->pointerEnter({});
}

void MenuNavigator::choose(Selectable& s) {
    if (auto* b = dynamic_cast<Button*>(&s)) {
        b->press();
    } else if (auto* t = dynamic_cast<Toggle*>(&s)) {
        // A toggle that does not flip itself passes its unchanged value to its click handler,
        // which decides what happens.
        if (t->toggleOnClick)
            t->setIsOn(!t->isOn);
        else
            t->onClick.invoke(MethodArg(t->isOn));
    }
}

void MenuNavigator::close(GameObject& panel) {
    // The panel's own way out: the shop returns to the menu it came from, others just hide.
    if (auto* shop = panel.getComponent<SkinShopManager>())
        shop->OpenClosePanel();
    else if (auto* sw = panel.getComponent<PanelSwitch>())
        sw->Hide();
    else
        return;  // the language screen and the comics are left by their own buttons
    focus(nullptr);
}

void MenuNavigator::update() {
    Input& input = engine().service<Input>();
    GameObject* panel = activePanel();
    // Without this the focus could stay on a control of a panel that is no longer on top.
    if (panel != m_panel.get()) {
        focus(nullptr);
        m_panel.reset(panel);
    }
    if (!panel) return;
    const bool onCarousel = panel == mainPanel.get();
    const float v = input.getAxisRaw("Vertical");
    const float h = input.getAxisRaw("Horizontal");
    const bool up = v > 0.5f && m_lastVertical <= 0.5f, down = v < -0.5f && m_lastVertical >= -0.5f;
    const bool right = h > 0.5f && m_lastHorizontal <= 0.5f, left = h < -0.5f && m_lastHorizontal >= -0.5f;
    m_lastVertical = v;
    m_lastHorizontal = h;

    if (up || down) {
        std::vector<Selectable*> list = controls(*panel);
        if (!list.empty()) {
            auto at = std::find(list.begin(), list.end(), focused());
            // With nothing focused, down starts from -1 and lands on the first control, while up
            // starts from the size and lands on the last.
            std::ptrdiff_t i =
                at == list.end() ? (down ? -1 : std::ptrdiff_t(list.size())) : at - list.begin();
            i += down ? 1 : -1;
            // On the carousel moving past either end gives the keys back to the boxes.
            if (onCarousel && (i < 0 || i >= std::ptrdiff_t(list.size())))
                focus(nullptr);
            else
                focus(list[std::size_t((i + std::ptrdiff_t(list.size())) % std::ptrdiff_t(list.size()))]);
        }
    }
    // Each push moves a tenth of the range, so a slider from 0 to 20 steps by 2 and stops at its
    // ends.
    if (auto* slider = dynamic_cast<Slider*>(focused()); slider && (left || right))
        slider->setValue(
            std::clamp(slider->value + (right ? 0.1f : -0.1f) * (slider->maxValue - slider->minValue),
                       slider->minValue, slider->maxValue));
    if (input.getButtonDown("Submit")) {
        if (Selectable* s = focused())
            choose(*s);
        else if (MenuLogic* l = logic.get(); l && onCarousel)
            l->LoadScene();
    }
    if (input.getButtonDown(Input::kBackButton) && !onCarousel) close(*panel);
}
