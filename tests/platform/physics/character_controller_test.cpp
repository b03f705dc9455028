#include <algorithm>
#include <cmath>

#include "physics_fixture.hpp"
#include "platform/core/log.hpp"

namespace physics_test {
namespace {

class Controller : public PhysicsFixture {
  protected:
    Vec3 feet(const eng::CharacterController& cc) const { return cc.transform().position(); }
};

TEST_F(Controller, LandsAndReportsGrounded) {
    floor();
    auto& cc = character(Vec3(0, 1.f, 0));
    EXPECT_FALSE(cc.isGrounded());
    int airborneSteps = 0;
    for (int i = 0; i < 100 && !cc.isGrounded(); ++i) {
        walk(cc, Vec3(0.f), 1);
        ++airborneSteps;
    }
    ASSERT_TRUE(cc.isGrounded());
    EXPECT_TRUE(cc.collisionFlags() & eng::CollisionBelow);
    // A 1 m drop takes about 0.45 s.
    EXPECT_NEAR(airborneSteps, 23, 3);
    EXPECT_NEAR(feet(cc).y, 0.f, cc.skinWidth + 1e-3f);
    EXPECT_EQ(cc.ground()->gameObject().name, "Floor");
    // Standing: no creeping, stays grounded.
    const Vec3 rest = feet(cc);
    walk(cc, Vec3(0.f), 50);
    EXPECT_TRUE(cc.isGrounded());
    expectNear(feet(cc), rest, 1e-4f);
}

TEST_F(Controller, ReportsContactsWithTheWallNormal) {
    floor();
    auto& wall = box("Wall", Vec3(3, 1, 0), Vec3(1, 4, 10));
    auto& cc = character(Vec3(0, 0.01f, 0));
    auto& log = cc.gameObject().addComponent<Recorder>();
    const std::uint32_t flags = cc.move(Vec3(3, -0.05f, 0));
    EXPECT_TRUE(flags & eng::CollisionSides);
    EXPECT_TRUE(flags & eng::CollisionBelow);
    // Stopped a skin's width before the wall's face at x = 2.5.
    EXPECT_NEAR(feet(cc).x, 2.5f - 0.5f - cc.skinWidth, 2e-3f);
    const eng::ControllerHit* wallHit = nullptr;
    for (auto& h : log.hits)
        if (h.collider.get() == &wall) wallHit = &h;
    ASSERT_NE(wallHit, nullptr);
    expectNear(wallHit->normal, Vec3(-1, 0, 0), 1e-3f);
    EXPECT_NEAR(wallHit->point.x, 2.5f, 5e-3f);
    EXPECT_EQ(wallHit->transform(), &wall.transform());
    EXPECT_EQ(wallHit->controller.get(), &cc);
    expectNear(wallHit->moveDirection, eng::normalized(Vec3(3, -0.05f, 0)), 1e-5f);
    EXPECT_NEAR(wallHit->moveLength, eng::magnitude(Vec3(3, -0.05f, 0)), 1e-5f);
    // The floor contact comes too, with its own normal.
    bool floorHit = false;
    for (auto& h : log.hits)
        floorHit |= h.gameObject()->name == "Floor" && h.normal.y > 0.99f;
    EXPECT_TRUE(floorHit);
}

TEST_F(Controller, DoesNotTunnelThroughAThinWallAtSixtyMetresASecond) {
    floor();
    box("Thin", Vec3(10, 1.5f, 0), Vec3(0.2f, 3, 10));
    auto& cc = character(Vec3(0, 0.01f, 0));
    // 60 m/s at 60 Hz and at the 50 Hz fixed step.
    for (float perStep : {1.0f, 1.2f}) {
        cc.transform().setPosition(Vec3(0, 0.01f, 0));
        for (int i = 0; i < 30; ++i)
            cc.move(Vec3(perStep, -0.05f, 0));
        EXPECT_LT(feet(cc).x, 9.9f - 0.5f + 1e-3f) << perStep;
        EXPECT_GT(feet(cc).x, 9.9f - 0.5f - 0.1f) << perStep;
    }
    // Nor diagonally into it.
    box("Long", Vec3(10, 1.5f, 20), Vec3(0.2f, 3, 30));
    cc.transform().setPosition(Vec3(0, 0.01f, -2));
    for (int i = 0; i < 30; ++i)
        cc.move(Vec3(1.2f, -0.05f, 0.3f));
    EXPECT_LT(feet(cc).x, 9.4f + 1e-3f);
}

TEST_F(Controller, SlidesAlongAWallItMeetsAtAnAngle) {
    floor();
    box("Wall", Vec3(0, 1.5f, 2.f), Vec3(100, 3, 1));  // face at z = 1.5, normal -z
    for (float degrees : {5.f, 30.f, 60.f}) {
        auto& cc = character(Vec3(0, 0.01f, 0.9f));  // a touch from the wall
        const float a = degrees * eng::kDeg2Rad;
        const Vec3 step = Vec3(std::cos(a), 0, std::sin(a)) * 0.15f;
        walk(cc, step, 40);
        const Vec3 p = feet(cc);
        // It went along the wall at the speed of the move's component along it...
        EXPECT_NEAR(p.x, 40 * 0.15f * std::cos(a), 0.15f) << degrees;
        // ...and stayed out of it.
        EXPECT_LE(p.z, 1.5f - 0.5f + 1e-3f) << degrees;
        EXPECT_GT(p.z, 1.5f - 0.5f - 0.1f) << degrees;
        world.scene().destroy(cc.gameObject());
        world.steps(1);
    }
}

TEST_F(Controller, RoundsTheCornerOfAPostAsIfPushedRoundIt) {
    // A 1 m post, square and turned. Walked into one of its upright edges, each step ends as
    // near to where it was aimed as a skin off the post allows, as if the post pushed the
    // capsule round it; a slide along the tangent of the contact alone stops short and loses
    // a part of every step on the corner. Never nearer the post than its radius.
    floor();
    for (float yaw : {0.f, 30.f}) {
        auto& post = box("Post", Vec3(0, 1.5f, 0), Vec3(1, 3, 1), 0, false, Vec3(0, yaw, 0));
        // Horizontal distance from the post and the nearest point on it, in the post's frame.
        auto nearest = [&](Vec3 p, float& gap) {
            Vec3 local = post.transform().inverseTransformPoint(p);
            local.y = 0;
            const Vec3 on(std::clamp(local.x, -0.5f, 0.5f), 0, std::clamp(local.z, -0.5f, 0.5f));
            gap = eng::magnitude(local - on);
            return std::pair(local, on);
        };
        for (float offset : {0.05f, 0.2f, 0.35f}) {
            // Aimed at the corner nearest -x, -z, the axis `offset` outside it.
            const Vec3 corner = post.transform().transformPoint(Vec3(-0.5f, 0, -0.5f));
            auto& cc = character(Vec3(-2.f, 0.01f, corner.z - offset));
            const float keep = cc.radius + cc.skinWidth;
            const Vec3 step(0.15f, 0, 0);
            int deflected = 0;
            for (int i = 0; i < 40; ++i) {
                const Vec3 target = feet(cc) + step;
                walk(cc, step, 1);
                float gap = 0.f;
                const auto [local, on] = nearest(target, gap);
                if (gap >= cc.radius) continue;  // the post was not in the way
                ++deflected;
                const Vec3 best = post.transform().transformPoint(on + (local - on) * (keep / gap));
                const Vec3 got = feet(cc);
                const std::string where = "yaw " + std::to_string(yaw) + " offset " + std::to_string(offset) +
                                          " step " + std::to_string(i);
                // Within the skin of that place, not short of it along the way round.
                const Vec3 out = eng::normalized(best - post.transform().transformPoint(on));
                Vec3 miss = got - best;
                miss.y = 0;
                miss -= out * eng::dot(miss, out);
                EXPECT_LT(eng::magnitude(miss), 3e-3f) << where;
                float clearance = 0.f;
                nearest(got, clearance);
                EXPECT_GT(clearance, cc.radius - 1e-3f) << where;
            }
            EXPECT_GT(deflected, 0) << "yaw " << yaw << " offset " << offset;
            EXPECT_GT(feet(cc).x, 2.5f) << "yaw " << yaw << " offset " << offset;  // past the post
            world.scene().destroy(cc.gameObject());
            world.steps(1);
        }
        world.scene().destroy(post.gameObject());
        world.steps(1);
    }
}

TEST_F(Controller, StopsInAnInsideCornerAndWalksOutOfIt) {
    floor();
    box("WallX", Vec3(5.5f, 1.5f, 0), Vec3(1, 3, 20));  // face at x = 5
    box("WallZ", Vec3(0, 1.5f, 5.5f), Vec3(20, 3, 1));  // face at z = 5
    // And an acute V: two walls at 30 degrees to each other, meeting at (-10, 0, 10).
    box("V1", Vec3(-10, 1.5f, 10) + Vec3(std::sin(0.2618f), 0, -std::cos(0.2618f)) * 3.f, Vec3(0.5f, 3, 6), 0,
        false, Vec3(0, -15, 0));
    box("V2", Vec3(-10, 1.5f, 10) + Vec3(-std::sin(0.2618f), 0, -std::cos(0.2618f)) * 3.f, Vec3(0.5f, 3, 6),
        0, false, Vec3(0, 15, 0));
    struct CornerCase {
        const char* name;
        Vec3 start, push, out;
    } cases[] = {
        {"square corner", {0, 0.01f, 0}, {0.2f, 0, 0.2f}, {-0.2f, 0, -0.1f}},
        {"square corner, pushing along one wall", {0, 0.01f, 0}, {0.25f, 0, 0.05f}, {-0.2f, 0, -0.2f}},
        {"acute corner", {-10, 0.01f, 4}, {0, 0, 0.25f}, {0, 0, -0.25f}},
    };
    for (const auto& c : cases) {
        auto& cc = character(c.start);
        walk(cc, c.push, 150);
        const Vec3 stuck = feet(cc);
        walk(cc, c.push, 10);
        // Pressed into the corner it holds still instead of jittering...
        EXPECT_LT(eng::distance(feet(cc), stuck), 0.02f) << c.name;
        // ...and leaves it at once when the player turns round.
        walk(cc, c.out, 5);
        EXPECT_GT(eng::distance(feet(cc), stuck), 0.5f * 5 * eng::magnitude(c.out)) << c.name;
        EXPECT_TRUE(cc.isGrounded()) << c.name;
        world.scene().destroy(cc.gameObject());
        world.steps(1);
    }
}

TEST_F(Controller, WalksUpStairsAndSmallLedges) {
    floor();
    // Five 0.3 m steps, 0.5 m deep, going up toward +x from x = 2; then one 0.35 m ledge.
    for (int i = 0; i < 5; ++i)
        box("Step" + std::to_string(i), Vec3(2.25f + 0.5f * i + 5, 0.15f + 0.15f * i, 0) - Vec3(5, 0, 0),
            Vec3(0.5f, 0.3f * (i + 1), 4));
    box("Landing", Vec3(6, 0.75f, 0), Vec3(3, 1.5f, 4));             // x 4.5..7.5, top at 1.5
    box("Ledge", Vec3(10.5f, 1.5f + 0.175f, 0), Vec3(6, 0.35f, 4));  // 0.35 m above the landing
    auto& cc = character(Vec3(0, 0.01f, 0));
    cc.stepOffset = 0.4f;
    walk(cc, Vec3(0.1f, 0, 0), 120);
    EXPECT_GT(feet(cc).x, 11.f);
    EXPECT_NEAR(feet(cc).y, 1.85f, cc.skinWidth + 0.01f);
    EXPECT_TRUE(cc.isGrounded());
}

TEST_F(Controller, StepsNoHigherThanItsStepOffset) {
    floor();
    box("Kerb", Vec3(3, 0.25f, 0), Vec3(2, 0.5f, 4));  // 0.5 m: too high for 0.3
    auto& cc = character(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0.1f, 0, 0), 60);
    EXPECT_LT(feet(cc).x, 2.f - 0.5f + 1e-3f);
    EXPECT_LT(feet(cc).y, 0.1f);
    cc.stepOffset = 0.55f;
    walk(cc, Vec3(0.1f, 0, 0), 20);
    EXPECT_GT(feet(cc).x, 2.f);
    EXPECT_NEAR(feet(cc).y, 0.5f, cc.skinWidth + 0.01f);
}

TEST_F(Controller, StandsStillOnSlopesItCanStandOn) {
    floor(Vec3(0, -5, 0));
    ramp(30.f, Vec3(-10, 0, 0));
    auto& cc = character(Vec3(0, 10 * std::tan(0.5236f) + 0.5f, 0));
    walk(cc, Vec3(0.f), 30);
    ASSERT_TRUE(cc.isGrounded());
    const Vec3 rest = feet(cc);
    walk(cc, Vec3(0.f), 100);
    expectNear(feet(cc), rest, 2e-3f);
    // And walks up it.
    walk(cc, Vec3(0.1f, 0, 0), 30);
    EXPECT_GT(feet(cc).x, rest.x + 2.5f);
    EXPECT_GT(feet(cc).y, rest.y + 2.5f * std::tan(0.5236f) - 0.1f);
    EXPECT_TRUE(cc.isGrounded());
}

TEST_F(Controller, StopsAtARampSteeperThanItsLimit) {
    floor();
    ramp(60.f, Vec3(3, 0, 0));
    auto& cc = character(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0.15f, 0, 0), 80);
    EXPECT_LT(feet(cc).y, 0.35f);
    EXPECT_LT(feet(cc).x, 3.2f);
    EXPECT_TRUE(cc.isGrounded());
    // Held against it, the character does not bob up and down.
    float highest = feet(cc).y, lowest = feet(cc).y;
    for (int i = 0; i < 30; ++i) {
        walk(cc, Vec3(0.15f, 0, 0), 1);
        highest = std::max(highest, feet(cc).y);
        lowest = std::min(lowest, feet(cc).y);
    }
    EXPECT_LT(highest - lowest, 0.01f);
}

