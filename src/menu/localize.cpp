/*
 * Runs the screen where a language is picked, both at the first start and when called from the
 * options. `changeLanguage` tells the two uses apart: OpenFromSettings sets it before showing the
 * screen, and StartTutorial reads it to decide where the player goes next, clearing it on the way
 * back to the options.
 */
#include "menu/localize.hpp"

#include "menu/options_logic.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/trace.hpp"
#include "platform/services/localization.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

void Localize::fields(Fields& f) {
    f("changeLanguage", changeLanguage);
    f("btn", btn);
    f("optLogic", optLogic);
    f("uiComics", uiComics);
    f("screen", screen);
}

void Localize::methods(Methods& m) {
    m("ChangeLang", &Localize::ChangeLang);
    m("OpenFromSettings", &Localize::OpenFromSettings);
    m("StartTutorial", &Localize::StartTutorial);
}

GameObject& Localize::screenObject() {
    GameObject* s = screen.get();
    return s ? *s : gameObject();
}

void Localize::ChangeLang(const std::string& lang) {
    Localization& loc = engine().service<Localization>();
    // A language without texts only gets a warning; it still becomes the current one.
    if (!loc.hasTexts(lang)) Log::warn("menu", "no texts in '" + lang + "'; English is shown");
    loc.setLanguage(lang);
    engine().trace().event("language", {{"name", lang}});
    if (GameObject* b = btn.get()) b->setActive(true);
}

void Localize::OpenFromSettings() {
    changeLanguage = true;
    screenObject().setActive(true);
}

void Localize::StartTutorial() {
    if (changeLanguage) {
        changeLanguage = false;
        if (OptionsLogic* o = optLogic.get()) o->GetLocalizationSprite();
        screenObject().setActive(false);
        return;
    }
    screenObject().setActive(false);
    if (GameObject* c = uiComics.get()) c->setActive(true);
    // Written on this path only. MenuLogic::awake shows the language screen as long as this key is
    // missing, so leaving the menu earlier brings the screen back next time.
    prefkeys::write(engine().service<Preferences>(), prefkeys::kFirstStart, 1);
}
