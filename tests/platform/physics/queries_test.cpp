/*
 * Checks what the physics world answers to ray casts, sphere casts and sphere overlaps, by placing
 * a few colliders at round coordinates and comparing the answers with distances worked out by
 * hand. The earlier tests cover the geometry of each shape, then layer masks and triggers; the
 * later ones cover colliders that move, scale, switch off, are destroyed or get a bad mesh. Where
 * a test calls `world.steps(1)` between a change and a query, the step carries the change over;
 * where it doesn't, the answer has to be right without one.
 */
#include <cmath>

#include "physics_fixture.hpp"
#include "platform/core/log.hpp"

namespace physics_test {
namespace {

using eng::QueryTriggers;

// Gives these tests their own suite name. gtest builds a new fixture, and with it a new `world`,
// for each test, so colliders placed in one are not there in the next.
class Queries : public PhysicsFixture {};

// One expected hit, shared by the ray and sphere cast tables. `point` and `normal` are in world
// space, and `direction` need not have unit length.
struct FaceCase {
    const char* name;
    Vec3 origin, direction;
    Vec3 point, normal;
    // For a sphere cast this is how far the centre travels, so it is shorter than the gap to the
    // face by the radius.
    float distance;
};

TEST_F(Queries, RayHitsTheFaceItMeetsWithThatFacesNormal) {
    // A 2 x 4 x 6 box centred at (10, 0, 0).
    auto& b = box("Block", Vec3(10, 0, 0), Vec3(2, 4, 6));
    // The box spans x 9 to 11, y -2 to 2 and z -3 to 3, which gives the expected points. The
    // slanted ray has a direction of length sqrt(2): it goes 3 across and 3 down to reach y = 2,
    // and the expected 3 * sqrt(2) shows that distance is measured in world units, not in
    // multiples of the direction.
    const FaceCase cases[] = {
        {"from -x", {0, 0.5f, 1}, {1, 0, 0}, {9, 0.5f, 1}, {-1, 0, 0}, 9},
        {"from +x", {20, -1, 2}, {-1, 0, 0}, {11, -1, 2}, {1, 0, 0}, 9},
        {"from above", {10.5f, 7, 0}, {0, -1, 0}, {10.5f, 2, 0}, {0, 1, 0}, 5},
        {"from below", {10, -5, -2}, {0, 1, 0}, {10, -2, -2}, {0, -1, 0}, 3},
        {"from -z", {10, 1, -13}, {0, 0, 1}, {10, 1, -3}, {0, 0, -1}, 10},
        {"from +z", {9.5f, 0, 4}, {0, 0, -1}, {9.5f, 0, 3}, {0, 0, 1}, 1},
        {"slanted onto top", {7, 5, 0}, {1, -1, 0}, {10, 2, 0}, {0, 1, 0}, 3 * std::sqrt(2.f)},
    };
    for (const auto& c : cases) {
        const auto hit = physics().raycast(c.origin, c.direction);
        // A failed ASSERT leaves the whole test, so the cases after it don't run; the checks below
        // need a real hit to read.
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit.collider.get(), &b) << c.name;
        EXPECT_EQ(hit.transform(), &b.transform()) << c.name;
        expectNear(hit.point, c.point, 1e-4f, c.name);
        expectNear(hit.normal, c.normal, 1e-5f, c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
    }
}

TEST_F(Queries, RayNormalTurnsWithTheBox) {
    box("Turned", Vec3(0, 0, 5), Vec3(2, 2, 2), 0, false, Vec3(0, 45, 0));
    const auto hit = physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1));
    ASSERT_TRUE(hit);
    // The corner points at the ray: it arrives at the vertical edge, sqrt(2) before the centre.
    EXPECT_NEAR(hit.distance, 5 - std::sqrt(2.f), 1e-4f);
    // Each component of a side normal after a 45 degree turn, cos 45 = 0.7071.
    const float n = std::sqrt(0.5f);
    // The ray meets the edge that two faces share, so either normal is a right answer and rounding
    // may pick one or the other.
    const bool oneOfTheTwoFaces =
        glm::length(hit.normal - Vec3(-n, 0, -n)) < 1e-4f || glm::length(hit.normal - Vec3(n, 0, -n)) < 1e-4f;
    EXPECT_TRUE(oneOfTheTwoFaces) << hit.normal.x << " " << hit.normal.z;

