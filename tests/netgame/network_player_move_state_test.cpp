#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "netgame/network_player_move_state.hpp"

using eng::Vec2;
using eng::Vec3;
using eng::net::ViewStream;
using F = RemoteMoveState;

namespace {

RemoteMoveState state(std::uint16_t flags, Vec3 velocity, float yaw = 0.f, Vec2 spine = Vec2(0.f),
                      float wallAngle = 0.f, float height = 0.f) {
    RemoteMoveState s;
    s.flags = flags;
    s.velocity = velocity;
    s.bodyYaw = yaw;
    s.spine = spine;
    s.wallAngle = wallAngle;
    s.parkourHeight = height;
    return s;
}

}  // namespace

TEST(MoveStateWire, StatesComeBackCloseEnoughToAnimateAndOnlyRunningMovesCarryTheirExtras) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        RemoteMoveState sent;
        std::size_t bytes;
        RemoteMoveState read;  // what the copy's body gets, starting from `before`
    } cases[] = {
        {state(F::Grounded | F::Running, {5.3f, 0, -2.1f}, 91.f, {10, -20}), 8,
         state(F::Grounded | F::Running, {5.25f, 0, -2.f}, 91.f, {10, -20}, 20.f, 0.7f)},
        {state(F::WallRunning, {0, -1, 8}, -170.f, {0, 0}, -35.f), 9,
         state(F::WallRunning, {0, -1, 8}, -170.f, {0, 0}, -35.f, 0.7f)},
        {state(F::Hanging | F::LedgeGrabbing, {0, 0, 0}, 0.f, {0, 0}, 12.f, 1.37f), 9,
         state(F::Hanging | F::LedgeGrabbing, {0, 0, 0}, 0.f, {0, 0}, 20.f, 1.37f)},
        {state(F::WallHanging | F::Hanging, {0, 0, 0}, 0.f, {0, 0}, 50.f, 0.5f), 10,
         state(F::WallHanging | F::Hanging, {0, 0, 0}, 0.f, {0, 0}, 50.f, 0.5f)},
        // Out of range or not numbers: clamped, never wrapped round; unknown flags dropped.
        {state(0xFFFF, {100.f, nan, -100.f}, 350.f, {400.f, -400.f}, 0.f, 0.f), 10,
         state(0x7FF, {31.75f, 0, -32.f}, -10.f, {180.f, -90.f}, 0.f, 0.f)},
    };
    for (const auto& c : cases) {
        ViewStream out;
        writeMoveState(out, c.sent);
        EXPECT_EQ(out.data().size(), c.bytes) << c.sent.flags;
        RemoteMoveState got = state(F::Dead, {9, 9, 9}, 5.f, {1, 1}, 20.f, 0.7f);  // the last one
        ViewStream in(out.data());
        ASSERT_TRUE(readMoveState(in, got));
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(got.flags, c.read.flags);
        EXPECT_LT(eng::distance(got.velocity, c.read.velocity), 0.15f) << c.sent.flags;
        EXPECT_NEAR(std::remainder(got.bodyYaw - c.read.bodyYaw, 360.f), 0.f, 0.2f) << c.sent.flags;
        EXPECT_NEAR(got.spine.x, c.read.spine.x, 1.5f) << c.sent.flags;
        EXPECT_NEAR(got.spine.y, c.read.spine.y, 0.8f) << c.sent.flags;
        EXPECT_NEAR(got.wallAngle, c.read.wallAngle, 1.5f) << c.sent.flags;
        EXPECT_NEAR(got.parkourHeight, c.read.parkourHeight, 0.011f) << c.sent.flags;
    }
    // Cut short: broken, marked, and the body keeps the state it had.
    ViewStream out;
    writeMoveState(out, state(F::WallRunning, {1, 2, 3}, 0.f, {0, 0}, 30.f));
    for (std::size_t n = 1; n < out.data().size(); ++n) {
        ViewStream in(eng::net::Bytes(out.data().begin(), out.data().begin() + std::ptrdiff_t(n)));
        RemoteMoveState got = state(F::Dead, {9, 9, 9});
        EXPECT_FALSE(readMoveState(in, got)) << n;
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(got.flags, F::Dead);
        EXPECT_EQ(got.velocity, Vec3(9, 9, 9));
    }
}

// A running player's state barely changes between poses: it goes when it shows, not with each.
TEST(MoveStateWire, SentWhenItChangesEnoughRepeatedAfterAMoveStartsAndRefreshedNowAndThen) {
    MoveStateSender sender;
    const RemoteMoveState running = state(F::Grounded | F::Running, {0, 0, 6}, 90.f);
    auto sends = [&](RemoteMoveState s, int n) {
        std::string marks;
        for (int i = 0; i < n; ++i)
            marks += sender.due(s) ? 'x' : '.';
        return marks;
    };
    EXPECT_EQ(sends(running, 25), "x.........x.........x....") << "the first, then a refresh every tenth";
    // A wall run starts: that send and the next two carry it (a lost pose does not lose the move).
    RemoteMoveState wall = running;
    wall.flags = F::WallRunning;
    EXPECT_EQ(sends(wall, 5), "xxx..");
    // Small drift stays quiet; a change a body would show goes at once.
    RemoteMoveState drift = wall;
    drift.velocity.z += 0.3f;
    drift.bodyYaw += 2.f;
    drift.spine.y += 2.f;
    EXPECT_EQ(sends(drift, 2), "..");
    const struct {
        const char* what;
        void (*change)(RemoteMoveState&);
    } changes[] = {
        {"speed", [](RemoteMoveState& s) { s.velocity.z += 0.6f; }},
        {"yaw across the half turn", [](RemoteMoveState& s) { s.bodyYaw = s.bodyYaw > 0 ? -178.f : 178.f; }},
        {"bend", [](RemoteMoveState& s) { s.spine.y -= 4.f; }},
        {"wall angle", [](RemoteMoveState& s) { s.wallAngle += 5.f; }},
    };
    RemoteMoveState now = drift;
    for (const auto& c : changes) {
        c.change(now);
        EXPECT_TRUE(sender.due(now)) << c.what;
        EXPECT_FALSE(sender.due(now)) << c.what << ": sent once";
    }
    // The yaw from 178 to -178 is a 4 degree turn, not 356: the other way it stays quiet.
    now.bodyYaw = -179.f;
    EXPECT_FALSE(sender.due(now));
    // A ledge height means nothing off a ledge.
    now.parkourHeight += 1.f;
    EXPECT_FALSE(sender.due(now));
    // Speeding up: with every other send, which is enough for a blend.
    std::string marks;
    for (int i = 0; i < 6; ++i) {
        now.velocity.x += 1.f;
        marks += sender.due(now) ? 'x' : '.';
    }
    EXPECT_EQ(marks, "x.x.x.");
}