TEST_F(Controller, SlidesDownASlopeJustSteeperThanTheLimitWithoutClimbingOrJitter) {
    floor(Vec3(0, -10, 0));
    ramp(47.f, Vec3(-20, -10, 0), 40.f);
    auto& cc = character(Vec3(0, 0, 0));
    cc.slopeLimit = 45.f;
    walk(cc, Vec3(0.f), 10);  // settle onto the slope
    float previousY = feet(cc).y;
    int climbs = 0;
    for (int i = 0; i < 60; ++i) {
        walk(cc, Vec3(0.1f, 0, 0), 1);  // the player pushes uphill all the while
        if (feet(cc).y > previousY + 1e-3f) ++climbs;
        previousY = feet(cc).y;
        EXPECT_FALSE(cc.isGrounded()) << i;
    }
    EXPECT_EQ(climbs, 0);
    EXPECT_LT(feet(cc).y, -1.f);
}

TEST_F(Controller, CrossesASeamBetweenTwoFloorBoxes) {
    box("FloorA", Vec3(-5, -0.5f, 0), Vec3(10, 1, 10));
    box("FloorB", Vec3(5, -0.5f, 0), Vec3(10, 1, 10));
    box("FloorC", Vec3(15, -0.5f + 0.002f, 0), Vec3(10, 1, 10));  // a couple of millimetres proud
    auto& cc = character(Vec3(-3, 0.01f, 0));
    walk(cc, Vec3(0.f), 5);
    float slowest = 1e9f;
    for (int i = 0; i < 140; ++i) {
        const float x = feet(cc).x;
        walk(cc, Vec3(0.15f, 0, 0), 1);
        slowest = std::min(slowest, feet(cc).x - x);
        EXPECT_TRUE(cc.isGrounded()) << i;
    }
    EXPECT_GT(slowest, 0.14f);
    EXPECT_LT(feet(cc).y, 0.1f);
}