    // Half a unit off the centre line the ray meets a single face, so here the sign of x is fixed:
    // the normal must point back toward the ray's start.
    const auto side = physics().raycast(Vec3(-3, 0, 5.5f), Vec3(1, 0, 0));
    ASSERT_TRUE(side);
    EXPECT_NEAR(side.normal.y, 0, 1e-5f);
    EXPECT_NEAR(std::fabs(side.normal.x), n, 1e-4f);
    EXPECT_LT(side.normal.x, 0);
}

TEST_F(Queries, RayMissesReturnAnEmptyHit) {
    box("Block", Vec3(10, 0, 0), Vec3(2, 2, 2));
    // The block spans x 9 to 11 and y -1 to 1. A reach of 8.9 stops 0.1 short of the near face,
    // and a ray at y = 1.01 clears the top by 0.01. Starting inside the box, or having no
    // direction, also counts as a miss.
    struct Miss {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
    } misses[] = {
        {"too short", {0, 0, 0}, {1, 0, 0}, 8.9f},         {"pointing away", {0, 0, 0}, {-1, 0, 0}, 100},
        {"passing beside", {0, 1.01f, 0}, {1, 0, 0}, 100}, {"starting inside", {10, 0, 0}, {1, 0, 0}, 100},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 100},
    };
    for (const auto& m : misses) {
        const auto hit = physics().raycast(m.origin, m.direction, m.maxDistance);
        EXPECT_FALSE(hit) << m.name;
        EXPECT_EQ(hit.point, Vec3(0.f)) << m.name;
        EXPECT_EQ(hit.normal, Vec3(0.f)) << m.name;
        EXPECT_EQ(hit.distance, 0.f) << m.name;
        EXPECT_EQ(hit.transform(), nullptr) << m.name;
    }
    // The same ray as "too short" with 0.2 more reach does hit, so the miss above came from the
    // distance limit.
    EXPECT_TRUE(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0), 9.1f));
}

TEST_F(Queries, RayHitsSpheresCapsulesAndMeshesOnTheirSurface) {
    auto& so = world.object("Ball", Vec3(0, 0, 10));
    so.addComponent<eng::SphereCollider>().radius = 1.5f;
    auto& co = world.object("Pillar", Vec3(5, 0, 10));
    auto& cap = co.addComponent<eng::CapsuleCollider>();
    cap.radius = 0.5f;
    // Height includes both round caps: 4 high with radius 0.5 gives tips at y = +-2 and a straight
    // part between y = +-1.5.
    cap.height = 4.f;
    auto& lying = world.object("Log", Vec3(10, 0, 10));
    auto& log = lying.addComponent<eng::CapsuleCollider>();
    log.radius = 0.5f;
    log.height = 4.f;
    log.direction = 0;  // along x
    auto& mo = world.object("Ground", Vec3(0, -5, 0));
    // One square facing up (cross(b - a, c - a) points to +y).
    mo.addComponent<eng::MeshCollider>().setMesh({{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}},
                                                 {0, 1, 2, 0, 2, 3});

    auto ball = physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1));
    ASSERT_TRUE(ball);
    EXPECT_NEAR(ball.distance, 8.5f, 1e-4f);
    expectNear(ball.normal, Vec3(0, 0, -1), 1e-4f);

    // y = 1.4 is just under the 1.5 where the cap begins, so the full radius counts: 10 - 0.5 =
    // 9.5.
    auto side = physics().raycast(Vec3(5, 1.4f, 0), Vec3(0, 0, 1));  // on the cylinder part
    ASSERT_TRUE(side);
    EXPECT_NEAR(side.distance, 9.5f, 1e-4f);
    auto cap_top = physics().raycast(Vec3(5, 10, 10), Vec3(0, -1, 0));  // on the upper cap
    ASSERT_TRUE(cap_top);
    EXPECT_NEAR(cap_top.point.y, 2.f, 1e-4f);
    expectNear(cap_top.normal, Vec3(0, 1, 0), 1e-4f);
    // Lying along x, the capsule's half height of 2 puts its tip at 10 + 2 = 12.
    auto lyingEnd = physics().raycast(Vec3(20, 0, 10), Vec3(-1, 0, 0));
    ASSERT_TRUE(lyingEnd);
    EXPECT_NEAR(lyingEnd.point.x, 12.f, 1e-4f);

    auto ground = physics().raycast(Vec3(3, 0, 3), Vec3(0, -1, 0));
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground.gameObject(), &mo);
    EXPECT_NEAR(ground.distance, 5.f, 1e-4f);
    expectNear(ground.normal, Vec3(0, 1, 0), 1e-4f);
    // Meshes are one-sided: from below the ray passes through.
    EXPECT_FALSE(physics().raycast(Vec3(3, -8, 3), Vec3(0, 1, 0), 10.f));
}

