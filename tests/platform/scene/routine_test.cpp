/*
 * Tests routines, the coroutines a component starts and the engine resumes at their waits. Runner
 * writes what happens to a log from its routines and from update(), so the log shows where in a
 * frame a routine goes on. The tests step frames through test::World and cover order, pausing,
 * nesting, stopping, and what becomes of a routine when its owner is disabled, deactivated or
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/engine.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

class Runner : public Component {
  public:
    std::vector<std::string> log;

    // The tag is taken by value so that it lives in the coroutine's own frame; a reference to a
    // caller's temporary would dangle after the first wait.
    Routine waitSeconds(double s, std::string tag) {
        log.push_back(tag + ":begin");
        co_await seconds(s);
        log.push_back(tag + ":after " + std::to_string(time().frameCount()));
    }
    Routine twoSteps(std::string tag) {
        log.push_back(tag + "1");
        co_await nextFrame();
        log.push_back(tag + "2");
        co_await nextFrame();
        log.push_back(tag + "3");
    }
    Routine inner() {
        log.push_back("inner:begin");
        co_await nextFrame();
        log.push_back("inner:end");
    }
    Routine outer() {
        log.push_back("outer:begin");
        co_await inner();
        log.push_back("outer:end");
    }
    Routine endOfFrameThenReal() {
        co_await endOfFrame();
        log.push_back("eof " + std::to_string(time().frameCount()));
        co_await realSeconds(0.1);
        log.push_back("real");
    }
    // Holds a reference across frames, so the caller's flag must outlive the routine.
    Routine untilFlag(bool& flag) {
        co_await until([&flag] { return flag; });
        log.push_back("flag");
    }
    // Marks each frame in the log, which shows that routines resume after the update.
    void update() override { log.push_back("update"); }
};

// The members build on one another in order: the world, then the object in it, then the component
// on that.
class RoutineTest : public testing::Test {
  protected:
    test::World world;
    GameObject& obj = world.object("O");
    Runner& r = obj.addComponent<Runner>();
};

}  // namespace

TEST_F(RoutineTest, RunsAtOnceToTheFirstWaitThenOncePerFrameAfterUpdates) {
    world.frames(1);
    // Drops the update entry of the warm-up frame.
    r.log.clear();
    r.startRoutine(r.twoSteps("a"));
    EXPECT_EQ(r.log, (std::vector<std::string>{"a1"}));
    world.frames(2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"a1", "update", "a2", "update", "a3"}));
}

TEST_F(RoutineTest, RoutinesOfOneComponentInterleaveOnlyAtTheirWaits) {
    world.frames(1);
    r.log.clear();
    r.startRoutine(r.twoSteps("a"));
    r.startRoutine(r.twoSteps("b"));
    world.frames(2);
    EXPECT_EQ(r.log, (std::vector<std::string>{"a1", "b1", "update", "a2", "b2", "update", "a3", "b3"}));
}

TEST_F(RoutineTest, ScaledWaitsHoldWhilePaused) {
    world.frames(1);
    r.startRoutine(r.waitSeconds(0.5, "w"));
    // Matches the start of the entry, because a frame number follows it.
    auto resumed = [&] {
        return std::any_of(r.log.begin(), r.log.end(), [](auto& l) { return l.rfind("w:after", 0) == 0; });
    };
    world.engine().time().setPaused(true);
    world.seconds(3);
    EXPECT_FALSE(resumed());
    world.engine().time().setPaused(false);
    // The paused seconds counted for nothing: 0.45 falls short of the 0.5 wait, and another 0.1
    // makes 0.55.
    world.seconds(0.45);
    EXPECT_FALSE(resumed());
    world.seconds(0.1);
    EXPECT_TRUE(resumed());
}

TEST_F(RoutineTest, NestedRoutineRunsToItsEndFirst) {
    world.frames(1);
    r.log.clear();
    r.startRoutine(r.outer());
    world.frames(2);
    // outer() goes on in the same frame in which inner() ends, so the second frame logs just its
    // update.
    EXPECT_EQ(r.log, (std::vector<std::string>{"outer:begin", "inner:begin", "update", "inner:end",
                                               "outer:end", "update"}));
}

TEST_F(RoutineTest, StoppingAndDeactivationEndRoutinesButDisablingDoesNot) {
    world.frames(1);
    RoutineId id = r.startRoutine(r.twoSteps("s"));
    EXPECT_TRUE(r.routineRunning(id));
    r.stopRoutine(id);
    EXPECT_FALSE(r.routineRunning(id));

    r.startRoutine(r.twoSteps("d"));
    r.setEnabled(false);
    world.frames(2);
    // With updates off, the last entry is the routine's own third step.
    EXPECT_EQ(r.log.back(), "d3");  // disabled components keep their routines

    r.setEnabled(true);
    r.log.clear();
    r.startRoutine(r.twoSteps("x"));
    // No frame runs between the two calls: deactivating drops the routine at once, and
    // reactivating does not bring it back.
    obj.setActive(false);
    obj.setActive(true);
    world.frames(3);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "x2"), 0);
    EXPECT_EQ(world.engine().routines().count(), 0u);
}

TEST_F(RoutineTest, DestroyedOwnerEndsItsRoutines) {
    world.frames(1);
    r.startRoutine(r.twoSteps("z"));
    // The object goes at the end of the next frame and takes its waiting routine along.
    world.scene().destroy(obj);
    world.frames(3);
    EXPECT_EQ(world.engine().routines().count(), 0u);
}

TEST_F(RoutineTest, EndOfFrameRealSecondsAndUntil) {
    world.frames(1);
    r.log.clear();
    bool flag = false;
    r.startRoutine(r.endOfFrameThenReal());
    r.startRoutine(r.untilFlag(flag));
    world.engine().time().setTimeScale(0.f);  // real seconds still pass
    world.frames(1);
    // The warm-up was frame 1, so the end-of-frame wait resumes in frame 2, after that frame's
    // update entry.
    EXPECT_EQ(r.log.back(), "eof 2");
    world.seconds(0.2);
    EXPECT_NE(std::find(r.log.begin(), r.log.end(), "real"), r.log.end());
    EXPECT_EQ(std::find(r.log.begin(), r.log.end(), "flag"), r.log.end());
    // The condition is looked at again in the next frame, and the routine resumes after its
    // update.
    flag = true;
    world.frames(1);
    EXPECT_EQ(r.log.back(), "flag");
}
