// Each piece's geometry, volumes and route points, from small courses worked out by hand:
// every course starts at (0, 10, 0) running toward +z on a 6 m track over a street at 0.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "course_fixture.hpp"
#include "courses/course_route.hpp"
#include "courses/course_sky.hpp"
#include "platform/core/json_value.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/components.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene_file.hpp"
#include "support/world.hpp"

using namespace courses;
using namespace coursetest;
using eng::Vec3;

namespace {

void expectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.z, expected.z, 0.01f) << what;
}

// Where a wall's face is at height `y`: its face toward +x (or -x), with its lean (the blocks
// here are not turned).
float faceX(const Block& b, bool towardPlusX, float y) {
    const float lx = (towardPlusX ? 0.5f : -0.5f) * b.size.x;
    const float dy = y - b.centre.y;
    const float a = b.lean * eng::kDeg2Rad;
    return b.centre.x + lx * std::cos(a) - dy * std::sin(a);
}

std::vector<Move> moves(const Blueprint& bp) {
    std::vector<Move> m;
    for (const RoutePoint& p : bp.route)
        m.push_back(p.move);
    return m;
}

}  // namespace

TEST(CourseBuilder, RoofsGapsAndWallRuns) {
    auto b = build(R"({"piece": "roof", "id": "a", "size": [8, 12]}, {"piece": "gap", "length": 3},
        {"piece": "wallrun", "side": "left", "length": 10}, {"piece": "roof", "size": [6, 8]},
        {"piece": "finish"}, {"piece": "roof", "size": [6, 4]})");
    ASSERT_TRUE(b.ok());
    const Blueprint& bp = *b.blueprint;
    // The roof is a slab on a building that stands on the street.
    const Block* roof = block(bp, "roof_a", "Roof");
    ASSERT_NE(roof, nullptr);
    expectNear(roof->centre, {0, 9.8f, 6}, "roof slab centre");
    expectNear(roof->size, {8, 0.4f, 12}, "roof slab size");
    const Block* body = block(bp, "roof_a", "Roof_Body");
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(bottom(*body), 0.f, 0.01f);
    EXPECT_NEAR(top(*body), 9.6f, 0.01f);
    // One collider from the street to the top: a ledge can be grabbed only where the face and
    // the top are one object.
    const Block* solid = block(bp, "roof_a", "Roof_Solid");
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(solid->solid && !solid->visible);
    EXPECT_FALSE(roof->solid || body->solid);
    EXPECT_NEAR(bottom(*solid), 0.f, 0.01f);
    EXPECT_NEAR(top(*solid), 10.f, 0.01f);
    // The wall to run on stands left of the drop, from before its edge to past its end.
    const Block* wall = block(bp, "wallrun", "RunWall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->role, Role::RunWall);
    expectNear(wall->size, {0.5f, 16.f, 13.5f}, "run wall size");
    EXPECT_NEAR(wall->centre.z, 19.25f, 0.01f);
    // Its face is at the track's edge (plus a quarter metre) at chest height, and its top leans
    // a degree over the track, so a runner touches it with the chest first.
    EXPECT_NEAR(faceX(*wall, true, 11.5f), -3.25f, 0.01f);
    EXPECT_FLOAT_EQ(wall->lean, -1.f);
    EXPECT_GT(faceX(*wall, true, 16.f), faceX(*wall, true, 10.f));
    // A kill zone under each drop, its top well below the floor.
    auto kills = volumes(bp, VolumeKind::KillZone);
    ASSERT_GE(kills.size(), 2u);
    expectNear(kills[0]->position, {0, 3.5f, 13.5f}, "gap kill zone");
    expectNear(kills[0]->size, {14, 8, 4}, "gap kill zone size");
    EXPECT_NEAR(kills[1]->position.z, 20.f, 0.01f);
    // The route: take off before the gap, line up beside the wall, then the finish.
    EXPECT_EQ(moves(bp), (std::vector<Move>{Move::Jump, Move::WallRunLeft, Move::Run}));
    expectNear(bp.route[0].position, {0, 10, 11.5f}, "jump take-off");
    expectNear(bp.route[0].end, {0, 10, 16.8f}, "jump landing");
    expectNear(bp.route[1].position, {-2.25f, 10, 13.8f}, "wall run line-up");
    auto finish = volumes(bp, VolumeKind::Finish);
    ASSERT_EQ(finish.size(), 1u);
    expectNear(finish[0]->position, {0, 10, 33}, "finish");
}

TEST(CourseBuilder, LedgesWallsVaultsAndDucts) {
    auto b = build(R"({"piece": "roof", "size": [6, 6]}, {"piece": "ledge", "height": 2.4, "length": 3},
        {"piece": "wallup", "height": 5, "length": 2}, {"piece": "vault"}, {"piece": "pipe"},
        {"piece": "finish"})");
    ASSERT_TRUE(b.ok());
    const Blueprint& bp = *b.blueprint;
    const Block* ledge = block(bp, "ledge", "LedgeTop");
    ASSERT_NE(ledge, nullptr);
    EXPECT_NEAR(top(*ledge), 12.4f, 0.01f);
    EXPECT_NEAR(ledge->centre.z, 7.5f, 0.01f);
    const Block* face = block(bp, "ledge", "LedgeFace");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role, Role::ClimbWall);
    const Block* wallTop = block(bp, "wallup", "WallTop");
    ASSERT_NE(wallTop, nullptr);
    EXPECT_NEAR(top(*wallTop), 17.4f, 0.01f);
    // The wall to run up leans its top a degree toward the runner, its face at chest height
    // where the wall begins.
    const Block* wallSolid = block(bp, "wallup", "WallTop_Solid");
    ASSERT_NE(wallSolid, nullptr);
    EXPECT_FLOAT_EQ(wallSolid->tilt, -1.f);
    const float dy = 12.4f + 1.5f - wallSolid->centre.y, a = -1.f * eng::kDeg2Rad;
    EXPECT_NEAR(wallSolid->centre.z + dy * std::sin(a) - wallSolid->size.z * 0.5f * std::cos(a), 9.f, 0.01f);
    const Block* obstacle = block(bp, "vault", "Obstacle");
    ASSERT_NE(obstacle, nullptr);
    EXPECT_NEAR(bottom(*obstacle), 17.4f, 0.01f);
    EXPECT_NEAR(top(*obstacle), 19.3f, 0.01f);
    EXPECT_NEAR(obstacle->centre.z, 13.9f, 0.01f);
    const Block* duct = block(bp, "pipe", "Duct");
    ASSERT_NE(duct, nullptr);
    EXPECT_NEAR(bottom(*duct), 18.65f, 0.01f);  // 1.25 m of room to slide through
    EXPECT_NEAR(duct->centre.z, 21.8f, 0.01f);
    EXPECT_NE(block(bp, "pipe", "SideWallLeft"), nullptr);
    EXPECT_EQ(moves(bp),
              (std::vector<Move>{Move::Climb, Move::WallRunUp, Move::Vault, Move::Slide, Move::Run}));
    expectNear(bp.route[0].position, {0, 10, 4.9f}, "climb take-off");
    expectNear(bp.route[1].position, {0, 12.4f, 6.f}, "wall run up take-off");
    expectNear(bp.route[2].position, {0, 17.4f, 12.4f}, "vault take-off");
    expectNear(bp.route[3].position, {0, 17.4f, 17.6f}, "slide start");
    // A low ledge is vaulted, not climbed.
    auto low =
        build(R"({"piece": "roof", "size": [6, 6]}, {"piece": "ledge", "height": 1.2}, {"piece": "finish"})");
    ASSERT_TRUE(low.ok());
    EXPECT_EQ(low.blueprint->route.front().move, Move::Vault);
}

