/*
 * Shows the promotion window from start() when the comics key is stored and the window's own key
 * is not.
 */
#include "menu/cinderhop_screen.hpp"

#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "services/links.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

void CinderhopScreen::fields(Fields& f) {
    f("promoWindow", promoWindow);
}

void CinderhopScreen::methods(Methods& m) {
    m("OpenURL", &CinderhopScreen::OpenURL);
}

void CinderhopScreen::start() {
    Preferences& prefs = engine().service<Preferences>();
    if (!prefkeys::has(prefs, prefkeys::kShowComics) || prefkeys::has(prefs, prefkeys::kShowCinderhop))
        return;
    if (GameObject* w = promoWindow.get()) w->setActive(true);
    // Stored on showing, not on closing, so quitting with the window open still uses up its one
    // appearance.
    prefkeys::write(prefs, prefkeys::kShowCinderhop, 1);
}

void CinderhopScreen::OpenURL() {
    openLink(engine(), loadLinks(engine()).promoted);
}
