/*
 * Steps through the comic with curpage as the shared state. ChangeSprite() shows the picture at
 * curpage and then raises it, so between turns curpage is both the number of the page on screen,
 * counted from 1, and the index of the next one. NextPage() only starts the turn when the holder
 * has a tween; ChangeBox() and then ChangeSprite() complete it. SkipComics() ends the comic and
 * sets m_skipped, which makes the other steps do nothing until onEnable() starts over.
 */
#include "menu/comics_manager.hpp"

#include <filesystem>

#include "menu/comics_theme.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/scene/trace.hpp"
#include "platform/ui/tween.hpp"
#include "services/pref_keys.hpp"

using namespace eng;

namespace {

Tween* tweenOn(const Ref<GameObject>& object) {
    GameObject* o = object.get();
    return o ? o->getComponent<Tween>() : nullptr;
}

GameObject* at(const std::vector<Ref<GameObject>>& list, int index) {
    return index >= 0 && index < int(list.size()) ? list[std::size_t(index)].get() : nullptr;
}

}  // namespace

void ComicsManager::fields(Fields& f) {
    f("firstLevel", firstLevel);
    f("fallbackLevel", fallbackLevel);
    f("mainImg", mainImg);
    f("slides", slides);
    f("boxText", boxText);
    f("loadingScreen", loadingScreen);
    f("loader", loader);
    f("source", source);
    f("clip", clip);
    f("curpage", curpage);
}

void ComicsManager::methods(Methods& m) {
    m("NextPage", &ComicsManager::NextPage);
    m("ChangeSprite", &ComicsManager::ChangeSprite);
    m("ChangeBox", &ComicsManager::ChangeBox);
    m("SkipComics", &ComicsManager::SkipComics);
}

void ComicsManager::onEnable() {
    // An interrupted comic starts again from its first page, its animations at rest.
    m_skipped = false;
    if (Tween* t = pageTween()) t->snap(true);
    // Only the first text box rests in its open state; the others wait closed for NextPage() to
    // toggle them.
    for (std::size_t i = 0; i < boxText.size(); ++i)
        if (Tween* t = tweenOn(boxText[i])) t->snap(i == 0);
    for (std::size_t i = 0; i < boxText.size(); ++i)
        if (GameObject* b = boxText[i].get()) b->setActive(i == 0);
    // Must be 0 before ChangeSprite(), which shows the first picture and leaves curpage at 1.
    curpage = 0;
    ChangeSprite();
    playMusic();
}

Tween* ComicsManager::pageTween() const {
    return tweenOn(mainImg);
}

void ComicsManager::playMusic() {
    AudioSource* s = source.get();
    if (!s) return;
    s->loop = true;
    if (clip.empty())
        s->setClip(comicsTheme());
    else
        s->clip = clip;
    s->play();
}

void ComicsManager::NextPage() {
    if (m_skipped) return;
    // At 6 the sixth page is already on screen, so this tap has no page left to turn to.
    if (curpage >= kPages) {
        SkipComics();
        return;
    }
    Tween* page = pageTween();
    if (!page) {
        // The same order as in an animated turn: ChangeBox() needs curpage before ChangeSprite()
        // raises it.
        ChangeBox();
        ChangeSprite();
        return;
    }
    if (page->playing()) return;
    page->toggle();
    // This is the next page's box: with page 1 showing, curpage is 1 and boxText[1] starts to
    // open.
    if (GameObject* text = at(boxText, curpage))
        if (Tween* t = text->getComponent<Tween>()) t->toggle();
}

void ComicsManager::ChangeSprite() {
    if (m_skipped) return;
    // A missing picture is reported once per component, and the page still counts, so the comic
    // can go on to its end.
    if (!at(slides, curpage)) {
        if (!m_toldMissing)
            Log::warn("menu", "comic page " + std::to_string(curpage + 1) + " has no picture; left blank");
        m_toldMissing = true;
    }
    for (std::size_t i = 0; i < slides.size(); ++i)
        if (GameObject* s = slides[i].get()) s->setActive(int(i) == curpage);
    engine().trace().event("comic_page", {{"page", std::int64_t(curpage + 1)}});
    curpage += 1;
}

void ComicsManager::ChangeBox() {
    if (m_skipped || curpage < 1) return;
    // With page 1 showing, curpage is 1: box 1 appears and box 0 goes. Run after ChangeSprite(),
    // it would skip ahead by one box.
    if (GameObject* next = at(boxText, curpage)) next->setActive(true);
    if (GameObject* last = at(boxText, curpage - 1)) last->setActive(false);
}

void ComicsManager::SkipComics() {
    if (m_skipped) return;
    m_skipped = true;
    if (AudioSource* s = source.get()) s->stop();
    if (GameObject* l = loadingScreen.get()) l->setActive(true);
    SceneManager& scenes = engine().scenes();
    int level = firstLevel;
    // A level counts as present only if its index has a scene name and that scene's file exists on
    // disk.
    if (scenes.nameOf(level).empty() || !std::filesystem::exists(scenes.scenePath(scenes.nameOf(level)))) {
        Log::info("menu", "the level after the comics is not built yet; starting the first campaign level");
        level = fallbackLevel;
    }
    prefkeys::write(engine().service<Preferences>(), prefkeys::kShowComics, 1);
    engine().trace().event("comics_done", {{"index", std::int64_t(level)}});
    GameObject* background = loader.get();
    // The loader object is set up for the level after the comics only, so the fallback level has
    // to be loaded directly.
    if (background && level == firstLevel)
        background->setActive(true);
    else
        scenes.load(level);
}
