/*
 * Decides at menu start whether to open the privacy panel, going by whether the key is stored and
 * not by its value. AcceptPolicy() stores the key and closes the panel, and DeclinePolice() takes
 * the same path.
 */
#include "menu/accept_gdpr.hpp"

#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "services/links.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

void AcceptGDPR::fields(Fields& f) {
    f("gdprPanel", gdprPanel);
}

void AcceptGDPR::methods(Methods& m) {
    m("AcceptPolicy", &AcceptGDPR::AcceptPolicy);
    m("DeclinePolice", &AcceptGDPR::DeclinePolice);
    m("AcceptUpdate", &AcceptGDPR::AcceptUpdate);
    m("OpenPolicy", &AcceptGDPR::OpenPolicy);
}

void AcceptGDPR::start() {
    if (!prefkeys::has(engine().service<Preferences>(), prefkeys::kGDPR))
        if (GameObject* p = gdprPanel.get()) p->setActive(true);
}

void AcceptGDPR::AcceptPolicy() {
    prefkeys::write(engine().service<Preferences>(), prefkeys::kGDPR, 1);
    if (GameObject* p = gdprPanel.get()) p->setActive(false);
}

void AcceptGDPR::DeclinePolice() {
    AcceptPolicy();
}

void AcceptGDPR::AcceptUpdate() {
    // Stores its own key and leaves the panel as it is; start() does not look at this one.
    prefkeys::write(engine().service<Preferences>(), prefkeys::kUpdate, 1);
}

void AcceptGDPR::OpenPolicy() {
    openLink(engine(), loadLinks(engine()).privacy);
}