TEST_F(Queries, RayAllListsEveryColliderNearestFirst) {
    // Created out of order on purpose, so a list in creation order would fail the checks below.
    box("C", Vec3(30, 0, 0), Vec3(1, 1, 1));
    box("A", Vec3(10, 0, 0), Vec3(1, 1, 1));
    box("B", Vec3(20, 0, 0), Vec3(1, 1, 1));
    auto hits = physics().raycastAll(Vec3(0, 0, 0), Vec3(1, 0, 0));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].gameObject()->name, "A");
    EXPECT_EQ(hits[1].gameObject()->name, "B");
    EXPECT_EQ(hits[2].gameObject()->name, "C");
    // The near faces lie at 9.5, 19.5 and 29.5, so a reach of 25 drops the last box.
    EXPECT_EQ(physics().raycastAll(Vec3(0, 0, 0), Vec3(1, 0, 0), 25.f).size(), 2u);
}

TEST_F(Queries, SphereCastHitsTheFaceWithItsNormalAndTravelDistance) {
    auto& b = box("Wall", Vec3(10, 0, 0), Vec3(2, 4, 4));
    // Head on, the centre stops one radius before the face at x = 9, so it travels 9 - 0.5 = 8.5,
    // while `point` lies on the face itself.
    const FaceCase cases[] = {
        {"head on", {0, 0, 0}, {1, 0, 0}, {9, 0, 0}, {-1, 0, 0}, 8.5f},
        {"from above", {10, 9, 0.5f}, {0, -1, 0}, {10, 2, 0.5f}, {0, 1, 0}, 6.5f},
        {"from the far side", {15, 1, -1}, {-1, 0, 0}, {11, 1, -1}, {1, 0, 0}, 3.5f},
    };
    for (const auto& c : cases) {
        const auto hit = physics().sphereCast(c.origin, 0.5f, c.direction);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit.collider.get(), &b) << c.name;
        // The tolerances for distance and point are wider than in the ray test: 5 mm instead of
        // 0.1 mm.
        EXPECT_NEAR(hit.distance, c.distance, 5e-3f) << c.name;
        expectNear(hit.point, c.point, 5e-3f, c.name);
        expectNear(hit.normal, c.normal, 1e-3f, c.name);
    }
    // Grazing past the edge with a ray would miss; the sphere's radius still catches it.
    EXPECT_FALSE(physics().raycast(Vec3(0, 2.3f, 0), Vec3(1, 0, 0)));
    // The wall's top is at y = 2. A sphere at 2.3 reaches down to 1.8 and hits; at 2.6 it reaches
    // 2.1 and passes. The last check stops the cast at 8.4, short of the 8.5 it needs.
    EXPECT_TRUE(physics().sphereCast(Vec3(0, 2.3f, 0), 0.5f, Vec3(1, 0, 0)));
    EXPECT_FALSE(physics().sphereCast(Vec3(0, 2.6f, 0), 0.5f, Vec3(1, 0, 0)));
    EXPECT_FALSE(physics().sphereCast(Vec3(0, 0, 0), 0.5f, Vec3(1, 0, 0), 8.4f));
}

