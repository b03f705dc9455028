/*
 * Drives an AnimationController through a small state machine and checks which state it is in, how
 * far a blend has gone and where the bones end up. The motions are constant turns of a single
 * bone, so a yaw read from the pose names the motion or the mix that made it. Tests set
 * parameters, advance the controller, evaluate it into a pose and then read state and yaw. The
 * update must come before the evaluate, since the pose shows the state the last update left
 * behind.
 */
#include "platform/anim/animation_controller.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace eng;

namespace {

// Turns bone `bone` about up by `degrees`, so a pose's yaw tells which motion made it.
class Turn final : public Motion {
  public:
    // Without a factor the rate is 0 whatever Speed is. Run passes 0.5, so at Speed 4 it makes 2
    // cycles a second.
    Turn(std::size_t bone, float degrees, float cyclesPerSpeed = 0.f)
        : m_bone(bone), m_degrees(degrees), m_cyclesPerSpeed(cyclesPerSpeed) {}
    float rate(const AnimationParameters& p) const override { return m_cyclesPerSpeed * p.getFloat("Speed"); }
    // Land's exit time of 1 counts in whole lengths of the motion, so it falls due after 0.5 s.
    float duration() const override { return 0.5f; }
    // The time is ignored, so a change in yaw can only come from blending or a change of state.
    // Bones other than m_bone are left as they were.
    void sample(const AnimationParameters&, const MotionTime&, Pose& out) const override {
        out[m_bone].rotation = angleAxis(m_degrees, axis::up);
        // The offset follows the angle, so blending of positions can be checked too: 60 degrees
        // gives 0.6, and a quarter of the way there is 0.15.
        out[m_bone].offset = Vec3(m_degrees / 100.f, 0.f, 0.f);
    }

  private:
    std::size_t m_bone;
    float m_degrees, m_cyclesPerSpeed;
};

float yawOf(const Pose& p, std::size_t bone) {
    // Angles above 180 are brought down by a full turn, so Land's turn reads as -30 and not 330.
    return eulerAngles(p[bone].rotation).y > 180.f ? eulerAngles(p[bone].rotation).y - 360.f
                                                   : eulerAngles(p[bone].rotation).y;
}

struct Machine {
    // Two bones: the base layer's motions turn bone 0, and bone 1 is left for the layer the mask
    // test adds.
    AnimationController c{2};
    AnimationParameters params;
    Pose pose;
    // Initialised by a call on c, so it has to stay declared after c.
    int base = c.addLayer("Base");

