// The main menu's panels, run headless in the menu scene: the first-start flow, options,
// the skin shop, the privacy notice, the rating dialog and its mail, the promotion window.

#include <gtest/gtest.h>

#include "menu/comics_manager.hpp"
#include "menu/comics_theme.hpp"
#include "menu/localize.hpp"
#include "menu/menu_logic.hpp"
#include "menu/number_text.hpp"
#include "menu/options_logic.hpp"
#include "menu/review_system.hpp"
#include "menu/skin_shop_manager.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/services/localization.hpp"
#include "platform/services/url_opener.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprite.hpp"
#include "platform/ui/tween.hpp"
#include "player/once_game_skin.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// One menu world per test. Whatever a test stores in prefs() before open() is what the scene finds
// as it starts, and a later open() loads the menu again on the same preferences, which is how the
// tests check that something happens only once. The lookups take full scene paths.
struct MenuScene {
    test::World world;

    Preferences& prefs() { return world.engine().service<Preferences>(); }
    // A failed ASSERT returns from this helper only, so the calling test still runs on. After a
    // second open(), look objects up again instead of keeping pointers from the scene before.
    void open() {
        ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
        world.frames(2);
    }
    GameObject* find(const std::string& path) { return world.scene().find(path); }
    // An object counts as shown only if its parents are active too. A missing object counts as not
    // shown, so an EXPECT_FALSE on a mistyped path passes as well.
    bool shown(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    // Null when either the object or the component is missing. Tests that use the result without a
    // check rely on the path being in the menu scene.
    template <class T>
    T* get(const std::string& path) {
        GameObject* o = find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    // The marker text stands in for a missing label, so a comparison fails with a readable message
    // instead of a crash.
    std::string text(const std::string& path) {
        Label* l = get<Label>(path);
        return l ? l->getText() : "<no label>";
    }
    // Call this before open(), since the menu reads both keys as it starts. It leaves ShowComics
    // unset, so the promotion window is still not due.
    void pastFirstStart() {
        prefs().setInt("firstStart", 1);
        prefs().setInt("GDPR", 1);
    }
};

}  // namespace

TEST(FirstStart, LanguageThenComicsThenTheFirstLevelThenThePromotionOnce) {
    MenuScene m;
    m.open();
    EXPECT_TRUE(m.shown("/Canvas/Language"));
    // Neither firstStart nor GDPR is stored yet, so the language screen and the privacy notice are
    // up together.
    EXPECT_TRUE(m.shown("/Canvas/Consent"));
    EXPECT_FALSE(m.shown("/Canvas/Language/Continue"));
    auto* lang = m.get<Localize>("/Canvas/Language");
    ASSERT_NE(lang, nullptr);
    lang->ChangeLang("French");
    lang->ChangeLang("German");  // twice: the last pick holds, the button stays
    EXPECT_TRUE(m.shown("/Canvas/Language/Continue"));
    EXPECT_EQ(m.prefs().getString("localization"), "German");
    // On a first start this stores firstStart and goes on to the comics. The same call after
    // OpenFromSettings() only closes the screen.
    lang->StartTutorial();
    EXPECT_EQ(m.prefs().getInt("firstStart"), 1);
    EXPECT_TRUE(m.shown("/Canvas/Comics"));
    EXPECT_FALSE(m.shown("/Canvas/Language"));

    auto* comics = m.get<ComicsManager>("/Canvas/Comics");
    // The loop variable counts pages from one, the scene objects from zero: at page 2, Page1 must
    // be visible and Page0 gone. The last round, page 6, ends on Page5.
    for (int page = 2; page <= 6; ++page) {
        comics->NextPage();
        m.world.seconds(0.5);  // the page turns
        EXPECT_TRUE(m.shown("/Canvas/Comics/Pages/Page" + std::to_string(page - 1))) << page;
        EXPECT_FALSE(m.shown("/Canvas/Comics/Pages/Page" + std::to_string(page - 2))) << page;
    }
    // Reaching the last page is not enough to count the comics as seen; the key is written by the
    // next tap.
    EXPECT_FALSE(m.prefs().hasKey("ShowComics"));
    comics->NextPage();  // past the last page: scene 1, the intro level
    EXPECT_EQ(m.prefs().getInt("ShowComics"), 1);
    // The wait is capped at ten frames, so a load that never finishes fails the check below
    // instead of hanging the test.
    for (int i = 0; i < 10 && m.world.engine().scenes().currentName() != "Intro"; ++i)
        m.world.frames(1);  // loaded in the background
    EXPECT_EQ(m.world.engine().scenes().currentName(), "Intro");

    // Back in the menu: the promotion window once, then never again.
    m.open();
    // With ShowComics now stored the promotion is due. Showing it stores ShowCinderhop, and that
    // key keeps it closed on the third open().
    EXPECT_FALSE(m.shown("/Canvas/Language"));
    EXPECT_TRUE(m.shown("/Canvas/Promo"));
    EXPECT_EQ(m.prefs().getInt("ShowCinderhop"), 1);
    m.open();
    EXPECT_FALSE(m.shown("/Canvas/Promo"));
}

// A tap closes the page; the picture and the text change only when the closing half is over,
// while nothing can be seen, then the page opens again. Taps during a turn are ignored; a tap
// after the last page ends the comics and their music.
TEST(Comics, APageChangesWhenItsClosingEndsAndTheLastPageEndsTheComics) {
    MenuScene m;
    m.pastFirstStart();
    m.open();
    GameObject* panel = m.find("/Canvas/Comics");
    // The panel is opened by hand, because pastFirstStart() skips the flow that would lead to it.
    panel->setActive(true);
    m.world.frames(1);
    auto* comics = panel->getComponent<ComicsManager>();
    auto* music = panel->getComponent<AudioSource>();
    auto* holder = m.get<Tween>("/Canvas/Comics/Pages");
    ASSERT_TRUE(comics && music && holder);
    EXPECT_TRUE(music->isPlaying()) << "the comics' music plays while they show";
    auto page = [&](int n) { return m.shown("/Canvas/Comics/Pages/Page" + std::to_string(n)); };
    auto text = [&](int n) { return m.shown("/Canvas/Comics/Text" + std::to_string(n)); };
    auto textTween = [&](int n) { return m.get<Tween>("/Canvas/Comics/Text" + std::to_string(n)); };

    comics->NextPage();
    // The closing half takes between 0.1 and 0.25 seconds: at 0.1 the old page must still be
    // there, and after 0.15 more the new one must have replaced it.
    m.world.seconds(0.1);  // half way through closing
    EXPECT_TRUE(page(0) && text(0));
    EXPECT_FALSE(page(1) || text(1));
    EXPECT_LT(holder->progress(), 1.f);
    // This tap has to land before the turn is over. If it were queued or obeyed, curpage would be
    // 3 instead of 2 further down.
    comics->NextPage();     // a second tap in the middle of the turn
    m.world.seconds(0.15);  // the closing half is over
    EXPECT_TRUE(page(1) && text(1));
    EXPECT_FALSE(page(0) || text(0));
    EXPECT_TRUE(holder->isOpen()) << "opening again";
    EXPECT_LT(textTween(1)->progress(), 1.f) << "the new text box rises in";
    m.world.seconds(0.5);
    EXPECT_FLOAT_EQ(holder->progress(), 1.f);
    EXPECT_FLOAT_EQ(textTween(1)->progress(), 1.f);
    EXPECT_EQ(comics->curpage, 2) << "the tap during the turn turned no second page";

    // Four more turns lead from Page1 to Page5. Half a second covers both halves of a turn; with a
    // shorter wait the next tap would be ignored.
    for (int n = 2; n <= 5; ++n) {
        comics->NextPage();
        m.world.seconds(0.5);
        EXPECT_TRUE(page(n) && text(n)) << n;
    }
    EXPECT_FALSE(m.prefs().hasKey("ShowComics"));
    comics->NextPage();  // after the last page
    EXPECT_EQ(m.prefs().getInt("ShowComics"), 1);
    // The final tap leaves Page5 in place and starts no animation, so nothing flickers while the
    // next scene loads.
    EXPECT_FALSE(holder->playing()) << "the last page does not turn";
    EXPECT_TRUE(page(5));
    EXPECT_FALSE(music->isPlaying()) << "the music ends with the comics";

    // Shown again (an interrupted comic): the first page, every animation at rest, the music.
    panel->setActive(false);
    // Switching the panel off and on runs its opening code again, which must undo all that the
    // previous showing left behind.
    panel->setActive(true);
    m.world.frames(1);
    EXPECT_TRUE(page(0) && text(0));
    EXPECT_FALSE(page(5) || text(5));
    EXPECT_FLOAT_EQ(holder->progress(), 1.f);
    // Only the first text box stands fully open. The other five are back at 0, ready to rise in
    // when their page comes.
    for (int n = 0; n < 6; ++n)
        EXPECT_FLOAT_EQ(textTween(n)->progress(), n == 0 ? 1.f : 0.f) << n;
    EXPECT_TRUE(music->isPlaying());
}

// The theme loops: the step from its last sample to its first is no bigger than any step
// within it, so the loop point cannot click.
TEST(Comics, TheThemeLoopsWithoutASeam) {
    auto theme = comicsTheme();
    ASSERT_NE(theme, nullptr);
    EXPECT_NEAR(theme->length(), 8.0, 0.01);
    const auto& s = theme->samples();
    // The largest step between neighbouring samples, and the largest distance from zero.
    int inside = 0, peak = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        inside = std::max(inside, std::abs(int(s[i]) - int(s[i - 1])));
        peak = std::max(peak, std::abs(int(s[i])));
    }
    // A silent theme would pass the seam check with 0 <= 0, so the peak must also exceed a quarter
    // of full scale, 32767 / 4 = 8191.
    EXPECT_GT(peak, 32767 / 4) << "not silent";
    EXPECT_LE(std::abs(int(s.front()) - int(s.back())), inside);
}

