/*
 * Checks that ViewStream gives values back in the order they were sent, since each read takes the
 * next bytes as the type it asks for, and that reading too far yields defaults and makes ok()
 * false.
 */
#include <gtest/gtest.h>

#include "platform/net/view_stream.hpp"

using eng::net::ViewStream;

TEST(ViewStream, ValuesComeBackInTheOrderWritten) {
    ViewStream out;
    out.send(eng::Vec3(1, -2, 3.5f));
    out.send(eng::Quat(0.5f, 0.5f, -0.5f, 0.5f));
    out.send(std::int32_t(-7));
    out.send(true);
    out.send(std::string_view("skin"));
    // Three floats, four floats, an int, a bool, then four letters with one byte more: 38 bytes.
    EXPECT_EQ(out.data().size(), 12u + 16u + 4u + 1u + 5u);
    ViewStream in(out.data());
    EXPECT_EQ(in.receiveVec3(), eng::Vec3(1, -2, 3.5f));
    const eng::Quat q = in.receiveQuat();
    EXPECT_EQ(q.w, 0.5f);
    EXPECT_EQ(q.y, -0.5f);  // w, x, y, z order of the constructor
    EXPECT_EQ(in.receiveInt(), -7);
    EXPECT_TRUE(in.receiveBool());
    EXPECT_EQ(in.receiveString(), "skin");
    EXPECT_TRUE(in.ok());
}

TEST(ViewStream, ReadingPastTheEndGivesZerosAndAMark) {
    ViewStream out;
    out.send(1.f);
    ViewStream in(out.data());
    EXPECT_EQ(in.receiveFloat(), 1.f);
    EXPECT_EQ(in.receiveVec3(), eng::Vec3(0, 0, 0));
    EXPECT_FALSE(in.ok());
    // Two bytes cannot fill the 16 of a Quat.
    ViewStream short_(eng::net::Bytes{1, 2});
    const eng::Quat q = short_.receiveQuat();
    EXPECT_EQ(q, eng::kIdentity) << "a broken pose reads as no turn at all";
}
