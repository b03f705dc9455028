/*
 * Checks the animator's named parameters, which are stored by the setters and read back by name,
 * and its triggers, which outlast frames until something consumes or resets them.
 */
#include "platform/framework/animator.hpp"

#include <gtest/gtest.h>

#include "support/world.hpp"

using namespace eng;

namespace {

TEST(Animator, ParametersByNameAndKind) {
    test::World world;
    auto& a = world.object("Body").addComponent<Animator>();
    EXPECT_EQ(a.getFloat("Forward"), 0.f);  // unknown reads as zero
    EXPECT_FALSE(a.getBool("IsGrounded"));
    a.setFloat("Forward", 3.5f);
    a.setBool("IsGrounded", true);
    a.setInteger("Weapon", 2);
    EXPECT_EQ(a.getFloat("Forward"), 3.5f);
    EXPECT_TRUE(a.getBool("IsGrounded"));
    EXPECT_EQ(a.getInteger("Weapon"), 2);
    // The kind follows from the setter that was used; nothing declares the parameter beforehand.
    EXPECT_EQ(a.parameters().at("Weapon").kind, Animator::Kind::Int);
}

TEST(Animator, TriggersStayUntilConsumedOrReset) {
    test::World world;
    auto& a = world.object("Body").addComponent<Animator>();
    a.setTrigger("IsFastLand");
    world.frames(2);
    EXPECT_TRUE(a.getTrigger("IsFastLand"));
    EXPECT_TRUE(a.consumeTrigger("IsFastLand"));
    // Consuming reports the trigger and clears it in one call, so a second reader gets false.
    EXPECT_FALSE(a.consumeTrigger("IsFastLand"));
    a.setTrigger("IsFastLand");
    a.resetTrigger("IsFastLand");
    EXPECT_FALSE(a.getTrigger("IsFastLand"));
}

}  // namespace