TEST(FirstStart, NoPromotionBeforeTheComics) {
    MenuScene m;
    m.pastFirstStart();
    m.open();
    // ShowComics is missing, so the window is held back. It must not store its own key either, or
    // it would never appear once the comics have been seen.
    EXPECT_FALSE(m.shown("/Canvas/Promo"));
    EXPECT_FALSE(m.prefs().hasKey("ShowCinderhop"));
}

TEST(LanguageScreen, FromTheOptionsItReturnsThereWithoutComics) {
    MenuScene m;
    m.pastFirstStart();
    m.open();
    m.find("/Canvas/Options")->setActive(true);
    auto* lang = m.get<Localize>("/Canvas/Language");
    // Opened this way, the screen remembers to go back to the options, so StartTutorial() below
    // must not start the comics.
    lang->OpenFromSettings();
    EXPECT_TRUE(m.shown("/Canvas/Language"));
    lang->ChangeLang("ChineseSimplified");
    lang->StartTutorial();
    EXPECT_FALSE(m.shown("/Canvas/Language"));
    EXPECT_FALSE(m.shown("/Canvas/Comics"));
    // The options panel was already open during the change, so its texts must update in place. The
    // title is compared with the service's own text, which keeps the translation out of the test.
    EXPECT_EQ(m.text("/Canvas/Options/Panel/Language/Current/Flag"), "中文");
    EXPECT_EQ(m.text("/Canvas/Options/Panel/Title"),
              m.world.engine().service<Localization>().text("options_btn"));
}

