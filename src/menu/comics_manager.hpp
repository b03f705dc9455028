#pragma once

// The intro comics of the first start: a tap turns the page (six pages, each a picture and a
// text box); after the last page, or on skip, the first level loads and "ShowComics" is
// stored so the comics never come back.
//
// A page turns through its animation: the tap closes the page holder (`mainImg`'s tween) and
// starts the next text box's opening; the scene has the holder's closed end call ChangeBox()
// and ChangeSprite() and open it again, so the picture changes while it cannot be seen.
// Taps while a page is turning are ignored (a second toggle would turn it back half way and
// the page would never change). Without a tween on the holder the page changes at once.

#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

namespace eng {
class AudioSource;
class Tween;
}  // namespace eng

class ComicsManager : public eng::Component {
  public:
    static constexpr int kPages = 6;
    // The level after the comics, and the first campaign level while that one is not built.
    int firstLevel = 1;
    int fallbackLevel = 5;

    eng::Ref<eng::GameObject> mainImg;               // holds the page picture; its tween turns pages
    std::vector<eng::Ref<eng::GameObject>> slides;   // one picture per page
    std::vector<eng::Ref<eng::GameObject>> boxText;  // one text box per page
    eng::Ref<eng::GameObject> loadingScreen;
    // An inactive object with a loadAsyns of the level after the comics: shown at the end, it
    // loads that level in the background. Without it the comics load the level themselves.
    eng::Ref<eng::GameObject> loader;
    // The comics' music, looped while they show: `clip` names a sound; empty plays the
    // comics' own theme (comics_theme.hpp).
    eng::Ref<eng::AudioSource> source;
    std::string clip;
    int curpage = 0;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void onEnable() override;

    void NextPage();
    void ChangeSprite();
    void ChangeBox();
    void SkipComics();

  private:
    eng::Tween* pageTween() const;
    void playMusic();
    bool m_skipped = false;
    bool m_toldMissing = false;
};