TEST(CourseBuilder, PitsStairsPlatformsAndTurns) {
    auto b = build(R"({"piece": "roof", "size": [6, 6]}, {"piece": "pit", "rise": 3.5},
        {"piece": "stairs", "rise": -2}, {"piece": "platform", "length": 8, "offset": [4, 0, 0], "button": true},
        {"piece": "turn", "angle": 90}, {"piece": "roof", "size": [6, 5]}, {"piece": "finish"})");
    ASSERT_TRUE(b.ok());
    const Blueprint& bp = *b.blueprint;
    // The pit: an alley between walls too high to climb, a floor below, the exit above.
    const Block* pitFloor = block(bp, "pit", "PitFloor");
    ASSERT_NE(pitFloor, nullptr);
    EXPECT_NEAR(top(*pitFloor), 8.5f, 0.01f);
    const Block* left = block(bp, "pit", "AlleyLeft");
    const Block* right = block(bp, "pit", "AlleyRight");
    ASSERT_TRUE(left && right);
    // 2.2 m between the walls halfway up the climb, leaning in a little toward the top.
    EXPECT_NEAR(faceX(*left, true, 11.75f), -1.1f, 0.01f);
    EXPECT_NEAR(faceX(*right, false, 11.75f), 1.1f, 0.01f);
    EXPECT_LT(faceX(*right, false, 15.f) - faceX(*left, true, 15.f), 2.2f);
    EXPECT_NEAR(top(*left), 21.5f, 0.01f);
    const Block* exit = block(bp, "pit", "Exit");
    ASSERT_NE(exit, nullptr);
    EXPECT_NEAR(top(*exit), 13.5f, 0.01f);
    EXPECT_NEAR(exit->centre.z, 14.5f, 0.01f);
    // Stairs down two metres: steps no higher than the character steps.
    int steps = 0;
    for (const Block& s : bp.blocks)
        if (s.group.find("stairs") != std::string::npos) ++steps;
    EXPECT_EQ(steps, 12);
    // The platform starts 4 m to the right of where it moves to, over the middle of the drop.
    ASSERT_EQ(bp.movers.size(), 1u);
    const Block& platform = bp.blocks[std::size_t(bp.movers[0].block)];
    expectNear(bp.movers[0].end, {0, 11.3f, 23.34f}, "platform end");
    expectNear(platform.centre, {4, 11.3f, 23.34f}, "platform start");
    auto buttons = volumes(bp, VolumeKind::Button);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->platform, 0);
    EXPECT_TRUE(bp.movers[0].waitsForButton) << "a platform with a button waits for it";
    // After the turn the track runs toward +x.
    const Block* after = nullptr;
    for (const Block& r : bp.blocks)
        if (r.group.find("Piece_06_roof") != std::string::npos && r.name == "Roof") after = &r;
    ASSERT_NE(after, nullptr);
    expectNear(after->centre, {5.5f, 11.3f, 30.34f}, "roof after the turn");
    EXPECT_NEAR(after->yaw, 90.f, 0.01f);
    EXPECT_EQ(moves(bp),
              (std::vector<Move>{Move::WallJump, Move::Wait, Move::Jump, Move::Jump, Move::Run, Move::Run}));
    expectNear(bp.finish, {8, 11.5f, 30.34f}, "finish");
}