TEST_F(Controller, WalksOverTriangleMeshesAcrossTheirInnerEdges) {
    // A 20 m strip of 1 m quads (two triangles each), then a 20 degree mesh ramp up to a
    // mesh plateau.
    std::vector<Vec3> v;
    std::vector<int> t;
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {  // a-b-c-d counter-clockwise seen from above
        const int i = int(v.size());
        v.insert(v.end(), {a, b, c, d});
        t.insert(t.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    };
    const float rise = std::tan(20.f * eng::kDeg2Rad);
    for (int i = 0; i < 20; ++i)
        quad({float(i), 0, -2}, {float(i), 0, 2}, {i + 1.f, 0, 2}, {i + 1.f, 0, -2});
    quad({20, 0, -2}, {20, 0, 2}, {25, 5 * rise, 2}, {25, 5 * rise, -2});
    quad({25, 5 * rise, -2}, {25, 5 * rise, 2}, {40, 5 * rise, 2}, {40, 5 * rise, -2});
    auto& ground = world.object("MeshGround");
    ground.addComponent<eng::MeshCollider>().setMesh(v, t);
    auto& cc = character(Vec3(0.5f, 0.01f, 0));
    walk(cc, Vec3(0.f), 3);
    float slowest = 1e9f;
    for (int i = 0; i < 200 && feet(cc).x < 30.f; ++i) {
        const float x = feet(cc).x;
        walk(cc, Vec3(0.15f, 0, 0), 1);
        slowest = std::min(slowest, feet(cc).x - x);
        EXPECT_TRUE(cc.isGrounded()) << i << " at x " << feet(cc).x;
    }
    EXPECT_GT(feet(cc).x, 30.f);
    EXPECT_NEAR(feet(cc).y, 5 * rise, cc.skinWidth + 0.01f);
    EXPECT_GT(slowest, 0.1f);
}

TEST_F(Controller, CollidesWithRoundShapesAndOtherCharacters) {
    floor();
    auto& ballObject = world.object("Ball", Vec3(3, 0.5f, 0));
    ballObject.addComponent<eng::SphereCollider>().radius = 0.5f;
    auto& other = character(Vec3(0, 0.01f, 3));
    other.gameObject().name = "Other";
    auto& cc = character(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0.2f, 0, 0), 20);
    // Stopped by the ball (or slid round it), never inside it.
    const Vec3 toBall = Vec3(3, 0, 0) - Vec3(feet(cc).x, 0, feet(cc).z);
    EXPECT_GT(eng::magnitude(toBall), 1.f - 1e-3f);
    cc.transform().setPosition(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0, 0, 0.2f), 20);
    EXPECT_LT(feet(cc).z, 3.f - 1.f + 1e-3f);
    EXPECT_NEAR(feet(other).z, 3.f, 1e-6f);  // a controller is not pushed by another
}

