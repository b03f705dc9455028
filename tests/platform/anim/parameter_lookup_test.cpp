#include <gtest/gtest.h>

#include "platform/anim/animation_controller.hpp"

using namespace eng;

namespace {

using Kind = AnimationParameters::Kind;

// What a lookup kept must never outlive what it points into nor hide a parameter added later.
TEST(ParameterLookup, FollowsAddedParametersCopiesAndOtherSets) {
    AnimationParameters a, b;
    ParameterLookup speed;
    EXPECT_EQ(speed.find(a, "Speed"), nullptr);
    a.setFloat("Other", 1.f);  // a name added, but not this one
    EXPECT_EQ(speed.find(a, "Speed"), nullptr);
    a.setFloat("Speed", 3.f);
    ASSERT_NE(speed.find(a, "Speed"), nullptr);
    EXPECT_EQ(speed.find(a, "Speed")->f, 3.f);

    // Another set, then back: each answers for itself.
    b.setFloat("Speed", 7.f);
    EXPECT_EQ(speed.find(b, "Speed")->f, 7.f);
    EXPECT_EQ(speed.find(a, "Speed")->f, 3.f);

    // A copy, and an assignment over what was found, have parameters of their own.
    AnimationParameters copy(a);
    EXPECT_EQ(speed.find(copy, "Speed"), copy.find("Speed"));
    a = b;
    EXPECT_EQ(speed.find(a, "Speed"), a.find("Speed"));
    EXPECT_EQ(speed.find(a, "Speed")->f, 7.f);

    // Writing through a named parameter is setting it by name, kind included.
    NamedParameter grounded("IsGrounded");
    grounded.setBool(b, true);
    EXPECT_TRUE(b.getBool("IsGrounded"));
    grounded.setTrigger(b);
    EXPECT_EQ(b.find("IsGrounded")->kind, Kind::Trigger);
    grounded.resetTrigger(b);
    EXPECT_FALSE(b.getTrigger("IsGrounded"));
    grounded.setFloat(a, 2.f);
    EXPECT_EQ(a.getFloat("IsGrounded"), 2.f);
    EXPECT_FALSE(b.getTrigger("IsGrounded"));
}

// One controller's conditions read whichever parameters each update is given.
TEST(ParameterLookup, AControllerSharedByTwoSetsOfParametersReadsEach) {
    AnimationController c(1);
    const int base = c.addLayer("Base");
    c.addState(base, "Idle", nullptr);
    c.addState(base, "Run", nullptr);
    c.addTransition(base,
                    {.from = "Idle", .to = "Run", .conditions = {AnimCondition::greater("Speed", 1.f)}});
    AnimationParameters slow, fast;
    slow.setFloat("Speed", 0.f);
    c.update(0.1f, slow);
    EXPECT_EQ(c.currentState(base), "Idle");
    fast.setFloat("Speed", 5.f);
    c.update(0.1f, fast);
    EXPECT_EQ(c.currentState(base), "Run");
}

}  // namespace