TEST(CourseBuilder, CheckpointsHintsCollectiblesAndTheCatchAllVolumes) {
    auto b = build(R"({"piece": "roof", "size": [8, 10]}, {"piece": "checkpoint"},
        {"piece": "hint", "text": "Jump!", "key": "hint_jump"}, {"piece": "collectible", "offset": [1, 1.5]},
        {"piece": "roof", "size": [8, 10]}, {"piece": "finish"})");
    ASSERT_TRUE(b.ok());
    const Blueprint& bp = *b.blueprint;
    auto checkpoints = volumes(bp, VolumeKind::Checkpoint);
    ASSERT_EQ(checkpoints.size(), 1u);
    // The checkpoint's object stands on the floor: that is where a fall puts the player back.
    expectNear(checkpoints[0]->position, {0, 10, 10}, "checkpoint");
    expectNear(checkpoints[0]->size, {7, 3, 1}, "checkpoint size");
    auto hints = volumes(bp, VolumeKind::Hint);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0]->text, "Jump!");
    EXPECT_EQ(hints[0]->key, "hint_jump");
    // Read at running speed: it shows 8 m before the roof's end, where the next piece begins.
    expectNear(hints[0]->position, {0, 10, 2}, "hint");
    auto pickups = volumes(bp, VolumeKind::Collectible);
    ASSERT_EQ(pickups.size(), 1u);
    expectNear(pickups[0]->position, {1, 11.5f, 10}, "collectible");
    // The course runs 10 m above the street: a kill zone over the street, a respawn far below.
    auto kills = volumes(bp, VolumeKind::KillZone);
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_NEAR(kills[0]->position.y, 0.7f, 0.01f);
    auto respawn = volumes(bp, VolumeKind::Respawn);
    ASSERT_EQ(respawn.size(), 1u);
    EXPECT_LT(respawn[0]->position.y, -20.f);
}