TEST_F(Controller, FreesItselfFromGeometryItStartsIn) {
    floor();
    box("Crate", Vec3(0.6f, 1, 0), Vec3(1, 2, 1));  // overlaps the capsule by 0.4 m
    auto& cc = character(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0.f), 3);
    EXPECT_TRUE(cc.fits(cc.height, cc.radius, cc.center));
    EXPECT_LT(feet(cc).x, 0.1f - 1e-3f + 0.001f);
    // Buried in the floor by a teleport: it comes back up.
    cc.transform().setPosition(Vec3(-5, -0.6f, 0));
    walk(cc, Vec3(0.f), 3);
    EXPECT_GT(feet(cc).y, -0.01f);
    EXPECT_TRUE(cc.isGrounded());
}

TEST_F(Controller, RidesAMovingPlatform) {
    floor(Vec3(0, -10, 0));
    auto& platform = box("Platform", Vec3(0, -0.25f, 0), Vec3(4, 0.5f, 4));
    auto& cc = character(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0.f), 5);
    ASSERT_TRUE(cc.isGrounded());
    ASSERT_EQ(cc.ground(), &platform);
    const Vec3 start = feet(cc);
    // Across, up and down again, 0.05 m a step; the character only applies gravity.
    for (int i = 0; i < 40; ++i) {
        platform.transform().translate(Vec3(0.05f, i < 20 ? 0.03f : -0.03f, 0.02f), true);
        walk(cc, Vec3(0.f), 1);
        EXPECT_TRUE(cc.isGrounded()) << i;
    }
    expectNear(feet(cc) - start, Vec3(2.f, 0.f, 0.8f), 0.02f);
    // Its own velocity does not include the ride.
    EXPECT_LT(eng::magnitude(eng::Vec3(cc.velocity().x, 0, cc.velocity().z)), 0.01f);
    // Carried into a wall, it is pushed along rather than through.
    box("Post", Vec3(4.2f, 1, 0.8f), Vec3(0.2f, 2, 6));
    for (int i = 0; i < 20; ++i) {
        platform.transform().translate(Vec3(0.1f, 0, 0), true);
        walk(cc, Vec3(0.f), 1);
    }
    EXPECT_LT(feet(cc).x, 4.1f - 0.5f + 1e-3f);
}