TEST(Options, TextsRoundHalvesToEvenAndTheSlidersStoreTheirValues) {
    // 2.25 is exact in binary, so at one decimal it is a true half: 22.5 tenths go to the even 22,
    // giving "2.2". Zeros at the end are dropped, so 3 reads "3" and not "3.0".
    EXPECT_EQ(menu::roundedText(2.25f, 1), "2.2");
    EXPECT_EQ(menu::roundedText(1.25f, 2), "1.25");
    EXPECT_EQ(menu::roundedText(0.f, 2), "0");
    EXPECT_EQ(menu::roundedText(0.35f, 1), "0.3");  // 0.35 is stored a little below a half
    EXPECT_EQ(menu::roundedText(3.f, 1), "3");

    MenuScene m;
    m.pastFirstStart();
    m.prefs().setFloat("Sensitivity", 1.25f);
    m.open();
    m.find("/Canvas/Options")->setActive(true);
    m.world.frames(1);
    // Two decimals on opening, one once the slider moves (12.5 rounds to 12).
    EXPECT_EQ(m.text("/Canvas/Options/Panel/Sensitivity/Value"), "1.25");
    auto* options = m.get<OptionsLogic>("/Canvas/Options");
    // The handler is called directly and the value stays 1.25; only the number of decimals in the
    // text changes.
    options->ChangeSensitivity();
    EXPECT_EQ(m.text("/Canvas/Options/Panel/Sensitivity/Value"), "1.2");
    // Setting the slider runs its handler, which stores the value in full while the text is
    // rounded: 0.25 is 2.5 tenths, a half that goes to the even 2.
    m.get<Slider>("/Canvas/Options/Panel/Volume/Slider")->setValue(0.25f);
    EXPECT_FLOAT_EQ(m.prefs().getFloat("sound"), 0.25f);
    EXPECT_EQ(m.text("/Canvas/Options/Panel/Volume/Value"), "0.2");
    // Each call flips the stored flag, from unset to 1 and then to 0.
    options->LockFPS();
    EXPECT_EQ(m.prefs().getInt("FPSLock"), 1);
    options->LockFPS();
    EXPECT_EQ(m.prefs().getInt("FPSLock"), 0);
}