TEST_F(Queries, SphereCastIgnoresWhatItStartsInside) {
    box("Around", Vec3(0, 0, 0), Vec3(2, 2, 2));
    auto& far = box("Far", Vec3(0, 10, 0), Vec3(2, 2, 2));
    // The sphere begins wholly inside the first box, which must neither be reported nor block the
    // way to the one behind it.
    const auto hit = physics().sphereCast(Vec3(0, 0, 0), 0.3f, Vec3(0, 1, 0), 20.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.get(), &far);
}

TEST_F(Queries, LayerMasksChooseWhatIsHit) {
    // The game's probe mask leaves out layers 2, 4, 22, 23, 27, 29 and 30.
    const eng::LayerMask probe = 0x973fffeb;
    // Bit n of a mask lets layer n be hit, so `1u << 2` picks layer 2 alone and a mask of 0 hits
    // nothing.
    struct MaskCase {
        int layer;
        eng::LayerMask mask;
        bool hits;
    } cases[] = {
        {0, eng::kDefaultRaycastLayers, true},
        {2, eng::kDefaultRaycastLayers, false},
        {31, eng::kDefaultRaycastLayers, true},
        {2, eng::kAllLayers, true},
        {2, 1u << 2, true},
        {0, 1u << 2, false},
        {0, probe, true},
        {4, probe, false},
        {22, probe, false},
        {23, probe, false},
        {27, probe, false},
        {29, probe, false},
        {30, probe, false},
        {31, probe, true},
        {21, probe, true},
        {3, probe, true},
        {2, probe, false},
        {0, 0u, false},
    };
    auto& b = box("Target", Vec3(5, 0, 0), Vec3(1, 1, 1));
    for (const auto& c : cases) {
        // The layer changes with no step before the queries, so each query has to use the object's
        // current layer.
        b.gameObject().layer = c.layer;
        const std::string what = "layer " + std::to_string(c.layer) + " mask " + std::to_string(c.mask);
        EXPECT_EQ(bool(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0), 100.f, c.mask)), c.hits) << what;
        EXPECT_EQ(bool(physics().sphereCast(Vec3(0, 0, 0), 0.2f, Vec3(1, 0, 0), 100.f, c.mask)), c.hits)
            << what;
        // The target's near face is at x = 4.5 and the sphere reaches 4.6, so they overlap by 0.1
        // and the mask alone decides the result.
        EXPECT_EQ(physics().checkSphere(Vec3(4, 0, 0), 0.6f, c.mask), c.hits) << what;
        EXPECT_EQ(physics().overlapSphere(Vec3(4, 0, 0), 0.6f, c.mask).size(), c.hits ? 1u : 0u) << what;
    }
    // The default of every query is "all but layer 2".
    b.gameObject().layer = 2;
    EXPECT_FALSE(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    EXPECT_FALSE(physics().checkSphere(Vec3(4, 0, 0), 0.6f));
}

TEST_F(Queries, TriggersAreSkippedUnlessAskedFor) {
    // The trigger stands in front of the wall: by default the ray must go through it, and when
    // triggers are asked for it becomes the nearest hit.
    box("Volume", Vec3(5, 0, 0), Vec3(1, 1, 1), 0, true);
    auto& wall = box("Wall", Vec3(10, 0, 0), Vec3(1, 1, 1));
    auto plain = physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0));
    EXPECT_EQ(plain.collider.get(), &wall);
    auto asked = physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0), 100.f, eng::kDefaultRaycastLayers,
                                   QueryTriggers::Collide);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked.gameObject()->name, "Volume");
    EXPECT_EQ(physics().sphereCast(Vec3(0, 0, 0), 0.2f, Vec3(1, 0, 0)).collider.get(), &wall);
    // The sphere sits at the centre of the volume, so only the trigger rule can make this false.
    EXPECT_FALSE(physics().checkSphere(Vec3(5, 0, 0), 0.2f));
    EXPECT_TRUE(
        physics().checkSphere(Vec3(5, 0, 0), 0.2f, eng::kDefaultRaycastLayers, QueryTriggers::Collide));
}