TEST_F(Controller, TurnsWithASpinningPlatform) {
    floor(Vec3(0, -10, 0));
    auto& disc = box("Spinner", Vec3(0, -0.25f, 0), Vec3(10, 0.5f, 10));
    auto& cc = character(Vec3(3, 0.01f, 0));
    walk(cc, Vec3(0.f), 3);
    ASSERT_EQ(cc.ground(), &disc);
    // A quarter turn in 45 steps: forward turns toward right, so +x goes to -z.
    for (int i = 0; i < 45; ++i) {
        disc.transform().rotate(eng::axis::up, 2.f, true);
        walk(cc, Vec3(0.f), 1);
    }
    expectNear(Vec3(feet(cc).x, 0, feet(cc).z), Vec3(0, 0, -3), 0.05f);
    EXPECT_TRUE(cc.isGrounded());
}

// Same moves, same world: the same result to the last bit (replays and server checks rely on it).
TEST(ControllerDeterminism, TwoRunsAgreeExactly) {
    auto run = [] {
        test::World w;
        auto& f = w.object("Floor", Vec3(0, -0.5f, 0));
        f.addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
        for (int i = 0; i < 6; ++i) {
            auto& b = w.object("Box", Vec3(2.f + i * 1.3f, 0.5f, -1.f + (i % 3)));
            b.transform().setEulerAngles(Vec3(0, 17.f * i, 0));
            b.addComponent<eng::BoxCollider>().size = Vec3(1, 0.2f + 0.3f * i, 1);
        }
        auto& p = w.object("Player", Vec3(0, 0.01f, 0));
        auto& cc = p.addComponent<eng::CharacterController>();
        cc.center = Vec3(0, 1, 0);
        std::vector<Vec3> path;
        for (int i = 0; i < 200; ++i) {
            cc.move(Vec3(0.12f * std::cos(i * 0.03f), -0.05f, 0.12f * std::sin(i * 0.05f)));
            w.steps(1);
            path.push_back(cc.transform().position());
        }
        return path;
    };
    const auto first = run(), second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "step " << i;
    EXPECT_GT(eng::distance(first.front(), first.back()), 2.f);
}

