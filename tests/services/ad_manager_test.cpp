// The advertising hook: never registered, its offers do nothing, its object goes at start.

#include <gtest/gtest.h>

#include "services/ad_manager.hpp"
#include "support/world.hpp"

namespace {

TEST(AdManager, RemovesItsObjectAndIsNeverRegistered) {
    test::World world;
    world.object("Ads").addComponent<AdManager>();
    // The object goes once frames run, so it is then looked up by name.
    world.frames(2);
    EXPECT_EQ(world.scene().find("Ads"), nullptr);
    EXPECT_FALSE(AdManager::instance);
}

TEST(AdManager, SixDeathsStartBothCountersOverAndShowsChangeNothing) {
    test::World world;
    // No frame is run in this test, so the object is not removed and the reference stays valid.
    auto& ads = world.object("Ads").addComponent<AdManager>();
    ads.countRestart();
    ads.countRestart();
    for (int i = 0; i < 5; ++i)
        ads.countDie();
    EXPECT_EQ(ads.dieCount, 5);
    EXPECT_EQ(ads.restartCount, 2);
    // The sixth death sets both counters to 0, so the 2 restarts are lost as well.
    ads.countDie();
    EXPECT_EQ(ads.dieCount, 0);
    EXPECT_EQ(ads.restartCount, 0);
    ads.ShowReward();
    ads.ShowRewardDie();
    ads.showTrain();
    ads.showMultiplayer();
    ads.InitReward();
    EXPECT_EQ(ads.dieCount, 0);
    EXPECT_FALSE(ads._needAds);
    ads.NeedAds();
    EXPECT_TRUE(ads._needAds);
}

}  // namespace
