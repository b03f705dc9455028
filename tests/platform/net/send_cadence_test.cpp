// The client's stream cadence: its rate holds at any frame rate, a stall sends once rather
// than in a burst, and the server's pace moves it.

#include <gtest/gtest.h>

#include "platform/net/send_cadence.hpp"

namespace net = eng::net;

TEST(SendCadence, HoldsItsRateAtAnyFrameRateAndNeverBurstsAfterAStall) {
    constexpr double kInterval = 1.0 / 20;
    for (double fps : {24.0, 30.0, 45.0, 60.0, 144.0}) {
        net::SendCadence cadence;
        int sends = 0;
        for (int frame = 0; frame < int(fps * 10); ++frame)
            sends += cadence.due(frame / fps, kInterval);
        // A cadence counted from each send (rather than on its own grid) gives 15 a second at
        // 45 frames a second and 12 at 24.
        EXPECT_NEAR(sends, 200, 1) << fps << " frames a second";
    }

    net::SendCadence cadence;
    for (int frame = 0; frame < 60; ++frame)
        cadence.due(frame / 60.0, kInterval);
    int afterStall = 0;  // twelve frames from 3 s on, after two without any
    for (int frame = 0; frame < 12; ++frame)
        afterStall += cadence.due(3 + frame / 60.0, kInterval);
    EXPECT_EQ(afterStall, 4)
        << "at 3, 3.05, 3.1 and 3.15 s: the two seconds missed are not made up in a burst";
}

TEST(SendCadence, APaceMovesTheNextSendAndTheOnesAfterIt) {
    net::SendCadence cadence;
    cadence.startAt(1.0);
    EXPECT_FALSE(cadence.due(0.99, 0.05));
    EXPECT_TRUE(cadence.due(1.0, 0.05));
    cadence.shift(-0.012);
    EXPECT_FALSE(cadence.due(1.037, 0.05));
    EXPECT_TRUE(cadence.due(1.038, 0.05));
    EXPECT_NEAR(cadence.next(), 1.088, 1e-9) << "the cadence goes on from where it was moved to";
    cadence.shift(0.02);
    EXPECT_FALSE(cadence.due(1.1, 0.05));
    EXPECT_TRUE(cadence.due(1.108, 0.05));
}