TEST_F(Controller, HitsCeilingsAndReportsAbove) {
    floor();
    box("Ceiling", Vec3(0, 3, 0), Vec3(10, 1, 10));  // underside at 2.5
    auto& cc = character(Vec3(0, 0.01f, 0));
    const auto flags = cc.move(Vec3(0, 2, 0));
    EXPECT_TRUE(flags & eng::CollisionAbove);
    EXPECT_FALSE(cc.isGrounded());
    EXPECT_NEAR(feet(cc).y + cc.height, 2.5f - cc.skinWidth, 2e-3f);
}

TEST_F(Controller, CrouchesAnywhereButStandsUpOnlyWhereThereIsRoom) {
    floor();
    box("LowCeiling", Vec3(5, 1.75f, 0), Vec3(4, 0.5f, 4));  // underside at 1.5
    auto& cc = character(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0.f), 2);
    ASSERT_TRUE(cc.trySetSize(1.f, 0.5f, Vec3(0, 0.5f, 0)));
    EXPECT_EQ(cc.height, 1.f);
    walk(cc, Vec3(0.1f, 0, 0), 50);  // crawl under the ceiling
    ASSERT_GT(feet(cc).x, 4.f);
    EXPECT_LT(feet(cc).x, 6.f);
    EXPECT_FALSE(cc.trySetSize(2.f, 0.5f, Vec3(0, 1, 0)));
    EXPECT_EQ(cc.height, 1.f);
    EXPECT_FALSE(cc.fits(2.f, 0.5f, Vec3(0, 1, 0)));
    // The smaller capsule is the one queries and sweeps see.
    EXPECT_FALSE(physics().raycast(Vec3(feet(cc).x, 1.2f, -5), Vec3(0, 0, 1), 10.f));
    walk(cc, Vec3(0.1f, 0, 0), 30);  // out the other side
    EXPECT_TRUE(cc.trySetSize(2.f, 0.5f, Vec3(0, 1, 0)));
    EXPECT_EQ(cc.height, 2.f);
    EXPECT_TRUE(physics().raycast(Vec3(feet(cc).x, 1.2f, -5), Vec3(0, 0, 1), 10.f));
}

