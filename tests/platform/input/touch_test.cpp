/*
 * Checks the life of touches from raw finger events to the list in eng::Input: phases, finger ids,
 * positions and start times. Events arrive under a device id, and a frame turns them into touches
 * numbered from 0. Fingers that end or are cancelled stay in the list for one more frame with that
 * phase and are then removed.
 */
#include "platform/input/touch.hpp"

#include <gtest/gtest.h>

#include "platform/input/input.hpp"
#include "support/world.hpp"

namespace {

using eng::TouchPhase;
using eng::Vec2;

class TouchTest : public ::testing::Test {
  protected:
    test::World world;
    eng::Input& input = world.engine().service<eng::Input>();
    eng::TouchMapping& screen = input.touchScreen();

    // Reduces the touches to id and phase in list order, so comparing against it checks the order
    // as well.
    std::vector<std::pair<int, TouchPhase>> seen() const {
        std::vector<std::pair<int, TouchPhase>> out;
        for (const auto& t : input.touches())
            out.emplace_back(t.fingerId, t.phase);
        return out;
    }
};

TEST_F(TouchTest, AFingerGoesThroughItsPhasesFrameByFrame) {
    // The device calls this finger 55, but readers see id 0.
    screen.touchDown(55, {100, 100});
    world.frames(1);
    EXPECT_EQ(seen(), (std::vector<std::pair<int, TouchPhase>>{{0, TouchPhase::Began}}));
    world.frames(1);
    EXPECT_EQ(seen(), (std::vector<std::pair<int, TouchPhase>>{{0, TouchPhase::Stationary}}));
    screen.touchMove(55, {110, 95});
    screen.touchMove(55, {120, 90});
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.touches()[0].position, Vec2(120, 90));
    // Two moves in one frame become one. The delta runs from last frame's (100, 100) to the final
    // (120, 90), so it is (20, -10) and not just the last step of (10, -5).
    EXPECT_EQ(input.touches()[0].deltaPosition, Vec2(20, -10));
    screen.touchUp(55, {125, 90});
    world.frames(1);
    EXPECT_EQ(seen(), (std::vector<std::pair<int, TouchPhase>>{{0, TouchPhase::Ended}}));
    // The up event brings its own position, which still reaches the ended touch.
    EXPECT_EQ(input.touches()[0].position, Vec2(125, 90));
    world.frames(1);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(TouchTest, FingerIdsAreTheLowestFreeOnes) {
    screen.touchDown(1000, {1, 1});
    screen.touchDown(2000, {2, 2});
    world.frames(1);
    EXPECT_EQ(seen(),
              (std::vector<std::pair<int, TouchPhase>>{{0, TouchPhase::Began}, {1, TouchPhase::Began}}));
    screen.touchUp(1000, {1, 1});
    // Two frames: the first reports Ended, the second drops the touch and so frees id 0 for the
    // next finger.
    world.frames(2);
    screen.touchDown(3000, {3, 3});
    world.frames(1);
    // The list keeps the older finger first, so id 1 stands before the new id 0.
    EXPECT_EQ(seen(),
              (std::vector<std::pair<int, TouchPhase>>{{1, TouchPhase::Stationary}, {0, TouchPhase::Began}}));
}

TEST_F(TouchTest, ATapShorterThanAFrameBeginsThenEnds) {
    // Down and up arrive together, yet they are spread over two frames so that no reader misses
    // the beginning.
    input.scripted().tap({640, 360});
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.touches()[0].position, Vec2(640, 360));
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    world.frames(1);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(TouchTest, TwoQuickTapsOfOneFingerAreTwoTouches) {
    screen.touchDown(5, {10, 10});
    world.frames(1);
    screen.touchUp(5, {10, 10});
    screen.touchDown(5, {20, 20});
    world.frames(1);
    // The first touch still occupies id 0 while it reports Ended, so the second gets id 1 although
    // the device id is the same.
    EXPECT_EQ(seen(),
              (std::vector<std::pair<int, TouchPhase>>{{0, TouchPhase::Ended}, {1, TouchPhase::Began}}));
}

TEST_F(TouchTest, CancelledAndStrayEvents) {
    screen.touchMove(9, {1, 1});  // never went down
    screen.touchUp(9, {1, 1});
    world.frames(1);
    EXPECT_EQ(input.touchCount(), 0);
    screen.touchDown(9, {1, 1});
    screen.touchDown(9, {4, 5});  // a repeated down is a move
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    // The repeated down made no second finger; it only moved the first to (4, 5).
    EXPECT_EQ(input.touches()[0].position, Vec2(4, 5));
    EXPECT_EQ(screen.activeCount(), 1);
    screen.cancelAll();
    world.frames(1);
    EXPECT_EQ(seen(), (std::vector<std::pair<int, TouchPhase>>{{0, TouchPhase::Canceled}}));
    EXPECT_EQ(screen.activeCount(), 0);
}

TEST_F(TouchTest, SwitchingTheScreenOffCancelsItsFingers) {
    screen.touchDown(1, {1, 1});
    world.frames(1);
    // No up event follows, so the switch itself has to finish the finger.
    screen.enabled = false;
    world.frames(1);
    EXPECT_EQ(seen(), (std::vector<std::pair<int, TouchPhase>>{{0, TouchPhase::Canceled}}));
    world.frames(1);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(TouchTest, NormalisedPositionsMapToReferenceCoordinates) {
    // Fractions of the 1280 x 720 reference size: 0.5 * 1280 = 640 and 0.25 * 720 = 180.
    EXPECT_EQ(eng::TouchMapping::fromNormalized({0.5f, 0.25f}), Vec2(640, 180));
    EXPECT_EQ(eng::TouchMapping::fromNormalized({1, 1}), Vec2(1280, 720));
}

TEST_F(TouchTest, StartTimeIsWhenTheFingerWentDown) {
    world.frames(30);
    screen.touchDown(1, {1, 1});
    world.frames(1);
    ASSERT_EQ(input.touchCount(), 1);
    // The touch is stamped with the time of the frame that first reports it: 30 frames plus this
    // one, so 31/60 s.
    EXPECT_NEAR(input.touches()[0].startTime, 31.0 / 60.0, 1e-9);
}

}  // namespace
