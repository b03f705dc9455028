// The menu's small timed and background parts: the timed reveal, the background load of the
// level after the comics, the update notice, and the low-memory hook that frees the advertising
// manager's object.

#include <gtest/gtest.h>

#include "menu/activate_menu.hpp"
#include "menu/comics_manager.hpp"
#include "menu/load_asyns.hpp"
#include "platform/core/log.hpp"
#include "platform/prefs/preferences.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/services/low_memory.hpp"
#include "platform/ui/button.hpp"
#include "services/ad_sdk_disabler.hpp"
#include "support/world.hpp"

using namespace eng;

TEST(ActivateMenu, RevealsItsObjectAfterTwentyOneSecondsOfGameTime) {
    test::World world;
    GameObject& hidden = world.object("Hidden");
    hidden.setActive(false);
    auto& reveal = world.object("Reveal").addComponent<ActivateMenu>();
    reveal.Menu.reset(&hidden);
    world.seconds(10);
    // The 30 seconds that follow must not count. Game time is then 10 + 10.9 = 20.9 when the
    // object is still hidden, and 21.1 after the last 0.2.
    world.engine().time().setTimeScale(0.f);  // paused: the timer waits
    world.seconds(30);
    EXPECT_FALSE(hidden.activeSelf());
    world.engine().time().setTimeScale(1.f);
    world.seconds(10.9);
    EXPECT_FALSE(hidden.activeSelf());
    world.seconds(0.2);
    EXPECT_TRUE(hidden.activeSelf());
    EXPECT_FALSE(reveal.on);
}

TEST(LoadAsyns, TheComicsEndLoadsSceneOneInTheBackgroundAndSaysWhenItIsDone) {
    test::World world;
    // The capture has to exist before the loader writes its message, since the loop below takes
    // that message as the sign that loading is done.
    LogCapture log;
    ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
    GameObject* comics = world.scene().find("/Canvas/Comics");
    ASSERT_NE(comics, nullptr);
    comics->setActive(true);
    world.frames(1);
    auto* loader = world.scene().find("/Canvas/Comics/Loader")->getComponent<loadAsyns>();
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->gameObject().activeSelf()) << "nothing loads before the comics end";
    // Ending the comics early takes the same way out as the last page: it stores ShowComics and
    // wakes the loader.
    comics->getComponent<ComicsManager>()->SkipComics();
    float seen = -1.f;
    bool reported = false;
    for (int i = 0; i < 10 && !reported; ++i) {
        world.frames(1);
        // The loader is looked up again every frame, because the scene changes during the loop and
        // the loader removes itself after reporting. Its percent is copied while it exists, for
        // the check after the loop.
        if (auto* l = world.scene().findComponent<loadAsyns>(true)) {
            seen = l->percent;
            reported = log.contains("Loading complete");
        }
    }
    ASSERT_TRUE(reported) << "the loader saw its load through the switch";
    EXPECT_EQ(world.engine().scenes().currentName(), "Intro");
    EXPECT_FLOAT_EQ(seen, 1.f);
    EXPECT_EQ(world.engine().service<Preferences>().getInt("ShowComics"), 1);
    world.frames(2);
    EXPECT_EQ(world.scene().findComponent<loadAsyns>(true), nullptr) << "gone once it has reported";
    EXPECT_EQ(world.engine().scenes().currentName(), "Intro") << "one load, no second switch";
}

TEST(UpdateNotice, ShowsAfterAWhileInTheMenuAndItsCrossAcknowledgesIt) {
    test::World world;
    auto& prefs = world.engine().service<Preferences>();
    // Both keys are set so that neither the language screen nor the privacy notice opens over the
    // main panel.
    prefs.setInt("firstStart", 1);
    prefs.setInt("GDPR", 1);
    ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
    GameObject* notice = world.scene().find("/Canvas/Main/UpdateNotice");
    ASSERT_NE(notice, nullptr);
    // The two waits bracket the delay: still hidden at 20 seconds, shown by 21.5.
    world.seconds(20);
    EXPECT_FALSE(notice->activeSelf());
    world.seconds(1.5);
    ASSERT_TRUE(notice->activeSelf());
    // Pressing the button in the scene tests its wiring too. The press both hides the notice and
    // stores the acknowledgement.
    world.scene().find("/Canvas/Main/UpdateNotice/Close")->getComponent<Button>()->press();
    world.frames(1);
    EXPECT_EQ(prefs.getInt("update"), 1);
    EXPECT_FALSE(notice->activeSelf());
}

TEST(AdSdkDisabler, ALowMemoryWarningFreesTheAdvertisingObjectUntilTheDisablerIsGone) {
    test::World world;
    auto& memory = world.engine().service<LowMemory>();
    GameObject& ads = world.object("AdSdkManager");
    GameObject& holder = world.object("Disabler");
    holder.addComponent<AdSdkDisabler>().adSdkManager.reset(&ads);
    // The frame gives the disabler the chance to register, which the listener count confirms
    // before the warning is raised.
    world.frames(1);
    ASSERT_EQ(memory.listeners(), 1u);
    memory.raise();
    world.frames(1);
    EXPECT_EQ(world.scene().find("AdSdkManager"), nullptr);
    // Destroying the disabler must take its listener away as well; one left behind would be called
    // on an object that no longer exists.
    world.scene().destroy(holder);
    world.frames(1);
    EXPECT_EQ(memory.listeners(), 0u);
    memory.raise();  // nobody left to call
    // Warnings are counted even when nobody listens, so both raises show up.
    EXPECT_EQ(memory.warnings(), 2);
}
