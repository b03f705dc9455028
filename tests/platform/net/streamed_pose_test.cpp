#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/net/bit_pack.hpp"
#include "platform/net/streamed_pose.hpp"

using namespace eng;
using eng::net::PoseReader;
using eng::net::PoseWriter;
using eng::net::ViewStream;

namespace {

struct Sent {
    net::Bytes bytes;
    PoseReader::Result result;
    Vec3 position;
    Quat rotation;
};

Sent sendAndRead(PoseWriter& writer, PoseReader& reader, Vec3 position, Quat rotation, Vec3 near) {
    ViewStream out;
    writer.write(out, position, rotation);
    ViewStream in(out.data());
    Sent s{out.data(), {}, Vec3(-1.f), Quat(1, 0, 0, 0)};
    s.result = reader.read(in, near, s.position, s.rotation);
    EXPECT_EQ(in.remaining(), 0u);
    return s;
}

}  // namespace

TEST(StreamedPose, PosesComeBackWithinACentimetreAndATenthOfADegree) {
    const struct {
        Vec3 position;
        Quat rotation;
        float degrees;  // how close the turn must come back
    } cases[] = {
        {{3, 4, 5}, euler(0, 45, 0), 0.05f},
        {{-1234.567f, 0.004f, 80000.f}, euler(0, 179.97f, 0), 0.05f},
        {{0, -20, 0.125f}, euler(0, -179.97f, 0), 0.05f},
        {{12, 1, -7}, euler(30, 70, -10), 0.2f},       // tilted: the three smallest components
        {{12, 1, -7}, -euler(5, -120, 80), 0.2f},      // the same turn written the other way
        {{0, 0, 0}, Quat(0.f, 0.f, 0.f, 0.f), 0.05f},  // no rotation at all: read as none
    };
    for (const auto& c : cases) {
        PoseWriter writer;
        PoseReader reader;
        const Sent s = sendAndRead(writer, reader, c.position, c.rotation, Vec3(0.f));
        ASSERT_EQ(s.result, PoseReader::Result::Pose);
        EXPECT_LT(distance(s.position, c.position), 0.0087f) << c.position.x;
        const Quat expected = glm::length(c.rotation) > 0.f ? glm::normalize(c.rotation) : Quat(1, 0, 0, 0);
        EXPECT_LT(angle(s.rotation, expected), c.degrees) << c.position.x;
        EXPECT_NEAR(glm::length(s.rotation), 1.f, 1e-3f);
    }
    // Farther than the full form reaches: the edge of it, never a wrapped-round value.
    PoseWriter writer;
    PoseReader reader;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Sent far = sendAndRead(writer, reader, {1e6f, nan, -1e6f}, Quat(1, 0, 0, 0), Vec3(0.f));
    EXPECT_NEAR(far.position.x, 83886.07f, 0.01f);
    EXPECT_EQ(far.position.y, 0.f);
    EXPECT_NEAR(far.position.z, -83886.07f, 0.01f);
}

// Short poses carry the low bits of each coordinate; the reader's copy completes them.
TEST(StreamedPose, ShortPosesAreCompletedFromWhereTheCopyIsAndFullOnesComeWhenNeeded) {
    PoseWriter writer;
    PoseReader reader;
    Vec3 copy{0.f};
    std::vector<std::size_t> sizes;
    // Running 0.3 m a send along x through the 81.92 m and 163.84 m wraps, and below zero on z.
    for (int i = 0; i < 701; ++i) {
        const Vec3 owner(60.f + 0.3f * float(i), 2.f, -0.25f * float(i));
        const Sent s = sendAndRead(writer, reader, owner, euler(0, float(i), 0), copy);
        ASSERT_EQ(s.result, PoseReader::Result::Pose) << i;
        ASSERT_LT(distance(s.position, owner), 0.0087f) << i;
        copy = s.position;
        if (i < 25) sizes.push_back(s.bytes.size());
    }
    std::vector<std::size_t> expected;
    for (int i = 0; i < 25; ++i)
        expected.push_back(i < PoseWriter::kFullRepeats || i % PoseWriter::kFullEvery == 0 ? 11 : 7);
    EXPECT_EQ(sizes, expected) << "three full poses first, then one in every ten";

    // A copy far behind (80 m on every axis, lost poses) still completes them right.
    const Vec3 owner = copy + Vec3(0.2f, 0.f, 0.f);
    const Sent behind = sendAndRead(writer, reader, owner, Quat(1, 0, 0, 0), copy - Vec3(80.f));
    EXPECT_EQ(behind.bytes.size(), 7u);
    EXPECT_LT(distance(behind.position, owner), 0.0087f);

    // A respawn far away: full poses again, so a copy that loses one still finds the owner.
    const Vec3 spawn(-300.f, 50.f, 900.f);
    for (int i = 0; i < 3; ++i) {
        const Sent s = sendAndRead(writer, reader, spawn, Quat(1, 0, 0, 0), Vec3(0.f));
        EXPECT_EQ(s.bytes.size(), 11u) << i;
        EXPECT_LT(distance(s.position, spawn), 0.0087f) << i;
    }
    EXPECT_EQ(sendAndRead(writer, reader, spawn, Quat(1, 0, 0, 0), spawn).bytes.size(), 7u);
}