TEST_F(Controller, PassesThroughCollidersItIgnores) {
    floor();
    auto& body = box("Body", Vec3(2, 1, 0), Vec3(0.5f, 2, 2));
    auto& cc = character(Vec3(0, 0.01f, 0));
    physics().ignoreCollision(cc, body);
    walk(cc, Vec3(0.2f, 0, 0), 20);
    EXPECT_GT(feet(cc).x, 3.5f);
    physics().ignoreCollision(cc, body, false);
    cc.transform().setPosition(Vec3(0, 0.01f, 0));
    walk(cc, Vec3(0.2f, 0, 0), 20);
    EXPECT_LT(feet(cc).x, 1.3f);
}

TEST_F(Controller, VelocityIsTheMoveOverTheStep) {
    floor();
    auto& cc = character(Vec3(0, 0.01f, 0));
    struct Mover : eng::Component {
        eng::CharacterController* cc = nullptr;
        void fixedUpdate() override { cc->move(Vec3(0.1f, -0.05f, 0)); }
    };
    cc.gameObject().addComponent<Mover>().cc = &cc;
    world.steps(5);
    EXPECT_NEAR(cc.velocity().x, 0.1f / 0.02f, 1e-3f);
    EXPECT_NEAR(cc.velocity().y, 0.f, 1e-3f);
}

TEST_F(Controller, InactiveControllerDoesNotMove) {
    floor();
    auto& cc = character(Vec3(0, 0.01f, 0));
    cc.setEnabled(false);
    eng::LogCapture log;
    EXPECT_EQ(cc.move(Vec3(1, 0, 0)), eng::CollisionNone);
    EXPECT_EQ(cc.move(Vec3(1, 0, 0)), eng::CollisionNone);
    EXPECT_EQ(feet(cc).x, 0.f);
    // Said once, not every step.
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 1);
    cc.setEnabled(true);
    cc.move(Vec3(1, -0.05f, 0));
    EXPECT_GT(feet(cc).x, 0.9f);
}

}  // namespace
}  // namespace physics_test
