// The menu's small timed and background parts: the timed reveal, the background load of the
// level after the comics, the update notice, and the low-memory hook that frees the advertising
// manager's object.

#include <gtest/gtest.h>

#include "menu/activate_menu.hpp"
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

TEST(LoadAsyns, LoadsSceneOneInTheBackgroundAndSaysWhenItIsDone) {
    test::World world;
    LogCapture log;
    GameObject& keeper = world.object("Loader");
    world.scene().dontDestroyOnLoad(keeper);
    auto& loader = keeper.addComponent<loadAsyns>();
    for (int i = 0; i < 600 && world.engine().scenes().currentIndex() != 1; ++i)
        world.frames(1);
    world.frames(1);
    EXPECT_EQ(world.engine().scenes().currentName(), "Intro");
    EXPECT_FLOAT_EQ(loader.percent, 1.f);
    EXPECT_TRUE(log.contains("Loading complete"));
}

TEST(UpdateNotice, ShowsAfterAWhileInTheMenuAndItsCrossAcknowledgesIt) {
    test::World world;
    auto& prefs = world.engine().service<Preferences>();
    prefs.setInt("firstStart", 1);
    prefs.setInt("GDPR", 1);
    ASSERT_TRUE(world.engine().scenes().loadNow("Menu"));
    GameObject* notice = world.scene().find("/Canvas/Main/UpdateNotice");
    ASSERT_NE(notice, nullptr);
    world.seconds(20);
    EXPECT_FALSE(notice->activeSelf());
    world.seconds(1.5);
    ASSERT_TRUE(notice->activeSelf());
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
    world.frames(1);
    ASSERT_EQ(memory.listeners(), 1u);
    memory.raise();
    world.frames(1);
    EXPECT_EQ(world.scene().find("AdSdkManager"), nullptr);
    world.scene().destroy(holder);
    world.frames(1);
    EXPECT_EQ(memory.listeners(), 0u);
    memory.raise();  // nobody left to call
    EXPECT_EQ(memory.warnings(), 2);
}