TEST(CourseBuilder, ABonusDoorwayTeleportsToAFloorOfItsOwnWhoseEndBringsOneBack) {
    auto b = build(R"({"piece": "roof", "size": [6, 12]},
        {"piece": "bonus", "side": "right", "rise": 40, "length": 20},
        {"piece": "roof", "size": [6, 10]}, {"piece": "finish"})");
    ASSERT_TRUE(b.ok());
    const Blueprint& bp = *b.blueprint;
    auto doors = volumes(bp, VolumeKind::Teleport);
    auto exits = volumes(bp, VolumeKind::BonusExit);
    ASSERT_EQ(doors.size(), 1u);
    ASSERT_EQ(exits.size(), 1u);
    // The doorway stands on the roof before it, at its right edge, clear of the running line
    // (a capsule of 0.4 m running down the middle never touches it).
    const Volume& door = *doors[0];
    EXPECT_NEAR(door.position.y, 10.f, 0.01f);
    EXPECT_GT(door.position.x - door.size.x * 0.5f, 1.0f);
    EXPECT_LT(door.position.x + door.size.x * 0.5f, 3.f);
    EXPECT_GT(door.position.z, 0.f);
    EXPECT_LT(door.position.z, 12.f);
    // It leads onto the bonus floor, 40 m up and far to the right; the pick-ups lie along it.
    const Block* floor = block(bp, "bonus", "BonusFloor");
    ASSERT_NE(floor, nullptr);
    EXPECT_NEAR(top(*floor), 50.f, 0.01f);
    EXPECT_GT(floor->centre.x, 30.f);
    auto onFloor = [&](Vec3 p) {
        return std::abs(p.x - floor->centre.x) < floor->size.x * 0.5f &&
               std::abs(p.z - floor->centre.z) < floor->size.z * 0.5f && p.y > top(*floor) - 0.01f &&
               p.y < top(*floor) + 2.f;
    };
    EXPECT_TRUE(onFloor(door.target));
    EXPECT_TRUE(onFloor(exits[0]->position));
    int pickups = 0;
    for (const Volume* v : volumes(bp, VolumeKind::Collectible))
        pickups += onFloor(v->position) ? 1 : 0;
    EXPECT_EQ(pickups, 4);
    // Its far end puts one back on the course, on the roof beside the doorway, on the running line.
    expectNear(exits[0]->target, {0, 10.1f, 11}, "bonus return");
    EXPECT_GT(exits[0]->position.z, door.target.z + 15.f);
    // A fall from the bonus floor meets a kill zone under it; the route never goes there.
    bool caught = false;
    for (const Volume* k : volumes(bp, VolumeKind::KillZone))
        caught = caught || (std::abs(k->position.x - floor->centre.x) < 1.f && k->position.y < top(*floor));
    EXPECT_TRUE(caught);
    for (const RoutePoint& p : bp.route)
        EXPECT_LT(std::abs(p.position.x), 3.f);
}