    Machine() {
        // The tests count on the layer starting in Idle, though nothing calls play() for it. Idle
        // is the state added first.
        c.addState(base, "Idle", std::make_shared<Turn>(0, 0.f));
        c.addState(base, "Run", std::make_shared<Turn>(0, 60.f, 0.5f));
        c.addState(base, "Land", std::make_shared<Turn>(0, -30.f));
        c.addState(base, "Dead", std::make_shared<Turn>(0, 90.f));
        c.addTransition(
            base, {.from = "Idle",
                   .to = "Run",
                   .conditions = {AnimCondition::greater("Speed", 0.5f), AnimCondition::isTrue("IsGrounded")},
                   .blendTime = 0.2f});
        c.addTransition(base, {.from = "Run",
                               .to = "Idle",
                               .conditions = {AnimCondition::less("Speed", 0.5f)},
                               .blendTime = 0.2f});
        c.addTransition(base, {.from = "",
                               .to = "Land",
                               .conditions = {AnimCondition::trigger("Landed")},
                               .blendTime = 0.f,
                               .exceptFrom = {"Dead"}});
        // With no conditions, the exit time alone lets this one through.
        c.addTransition(base, {.from = "Land", .to = "Idle", .blendTime = 0.1f, .exitTime = 1.f});
        // The default blend time applies here. The cut-short test needs it above zero, or the pose
        // would jump to 90 degrees at once.
        c.addTransition(base, {.from = "", .to = "Dead", .conditions = {AnimCondition::isTrue("IsDead")}});
    }
    // Runs n updates but evaluates once, so pose shows only the result of the last one.
    void step(float dt, int n = 1) {
        for (int i = 0; i < n; ++i)
            c.update(dt, params);
        c.evaluate(params, pose);
    }
};

TEST(AnimationController, TransitionsWaitForEveryConditionThenBlendOverTheirTime) {
    Machine m;
    m.params.setFloat("Speed", 3.f);
    m.step(0.05f);
    EXPECT_EQ(m.c.currentState(m.base), "Idle") << "not grounded yet";
    m.params.setBool("IsGrounded", true);
    // The update that starts the transition also counts towards its blend: 0.05 s of 0.2 s is
    // already a quarter.
    m.step(0.05f);
    EXPECT_EQ(m.c.currentState(m.base), "Run");
    EXPECT_EQ(m.c.previousState(m.base), "Idle");
    EXPECT_NEAR(m.c.blendProgress(m.base), 0.25f, 1e-4f);
    EXPECT_NEAR(yawOf(m.pose, 0), 15.f, 0.1f) << "a quarter of the way from 0 to 60 degrees";
    EXPECT_NEAR(m.pose[0].offset.x, 0.15f, 1e-4f);
    m.step(0.05f, 3);
    EXPECT_FALSE(m.c.blending(m.base));
    EXPECT_NEAR(yawOf(m.pose, 0), 60.f, 0.1f);
    // And back when the speed drops.
    m.params.setFloat("Speed", 0.f);
    // One step as long as the whole blend starts and finishes it in the same update.
    m.step(0.2f);
    EXPECT_EQ(m.c.currentState(m.base), "Idle");
    EXPECT_NEAR(yawOf(m.pose, 0), 0.f, 0.1f);
}

TEST(AnimationController, TriggersAreUsedUpAndExitTimesEndOneShotStates) {
    Machine m;
    m.params.setTrigger("Landed");
    m.step(0.1f);
    EXPECT_EQ(m.c.currentState(m.base), "Land");
    EXPECT_FALSE(m.params.getTrigger("Landed")) << "taken by the transition";
    EXPECT_NEAR(yawOf(m.pose, 0), -30.f, 0.1f) << "no blend time: there at once";
    // The 0.1 s step that entered Land counted on its clock as well, hence 0.4 s in all.
    m.step(0.1f, 3);  // 0.4 s of a 0.5 s motion
    EXPECT_EQ(m.c.currentState(m.base), "Land");
    m.step(0.1f);
    // The steps so far add up to exactly 0.5 s. The extra 0.01 s lets the test hold whether the
    // exit is taken on reaching the end or on the update after it.
    m.step(0.01f);
    EXPECT_EQ(m.c.currentState(m.base), "Idle") << "left at the end of the one-shot";
}

TEST(AnimationController, AnyStateTransitionsComeFirstButSkipTheirExceptions) {
    Machine m;
    m.params.setBool("IsDead", true);
    m.params.setFloat("Speed", 3.f);
    m.params.setBool("IsGrounded", true);
    // Idle to Run and the move to Dead are both due in this update, so the outcome shows which is
    // tried first.
    m.step(0.01f);
    EXPECT_EQ(m.c.currentState(m.base), "Dead") << "from any state before Idle's own";
    m.params.setTrigger("Landed");
    m.step(0.01f);
    EXPECT_EQ(m.c.currentState(m.base), "Dead") << "death is not left for a landing";
    EXPECT_TRUE(m.params.getTrigger("Landed")) << "a trigger no transition took stays set";
}

TEST(AnimationController, ACutShortBlendFadesFromWhereThePoseStood) {
    Machine m;
    m.params.setFloat("Speed", 3.f);
    m.params.setBool("IsGrounded", true);
    m.step(0.1f);  // Idle -> Run, half-way: 30 degrees
    ASSERT_NEAR(yawOf(m.pose, 0), 30.f, 0.1f);
    m.params.setBool("IsDead", true);
    // With no time passed the new blend is at its very start, so the pose shows only what it fades
    // from: 30 degrees, neither Idle's 0 nor Dead's 90.
    m.c.update(0.f, m.params);  // cut short at once, no time passes
    m.c.evaluate(m.params, m.pose);
    EXPECT_EQ(m.c.currentState(m.base), "Dead");
    EXPECT_EQ(m.c.previousState(m.base), "") << "fading from a frozen pose, not a state";
    EXPECT_NEAR(yawOf(m.pose, 0), 30.f, 0.1f) << "no jump";
}

TEST(AnimationController, LoopingClocksFollowTheirRateParameter) {
    Machine m;
    m.params.setBool("IsGrounded", true);
    m.params.setFloat("Speed", 4.f);  // 0.5 cycles a second per m/s: 2 cycles a second
    m.step(0.25f);
    m.step(0.25f);
    EXPECT_NEAR(m.c.stateTime(m.base).cycles, 1.f, 1e-4f);
    // The rate doubles to 4 cycles a second for the last 0.25 s, which adds 1 cycle to the 1
    // already run. Multiplying the 0.75 s by the current rate would give 3, so cycles have to be
    // summed update by update.
    m.params.setFloat("Speed", 8.f);
    m.step(0.25f);
    EXPECT_NEAR(m.c.stateTime(m.base).cycles, 2.f, 1e-4f);
    EXPECT_NEAR(m.c.stateTime(m.base).seconds, 0.75f, 1e-4f);
}

TEST(AnimationController, MaskedLayersMoveTheirBonesAndEmptyStatesFadeThemInAndOut) {
    Machine m;
    // One mask weight per bone: 0 keeps the layer off bone 0, 1 gives it bone 1 in full.
    const int arms = m.c.addLayer("Arms", {0.f, 1.f});
    // A state without a motion adds nothing of its own, so blending to or from it fades the whole
    // layer.
    m.c.addState(arms, "Free", nullptr);
    m.c.addState(arms, "Wave", std::make_shared<Turn>(1, 80.f));
    m.c.addState(arms, "Everything", std::make_shared<Turn>(0, 45.f));
    m.c.addTransition(
        arms,
        {.from = "Free", .to = "Wave", .conditions = {AnimCondition::isTrue("Wave")}, .blendTime = 0.2f});
    m.c.addTransition(
        arms,
        {.from = "Wave", .to = "Free", .conditions = {AnimCondition::isFalse("Wave")}, .blendTime = 0.2f});
    m.params.setBool("Wave", true);
    m.step(0.1f);
    EXPECT_NEAR(yawOf(m.pose, 1), 40.f, 0.1f) << "half faded in";
    m.step(0.1f);
    EXPECT_NEAR(yawOf(m.pose, 1), 80.f, 0.1f);
    EXPECT_NEAR(yawOf(m.pose, 0), 0.f, 0.1f) << "the base layer's bone is the base layer's";
    m.params.setBool("Wave", false);
    // 0.15 s of a 0.2 s fade leaves a quarter of 80 degrees.
    m.step(0.15f);
    EXPECT_NEAR(yawOf(m.pose, 1), 20.f, 0.1f) << "fading out";
    m.step(0.1f);
    EXPECT_NEAR(yawOf(m.pose, 1), 0.f, 0.1f);
    // The mask keeps a layer off bones outside it whatever its motion moves.
    m.c.play(arms, "Everything");
    // Everything turns bone 0 by 45 degrees, yet its mask weight of 0 leaves the base layer's 0 in
    // place.
    m.step(0.01f);
    EXPECT_NEAR(yawOf(m.pose, 0), 0.f, 0.1f);
}

TEST(AnimationController, TransitionsNamingNoStateAreRefused) {
    Machine m;
    EXPECT_FALSE(m.c.addTransition(m.base, {.from = "Idle", .to = "Fly"}));
    EXPECT_FALSE(m.c.addTransition(m.base, {.from = "Swim", .to = "Idle"}));
    // Both states exist here, so the refusal is down to the layer: the machine has only one.
    EXPECT_FALSE(m.c.addTransition(7, {.from = "Idle", .to = "Run"}));
}

}  // namespace