TEST_F(Queries, SphereOverlapMeetsEachShapeAtItsSurface) {
    box("Box", Vec3(0, 0, 0), Vec3(2, 2, 2));
    auto& s = world.object("Ball", Vec3(10, 0, 0));
    s.addComponent<eng::SphereCollider>().radius = 1.f;
    auto& c = world.object("Pole", Vec3(20, 0, 0));
    c.addComponent<eng::CapsuleCollider>().height = 4.f;  // radius 0.5, ends at y = +-2
    auto& m = world.object("Slab", Vec3(30, 0, 0));
    m.addComponent<eng::MeshCollider>().setMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}}, {0, 1, 2});
    // Most cases come in pairs just either side of contact. For the capsule, a sphere of radius
    // 0.5 at y = 2.6 reaches down to 2.1, above the tip at 2, while from 2.4 it reaches 1.9 and
    // overlaps.
    struct OverlapCase {
        const char* name;
        Vec3 centre;
        float radius;
        bool overlaps;
    } cases[] = {
        {"box face, just touching", {1.5f, 0, 0}, 0.51f, true},
        {"box face, just apart", {1.5f, 0, 0}, 0.49f, false},
        {"box corner region", {1.5f, 1.5f, 1.5f}, 0.8f, false},  // corner distance 0.866
        {"box corner reached", {1.5f, 1.5f, 1.5f}, 0.9f, true},
        {"sphere", {12.1f, 0, 0}, 1.f, false},
        {"sphere reached", {11.9f, 0, 0}, 1.f, true},
        {"capsule above its tip", {20, 2.6f, 0}, 0.5f, false},
        {"capsule tip reached", {20, 2.4f, 0}, 0.5f, true},
        {"capsule side", {20.9f, 1.5f, 0}, 0.5f, true},
        {"mesh triangle", {30, 0.3f, 0}, 0.35f, true},
        {"mesh beside the triangle", {31.5f, 0.1f, -0.9f}, 0.35f, false},
    };
    for (const auto& oc : cases)
        EXPECT_EQ(physics().checkSphere(oc.centre, oc.radius), oc.overlaps) << oc.name;
    // This sphere spans x -1 to 11, which takes in the box and the ball; the pole begins at 19.5.
    EXPECT_EQ(physics().overlapSphere(Vec3(5, 0, 0), 6.f).size(), 2u);
}

TEST_F(Queries, CollidersFollowTheirObjects) {
    auto& b = box("Mover", Vec3(10, 0, 0), Vec3(1, 1, 1));
    // Queried before the first step: a new collider can be hit at once.
    EXPECT_NEAR(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)).distance, 9.5f, 1e-4f);
    world.steps(1);
    // Moved between frames: the next query sees it.
    b.transform().setPosition(Vec3(20, 0, 0));
    world.steps(1);
    EXPECT_NEAR(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)).distance, 19.5f, 1e-4f);
    // Once it has moved, even a move in the middle of a step is seen at once.
    b.transform().setPosition(Vec3(6, 0, 0));
    EXPECT_NEAR(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)).distance, 5.5f, 1e-4f);
    // Scale: a parent scaled 4x makes the unit box 4 m wide.
    auto& parent = world.object("Scaler", Vec3(0, 0, 0));
    b.transform().setParent(&parent.transform());
    parent.transform().setLocalScale(Vec3(4, 1, 1));
    // Brings the new parent and scale to the colliders without running a step.
    physics().syncTransforms();
    const auto hit = physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0));
    // Reads the box's position back rather than assuming it, since scaling the parent can move the
    // child as well. Half of the 4 m width is 2.
    EXPECT_NEAR(hit.point.x, b.transform().position().x - 2.f, 1e-3f);
    // Field changes are picked up too.
    b.size = Vec3(2, 1, 1);
    world.steps(1);
    EXPECT_NEAR(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)).point.x, b.transform().position().x - 4.f,
                1e-3f);
}