TEST(CourseBuilder, LanesRunSideBySideAndTheRouteTakesItsLane) {
    const std::string lanes = R"({"piece": "roof", "size": [14, 6]},
        {"piece": "lanes", "route": "fast", "lanes": [
          {"id": "fast", "offset": -3.5, "width": 4, "pieces": [{"piece": "gap", "length": 4}, {"piece": "roof", "size": [4, 10]}]},
          {"id": "slow", "offset": 3.5, "width": 4, "pieces": [{"piece": "roof", "size": [4, 4]},
             {"piece": "stairs", "rise": 1, "move": "run"}, {"piece": "stairs", "rise": -1}, {"piece": "roof", "size": [4, 2]}]}]},
        {"piece": "roof", "size": [14, 4]}, {"piece": "finish"})";
    auto b = build(lanes);
    ASSERT_TRUE(b.ok());
    const Blueprint& bp = *b.blueprint;
    // Only the fast lane's jump is on the route, on the fast lane's line.
    EXPECT_EQ(moves(bp), (std::vector<Move>{Move::Jump, Move::Run}));
    EXPECT_NEAR(bp.route[0].position.x, -3.5f, 0.01f);
    // The slow lane is shorter, so floor runs on to where the fast lane ends.
    const Block* filler = nullptr;
    for (const Block& f : bp.blocks)
        if (f.name == "Filler_slow") filler = &f;
    ASSERT_NE(filler, nullptr);
    EXPECT_NEAR(filler->size.z, 14.f - 9.84f, 0.01f);
    EXPECT_NEAR(filler->centre.x, 3.5f, 0.01f);
    expectNear(bp.finish, {0, 10, 24}, "finish after the lanes");
}

TEST(CourseBuilder, TheSceneLoadsWithItsGeometryVolumesRouteSpawnsAndSky) {
    auto b = build(R"({"piece": "roof", "id": "a", "size": [8, 12]}, {"piece": "gap", "length": 3},
        {"piece": "roof", "size": [8, 8]}, {"piece": "checkpoint"}, {"piece": "roof", "size": [8, 8]},
        {"piece": "finish"})");
    ASSERT_TRUE(b.ok());
    test::World world;
    auto data = eng::parseSceneText(eng::writeJson(b.scene), "small.json", &world.engine().scenes());
    ASSERT_TRUE(data);
    eng::buildScene(world.scene(), *data);
    world.frames(2);
    eng::GameObject* roof = world.scene().find("/Course/Piece_01_roof_a/Roof");
    ASSERT_NE(roof, nullptr);
    ASSERT_NE(roof->getComponent<eng::MeshRenderer>(), nullptr);
    EXPECT_EQ(roof->getComponent<eng::MeshRenderer>()->texture, "gravel");
    // The collider is drawn by nothing, yet tells the footsteps what the roof is made of.
    eng::GameObject* solid = world.scene().find("/Course/Piece_01_roof_a/Roof_Solid");
    ASSERT_NE(solid, nullptr);
    EXPECT_NE(solid->getComponent<eng::BoxCollider>(), nullptr);
    ASSERT_NE(solid->getComponent<eng::MeshRenderer>(), nullptr);
    EXPECT_FALSE(solid->getComponent<eng::MeshRenderer>()->enabled());
    EXPECT_EQ(solid->getComponent<eng::MeshRenderer>()->texture, "gravel");
    eng::GameObject* kill = world.scene().find("/Triggers/KillZone_01");
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->layer, 2);
    ASSERT_NE(kill->getComponent<eng::BoxCollider>(), nullptr);
    EXPECT_TRUE(kill->getComponent<eng::BoxCollider>()->isTrigger);
    EXPECT_NE(world.scene().find("/Triggers/Checkpoint_01"), nullptr);
    EXPECT_NE(world.scene().find("/Triggers/Finish"), nullptr);
    EXPECT_NE(world.scene().find("/Triggers/Respawn"), nullptr);
    auto* route = world.scene().find("/Route")->getComponent<CourseRoute>();
    ASSERT_NE(route, nullptr);
    ASSERT_EQ(route->points.size(), 2u);
    EXPECT_EQ(route->points[0].move, "jump");
    EXPECT_EQ(route->course, "courses/small.json");
    eng::GameObject* spawns = world.scene().find("/NetSpawns");
    ASSERT_NE(spawns, nullptr);
    EXPECT_EQ(spawns->transform().children().size(), 4u);
    // The player, facing down the course, sees the map's own sky.
    eng::GameObject* player = world.scene().find("/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->transform().position().z, 2.f, 0.01f);
    auto* sky = world.scene().find("/Sky")->getComponent<CourseSky>();
    auto* camera = player->getComponentInChildren<eng::Camera>();
    ASSERT_TRUE(sky && camera);
    EXPECT_EQ(camera->fogDensity, sky->fogDensity);
    EXPECT_EQ(camera->skyHorizonColor, sky->skyHorizonColor);
}
