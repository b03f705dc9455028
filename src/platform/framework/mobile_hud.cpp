/*
 * Brings each listed tip object to the switch's state at start, every frame and on a set, skipping
 * empty references.
 */
#include "platform/framework/mobile_hud.hpp"

namespace eng {

void MobileHUD::fields(Fields& f) {
    f("ShowHelpTips", ShowHelpTips);
    f("HelpTips", HelpTips);
}

void MobileHUD::setShowHelpTips(bool on) {
    ShowHelpTips = on;
    apply();
}

void MobileHUD::apply() {
    for (auto& tip : HelpTips)
        if (GameObject* o = tip.get(); o && o->activeSelf() != ShowHelpTips) o->setActive(ShowHelpTips);
}

}  // namespace eng
