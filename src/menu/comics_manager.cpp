#include "menu/comics_manager.hpp"

#include <filesystem>

#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/trace.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

void ComicsManager::fields(Fields& f) {
    f("firstLevel", firstLevel);
    f("fallbackLevel", fallbackLevel);
    f("slides", slides);
    f("boxText", boxText);
    f("loadingScreen", loadingScreen);
    f("loader", loader);
    f("curpage", curpage);
}

void ComicsManager::methods(Methods& m) {
    m("NextPage", &ComicsManager::NextPage);
    m("SkipComics", &ComicsManager::SkipComics);
}

void ComicsManager::onEnable() {
    // An interrupted comic starts again from its first page.
    curpage = 0;
    m_skipped = false;
    showPage(0);
    curpage = 1;
}

void ComicsManager::showPage(int page) {
    if (page >= int(slides.size()) || !slides[std::size_t(page)]) {
        Log::warn("menu", "comic page " + std::to_string(page + 1) + " has no picture; left blank");
    }
    for (std::size_t i = 0; i < slides.size(); ++i)
        if (GameObject* s = slides[i].get()) s->setActive(int(i) == page);
    for (std::size_t i = 0; i < boxText.size(); ++i)
        if (GameObject* b = boxText[i].get()) b->setActive(int(i) == page);
    engine().trace().event("comic_page", {{"page", std::int64_t(page + 1)}});
}

void ComicsManager::NextPage() {
    if (m_skipped) return;
    if (curpage >= kPages) {
        SkipComics();
        return;
    }
    showPage(curpage);
    curpage += 1;
}

void ComicsManager::SkipComics() {
    if (m_skipped) return;
    m_skipped = true;
    if (GameObject* l = loadingScreen.get()) l->setActive(true);
    SceneManager& scenes = engine().scenes();
    int level = firstLevel;
    if (scenes.nameOf(level).empty() || !std::filesystem::exists(scenes.scenePath(scenes.nameOf(level)))) {
        Log::info("menu", "the level after the comics is not built yet; starting the first campaign level");
        level = fallbackLevel;
    }
    prefkeys::write(engine().service<Preferences>(), prefkeys::kShowComics, 1);
    engine().trace().event("comics_done", {{"index", std::int64_t(level)}});
    GameObject* background = loader.get();
    if (background && level == firstLevel)
        background->setActive(true);
    else
        scenes.load(level);
}