// Syncs between steps visit only the colliders whose transforms said they changed: a move
// of a parent reaches the collider below it, and a collider that leaves the world with its
// move still pending, or comes back, is neither lost nor kept.
TEST_F(Queries, MovesToldByTransformsReachTheQueries) {
    auto& parent = world.object("Parent", Vec3(0, 0, 0));
    auto& child = box("Child", Vec3(10, 0, 0), Vec3(1, 1, 1));
    child.transform().setParent(&parent.transform());
    auto& leaving = box("Leaving", Vec3(0, 0, 10), Vec3(1, 1, 1));
    auto& doomed = box("Doomed", Vec3(0, 0, -10), Vec3(1, 1, 1));
    world.steps(1);

    // The three moves are left pending until the step below, and two of the colliders are taken
    // out before it runs.
    parent.transform().setPosition(Vec3(5, 0, 0));
    leaving.transform().setPosition(Vec3(0, 0, 20));
    leaving.setEnabled(false);
    doomed.transform().setPosition(Vec3(0, 0, -20));
    world.scene().destroy(doomed.gameObject());
    world.steps(1);
    // The child keeps its offset of 10 from the parent: 5 + 10 - 0.5 = 14.5.
    EXPECT_NEAR(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)).distance, 14.5f, 1e-4f);
    EXPECT_FALSE(physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1)));
    EXPECT_FALSE(physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, -1)));

    // The move to z = 20 was made just before disabling, so 19.5 shows that the collider returns
    // at its current place, with no step needed.
    leaving.setEnabled(true);
    EXPECT_NEAR(physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1)).distance, 19.5f, 1e-4f);
    // A further move checks that the collider is followed again after its return.
    leaving.transform().setPosition(Vec3(0, 0, 30));
    world.steps(1);
    EXPECT_NEAR(physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1)).distance, 29.5f, 1e-4f);
    // The child and the re-enabled box remain; the destroyed one is no longer counted.
    EXPECT_EQ(physics().colliderCount(), 2u);
}

TEST_F(Queries, DisabledInactiveAndDestroyedCollidersAreNotHit) {
    auto& b = box("Wall", Vec3(5, 0, 0), Vec3(1, 1, 1));
    auto hit = physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0));
    ASSERT_TRUE(hit);
    // Switching the component or its object off and on takes effect in the very next query, with
    // no step between. The destroy further down is followed by a step before it is checked.
    b.setEnabled(false);
    EXPECT_FALSE(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    b.setEnabled(true);
    EXPECT_TRUE(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    b.gameObject().setActive(false);
    EXPECT_FALSE(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    b.gameObject().setActive(true);
    EXPECT_TRUE(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    world.scene().destroy(b.gameObject());
    world.steps(1);
    EXPECT_FALSE(physics().raycast(Vec3(0, 0, 0), Vec3(1, 0, 0)));
    // A hit kept from before reads as empty instead of dangling.
    EXPECT_FALSE(hit.collider);
    EXPECT_EQ(hit.transform(), nullptr);
    EXPECT_EQ(physics().colliderCount(), 0u);
}

TEST_F(Queries, BrokenMeshIsReportedAndCollidesWithNothing) {
    // Set up before the mesh, so that the report is caught whenever it is logged.
    eng::LogCapture log;
    auto& o = world.object("Broken", Vec3(0, 0, 0));
    auto& m = o.addComponent<eng::MeshCollider>();
    // Index 7 points past the two vertices given.
    m.setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 7});
    world.steps(1);
    EXPECT_TRUE(log.contains("Broken"));
    EXPECT_FALSE(physics().raycast(Vec3(0.2f, 1, 0.1f), Vec3(0, -1, 0)));
    EXPECT_FALSE(physics().checkSphere(Vec3(0, 0, 0), 1.f));
    // Fixing the data brings it to life.
    m.setMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    world.steps(1);
    EXPECT_TRUE(physics().raycast(Vec3(0.2f, 1, 0.1f), Vec3(0, -1, 0)));
}

TEST_F(Queries, GravityDefaultsToEarth) {
    expectNear(physics().gravity, Vec3(0, -9.81f, 0), 1e-6f);
    physics().gravity = Vec3(0, -20, 0);
    // Reads through a separate service lookup, which shows that the setting lives in the engine's
    // one physics world.
    EXPECT_EQ(world.engine().service<eng::PhysicsWorld>().gravity.y, -20.f);
}

}  // namespace
}  // namespace physics_test