TEST(StreamedPose, ALateCopyWaitsForAFullPoseAndABrokenOneChangesNothing) {
    PoseWriter writer;
    PoseReader early;
    for (int i = 0; i < 4; ++i)
        (void)sendAndRead(writer, early, Vec3(400.f, 0, 0), Quat(1, 0, 0, 0), Vec3(0.f));
    // A copy created now, at the spawn 400 m away, cannot complete a short pose: it waits.
    PoseReader late;
    Sent s = sendAndRead(writer, late, Vec3(400.f, 0, 0), Quat(1, 0, 0, 0), Vec3(0.f));
    EXPECT_EQ(s.result, PoseReader::Result::WaitingForFull);
    EXPECT_EQ(s.position, Vec3(-1.f)) << "untouched";
    for (int i = 5; i <= PoseWriter::kFullEvery; ++i)
        s = sendAndRead(writer, late, Vec3(400.f, 0, 0), Quat(1, 0, 0, 0), Vec3(0.f));
    ASSERT_EQ(s.result, PoseReader::Result::Pose);
    EXPECT_LT(distance(s.position, Vec3(400.f, 0, 0)), 0.0087f);

    // Cut anywhere short of its end, a pose is broken: the stream is marked, nothing is read.
    ViewStream out;
    writer.write(out, Vec3(1, 2, 3), euler(20, 0, 0));
    for (std::size_t n = 0; n < out.data().size(); ++n) {
        ViewStream in(net::Bytes(out.data().begin(), out.data().begin() + std::ptrdiff_t(n)));
        Vec3 p(-1.f);
        Quat q(1, 0, 0, 0);
        EXPECT_EQ(late.read(in, Vec3(0.f), p, q), PoseReader::Result::Broken) << n;
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(p, Vec3(-1.f));
    }
}

// Whatever a peer sends, a reader gets either nothing or a pose a copy can take.
TEST(StreamedPose, AnyBytesFromAPeerReadAsBrokenOrAsAFiniteTurn) {
    std::mt19937 random(7);
    PoseReader reader;
    int poses = 0;
    for (int i = 0; i < 2000; ++i) {
        net::Bytes bytes(random() % 16);
        for (auto& b : bytes)
            b = std::uint8_t(random());
        if (i % 2 == 0 && !bytes.empty()) bytes[0] |= 1;  // often a full one, so short ones are read too
        ViewStream in(bytes);
        Vec3 p(0.f);
        Quat q(1, 0, 0, 0);
        const Vec3 near(float(random() % 2000) - 1000.f, 0.f, 0.f);
        if (reader.read(in, near, p, q) != PoseReader::Result::Pose) continue;
        ++poses;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        ASSERT_LT(glm::length(p), 150000.f);
        ASSERT_NEAR(glm::length(q), 1.f, 1e-3f);
    }
    EXPECT_GT(poses, 500);
}

TEST(BitPack, ValuesOfAnyWidthComeBackAndOutOfRangeOnesAreClamped) {
    net::BitWriter w;
    w.put(1, 1);
    w.put(0x2AB, 10);
    w.putSigned(-3, 5);
    w.putSigned(1000, 8);   // clamped to 127
    w.putSigned(-1000, 8);  // clamped to -128
    w.put(0xFFFFFFFFu, 32);
    EXPECT_EQ(w.bytes().size(), 8u);  // 64 bits
    net::BitReader r(w.bytes().data(), w.bytes().size());
    EXPECT_EQ(r.get(1), 1u);
    EXPECT_EQ(r.get(10), 0x2ABu);
    EXPECT_EQ(r.getSigned(5), -3);
    EXPECT_EQ(r.getSigned(8), 127);
    EXPECT_EQ(r.getSigned(8), -128);
    EXPECT_EQ(r.get(32), 0xFFFFFFFFu);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.get(1), 0u);
    EXPECT_FALSE(r.ok()) << "past the end";
}

// A player standing still costs a full pose every kFullEvery sends, after a few repeats.
TEST(StreamedPose, AStillOwnerSendsItsPoseAFewTimesThenOnlyNowAndThenOrWhenAskedFor) {
    PoseWriter writer;
    PoseReader reader;
    Vec3 copy{0.f};
    Quat turn;
    auto sends = [&](Vec3 at, int n) {
        std::string marks;
        for (int i = 0; i < n; ++i) {
            ViewStream out;
            const bool sent = writer.write(out, at, euler(0, 30, 0));
            EXPECT_EQ(out.data().empty(), !sent);
            marks += !sent ? '.' : out.data().size() == 11 ? 'F' : 's';
            ViewStream in(out.data());
            if (sent) {
                EXPECT_EQ(reader.read(in, copy, copy, turn), PoseReader::Result::Pose);
            }
        }
        return marks;
    };
    EXPECT_EQ(sends(Vec3(1, 2, 3), 22), "FFFsss....F.........F.");
    EXPECT_EQ(sends(Vec3(1, 2, 3.004f), 1), ".") << "under half a centimetre is no move";
    EXPECT_EQ(sends(Vec3(1, 2, 3.5f), 5), "sss..") << "a move goes, and twice more once it stopped";
    // Held back, then written after all for a component with news: the pose readers expect.
    EXPECT_EQ(sends(Vec3(1, 2, 3.6f), 4), "ssFs") << "the thirtieth send is a full one";
    copy = Vec3(1, 2, 3);
    ViewStream out;
    EXPECT_FALSE(writer.write(out, Vec3(1, 2, 3.6f), euler(0, 30, 0)));
    EXPECT_TRUE(writer.writeHeld(out));
    EXPECT_FALSE(writer.writeHeld(out)) << "once";
    ViewStream in(out.data());
    ASSERT_EQ(reader.read(in, copy, copy, turn), PoseReader::Result::Pose);
    EXPECT_LT(distance(copy, Vec3(1, 2, 3.6f)), 0.0087f);
}
