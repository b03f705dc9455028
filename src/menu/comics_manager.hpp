#pragma once

// The intro comics of the first start: a tap turns the page (six pages, each a picture and a
// text box); after the last page, or on skip, the first level loads and "ShowComics" is
// stored so the comics never come back.

#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/game_object.hpp"

class ComicsManager : public eng::Component {
  public:
    static constexpr int kPages = 6;
    // The level after the comics, and the first campaign level while that one is not built.
    int firstLevel = 1;
    int fallbackLevel = 5;

    std::vector<eng::Ref<eng::GameObject>> slides;   // one picture per page
    std::vector<eng::Ref<eng::GameObject>> boxText;  // one text box per page
    eng::Ref<eng::GameObject> loadingScreen;
    // An inactive object with a loadAsyns of the level after the comics: shown at the end, it
    // loads that level in the background. Without it the comics load the level themselves.
    eng::Ref<eng::GameObject> loader;
    int curpage = 0;

    void fields(eng::Fields& f) override;
    void methods(eng::Methods& m) override;
    void onEnable() override;

    void NextPage();
    void SkipComics();

  private:
    void showPage(int page);
    bool m_skipped = false;
};
