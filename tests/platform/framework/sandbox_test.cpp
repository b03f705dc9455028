#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/camera.hpp"
#include "platform/framework/event_handler.hpp"
#include "platform/framework/motor.hpp"
#include "platform/input/input.hpp"
#include "platform/input/input_timeline.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// The script lives next to this test's source.
std::string besideThisFile(const std::string& name) {
    std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/') + 1) + name;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sandbox with the scripted run of tests/platform/framework/sandbox_input.json: run
// forward, jump onto the dock, drop off it, crouch under the low ceiling, stand up beyond it.
class SandboxRun : public ::testing::Test {
  protected:
    std::vector<std::string> trace;  // outlives the world, which still traces as it closes
    test::World world;
    GameObject* player = nullptr;
    FPPlayerEventHandler* events = nullptr;

    void SetUp() override {
        world.engine().trace().addListener([this](const std::string& l) { trace.push_back(l); });
        ASSERT_TRUE(world.engine().scenes().loadNow("Sandbox"));
        player = world.scene().findWithTag("Player");
        ASSERT_NE(player, nullptr);
        events = player->getComponent<FPPlayerEventHandler>();
        ASSERT_NE(events, nullptr);
        InputTimeline timeline =
            parseInputTimeline(readFile(besideThisFile("sandbox_input.json")), "sandbox_input.json");
        ASSERT_TRUE(timeline.ok());
        world.engine().service<Input>().scripted().schedule(timeline.actions);
    }
    int count(const std::string& kind, const std::string& name) const {
        int n = 0;
        for (auto& l : trace)
            if (l.find("\"" + kind + "\"") != std::string::npos &&
                l.find("\"" + name + "\"") != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(SandboxRun, RunsJumpsOntoTheDockAndCrouchesUnderTheCeiling) {
    auto* motor = player->getComponent<FPMotor>();
    auto* capsule = player->getComponent<CharacterController>();
    float topOnDock = 0, topSpeed = 0;
    bool crouchedUnderCeiling = false, stoodUnderCeiling = false;
    for (int frame = 0; frame < 60 * 5; ++frame) {
        world.frames(1);
        const Vec3 pos = player->transform().position();
        const float speed = std::hypot(motor->velocity().x, motor->velocity().z);
        topSpeed = std::max(topSpeed, speed);
        if (pos.z > 6.5f && pos.z < 15.5f && motor->grounded()) topOnDock = std::max(topOnDock, pos.y);
        if (pos.z > 20.5f && pos.z < 25.5f) {
            if (capsule->height < 1.5f) crouchedUnderCeiling = true;
            if (capsule->height > 1.5f) stoodUnderCeiling = true;
        }
    }
    const Vec3 end = player->transform().position();
    EXPECT_NEAR(topSpeed, 12.35f, 0.5f);  // running pace
    EXPECT_NEAR(topOnDock, 0.8f, 0.1f);   // stood on the 0.8 m dock
    EXPECT_TRUE(crouchedUnderCeiling);
    EXPECT_FALSE(stoodUnderCeiling);        // the crouch held under the ceiling
    EXPECT_GT(end.z, 26.f);                 // came out the far side
    EXPECT_FLOAT_EQ(capsule->height, 2.f);  // and stood up again
    EXPECT_FALSE(events->Crouch.active());
    EXPECT_EQ(count("activity_start", "Run"), 1);
    EXPECT_EQ(count("activity_start", "Jump"), 1);
    EXPECT_EQ(count("activity_start", "Crouch"), 1);
    EXPECT_GE(count("message", "FallImpact"), 2);  // onto the dock and off it
}

struct Climb {
    const char* name;
    Vec3 start;
    float minTopHeight;  // metres above the floor the walk must reach
};

// The player walks straight up each climbable piece of the sandbox.
TEST_F(SandboxRun, StairsAndRampsCanBeWalkedUp) {
    auto& input = world.engine().service<Input>().scripted();
    input.clear();
    auto* motor = player->getComponent<FPMotor>();
    const Climb climbs[] = {
        {"stairs", {-9, 0.05f, 2}, 1.55f},
        {"gentle ramp", {8, 0.05f, 3}, 1.8f},
        {"steep ramp", {12, 0.05f, 5}, 3.5f},
    };
    for (const auto& c : climbs) {
        SCOPED_TRACE(c.name);
        player->transform().setPosition(c.start);
        events->Rotation.set({0, 0});
        motor->stop();
        world.steps(5);
        input.setAxis("Vertical", 1);  // through the input component, as a player would
        float top = 0;
        for (int i = 0; i < 200; ++i) {
            world.steps(1);
            if (motor->grounded()) top = std::max(top, player->transform().position().y);
        }
        input.setAxis("Vertical", 0);
        EXPECT_GT(top, c.minTopHeight);
    }
}

}  // namespace