TEST(Options, FreshSensitivityShowsZeroAndABadOneItsNearestValue) {
    // Pairs of stored value and expected text. Here -1 stands for a key that is not written at
    // all; -3 lies below the range and shows its lower end, 9 lies above and shows its upper end,
    // 3.
    for (const auto& [stored, shown] : {std::pair{-1.f, "0"}, std::pair{-3.f, "0"}, std::pair{9.f, "3"}}) {
        MenuScene m;
        m.pastFirstStart();
        if (stored != -1.f) m.prefs().setFloat("Sensitivity", stored);
        m.open();
        m.find("/Canvas/Options")->setActive(true);
        m.world.frames(1);
        EXPECT_EQ(m.text("/Canvas/Options/Panel/Sensitivity/Value"), shown) << stored;
    }
}

TEST(SkinShop, PagingCaptionsAndTheStoredChoice) {
    MenuScene m;
    m.pastFirstStart();
    m.prefs().setInt("Skin", 2);
    m.open();
    m.find("/Canvas/Shop")->setActive(true);
    auto* shop = m.get<SkinShopManager>("/Canvas/Shop");
    // Reads the label's key rather than its text, so the check does not depend on the language. It
    // looks the label up at every call because the key changes with the skin in view.
    auto caption = [&] { return m.get<Label>("/Canvas/Shop/Choose/Caption")->key; };
    // The shop opens on skin 0 although skin 2 is stored; the caption tells whether the skin in
    // view is the stored one.
    EXPECT_EQ(shop->currentSkin, 0);
    EXPECT_EQ(caption(), "choose_btn");
    EXPECT_FALSE(m.shown("/Canvas/Shop/Left"));
    EXPECT_FALSE(m.shown("/Canvas/Main"));
    EXPECT_TRUE(m.shown("/Stage/Runner"));
    shop->MoveRight();
    shop->MoveRight();
    EXPECT_EQ(caption(), "chosen_btn");
    EXPECT_EQ(m.text("/Canvas/Shop/Name"), "Courier");
    shop->MoveRight();
    shop->MoveRight();  // at the last skin: nothing but the caption check
    EXPECT_EQ(shop->currentSkin, 3);
    EXPECT_FALSE(m.shown("/Canvas/Shop/Right"));
    // Two steps back from skin 3 give skin 1, which ChoicePlayer() then stores.
    shop->MoveLeft();
    shop->MoveLeft();
    shop->ChoicePlayer();  // skin 1
    EXPECT_EQ(m.prefs().getInt("Skin"), 1);
    // Closing swaps the views back: the main panel returns and the stage with the runner goes.
    shop->OpenClosePanel();
    EXPECT_TRUE(m.shown("/Canvas/Main"));
    EXPECT_FALSE(m.shown("/Stage"));
    m.find("/Canvas/Shop")->setActive(true);
    EXPECT_EQ(caption(), "chosen_btn");
}

TEST(SkinShop, ARewardedSkinHoldsForThisRunOnly) {
    MenuScene m;
    m.pastFirstStart();
    m.prefs().setInt("Skin", 1);
    m.open();
    m.find("/Canvas/Shop")->setActive(true);
    auto* shop = m.get<SkinShopManager>("/Canvas/Shop");
    for (int i = 0; i < 3; ++i)
        shop->MoveRight();
    // The reward puts the skin in view, 3, into the OnceGameSkin service and leaves the stored
    // choice at 1.
    shop->RewardDone();
    const OnceGameSkin& once = m.world.engine().service<OnceGameSkin>();
    EXPECT_TRUE(once.SkinRewarded);
    EXPECT_EQ(once.ChosenSkin, 3);
    EXPECT_EQ(m.prefs().getInt("Skin"), 1);
    // Reopening reads the choice again. It must come from the preference, 1, and not from the
    // rewarded skin.
    m.find("/Canvas/Shop")->setActive(false);
    m.find("/Canvas/Shop")->setActive(true);
    EXPECT_EQ(shop->chooseSkin, 1);
}

