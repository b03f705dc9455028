/*
 * Checks that delayed callbacks run by due time on scaled time, can be cancelled or tied to an
 * owner component, and may schedule further callbacks. It also checks the easing of the time
 * scale. The timer tests take the service from a world and advance it by running frames or
 * seconds, while the fade test drives bare Time objects by hand.
 */
#include "platform/framework/timers.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/framework/time_scale_fade.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

class Owner : public Component {};

TEST(Timers, RunInOrderOfDueTimeAfterTheirDelay) {
    test::World world;
    auto& timers = world.engine().service<Timers>();
    std::vector<int> fired;
    // Scheduled in the reverse of due order, so the expected {1, 2} can come only from ordering by
    // due time.
    timers.in(0.5, [&] { fired.push_back(2); });
    timers.in(0.2, [&] { fired.push_back(1); });
    TimerId cancelled = timers.in(0.3, [&] { fired.push_back(99); });
    timers.cancel(cancelled);
    EXPECT_FALSE(timers.pending(cancelled));
    world.seconds(0.15);
    EXPECT_TRUE(fired.empty());
    world.seconds(0.5);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_EQ(timers.count(), 0u);
}

TEST(Timers, HoldWhilePausedAndDropDestroyedOwners) {
    test::World world;
    auto& timers = world.engine().service<Timers>();
    GameObject& go = world.object("Owner");
    auto& owner = go.addComponent<Owner>();
    int ownedCalls = 0, freeCalls = 0;
    // Both timers have the same delay, so only the owner can explain why one fires and the other
    // does not.
    timers.in(
        0.1, [&] { ++ownedCalls; }, &owner);
    timers.in(0.1, [&] { ++freeCalls; });
    world.engine().time().setPaused(true);
    world.seconds(1.0);
    EXPECT_EQ(freeCalls, 0);  // scaled time did not move
    world.scene().destroy(go);
    world.frames(1);
    world.engine().time().setPaused(false);
    world.seconds(0.2);
    EXPECT_EQ(freeCalls, 1);
    EXPECT_EQ(ownedCalls, 0);
}

TEST(Timers, CallbacksMayScheduleMore) {
    test::World world;
    auto& timers = world.engine().service<Timers>();
    int n = 0;
    timers.in(0.0, [&] {
        ++n;
        timers.in(0.0, [&] { ++n; });
    });
    // One frame must run both: the timer added inside the callback is already due.
    world.frames(1);
    EXPECT_EQ(n, 2);
}

TEST(TimeScaleFade, EasesTowardTheTargetAndHoldsWhenPaused) {
    Time time;
    time.setTimeScale(0.2f);
    time.beginFrame(1.0 / 60.0);  // scaled frame 0.2 / 60
    fadeTimeScale(time, 1.f, 0.05f);
    // lerp(0.2, 1, 0.2/60 x 60 x 0.05) = 0.2 + 0.8 x 0.01
    EXPECT_NEAR(time.timeScale(), 0.208f, 1e-5f);

    Time paused;
    paused.setPaused(true);
    paused.beginFrame(1.0 / 60.0);
    fadeTimeScale(paused, 1.f, 0.05f);
    // The fade must not lift a pause, so the scale stays exactly 0.
    EXPECT_EQ(paused.timeScale(), 0.f);
}

}  // namespace