TEST(Consent, ShownUntilAnsweredOnce) {
    MenuScene m;
    // Only firstStart is stored, so the privacy notice stands alone, without the language screen.
    m.prefs().setInt("firstStart", 1);
    m.open();
    EXPECT_TRUE(m.shown("/Canvas/Consent"));
    m.world.scene().find("/Canvas")->getComponent<MenuLogic>();
    // The method is called by its component and method name. It stores GDPR as 1, and that key
    // keeps the notice away when the menu is opened again.
    invokeMethod(*m.find("/Canvas"), "AcceptGDPR.DeclinePolice", {});
    EXPECT_EQ(m.prefs().getInt("GDPR"), 1);
    EXPECT_FALSE(m.shown("/Canvas/Consent"));
    m.open();
    EXPECT_FALSE(m.shown("/Canvas/Consent"));
}

TEST(RatingDialog, StarsCaptionsAndWhereTheButtonLeads) {
    MenuScene m;
    m.pastFirstStart();
    m.open();
    m.find("/Canvas/Review")->setActive(true);
    m.world.frames(1);
    auto* review = m.get<reviewSistem>("/Canvas/Review");
    // Opening the dialog is enough to store this; no star has been pressed yet.
    EXPECT_EQ(m.prefs().getInt("showReview"), 1);
    invokeMethod(*m.find("/Canvas/Review/Panel/Star3"), "ButtonStar.Press", {});
    EXPECT_EQ(review->starNumber, 3);
    for (int k = 1; k <= 5; ++k) {
        const Color c = m.get<Sprite>("/Canvas/Review/Panel/Star" + std::to_string(k))->color;
        // A lit star has more red than green. With three stars this holds for k = 1 to 3 and must
        // fail for 4 and 5; comparing channels leaves the exact colours free.
        EXPECT_EQ(c.r > c.g, k <= 3) << k;
    }
    EXPECT_EQ(m.text("/Canvas/Review/Panel/Action/Caption"), "Rate us to be better");
    review->PressFeedback();
    // The count is set directly here, so ButtonPress() is needed to bring the caption in line. Two
    // stars lead to a mail where three led to the store page.
    review->starNumber = 2;
    review->ButtonPress();
    EXPECT_EQ(m.text("/Canvas/Review/Panel/Action/Caption"), "Send us an email");
    review->PressFeedback();
    const auto& opened = m.world.engine().service<UrlOpener>().opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0].find("play.google.com"), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(opened[1].rfind("mailto:feedback@", 0), 0u);
    EXPECT_NE(opened[1].find("?subject=Parkour%20Feedback&body="), std::string::npos);
    // Spaces must be written as %20, because a plus sign in a mailto link is read as a plus and
    // not as a space.
    EXPECT_EQ(opened[1].find('+'), std::string::npos);
    EXPECT_EQ(opened[1].find(' '), std::string::npos);
}

// A device name that carries the URL's own characters cannot break out of the body.
TEST(RatingDialog, EveryCharacterOfTheMailTextIsEscaped) {
    const std::string mail = reviewSistem::feedbackMail("me@example.org", "A&B=C?#%+ \"x\"\n", "Linux 6.1");
    // "&body=" is six characters long, so the text starts right behind it.
    const std::string body = mail.substr(mail.find("&body=") + 6);
    // Only the characters a URL leaves unreserved may remain, along with the percent sign of the
    // escapes. The cast is needed because isalnum is undefined for negative char values.
    for (const char c : body)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '%' || c == '-' || c == '_' ||
                    c == '.' || c == '~')
            << "'" << c << "' left as it is";
    EXPECT_NE(body.find("A%26B%3DC%3F%23%25%2B%20%22x%22%0A"), std::string::npos);
    EXPECT_EQ(reviewSistem::MyEscapeURL("a b"), "a%20b");
}
