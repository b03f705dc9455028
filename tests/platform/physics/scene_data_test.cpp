/*
 * Builds objects from scene text and checks that their colliders answer physics queries and carry
 * a character. The text is parsed, built into the test world's scene and then probed with rays,
 * sphere checks and a move, so a field read wrongly shows up as a wrong distance or name. A second
 * test copies an object in code and checks that rays find the copy's own collider.
 */
#include "physics_fixture.hpp"
#include "platform/scene/scene_file.hpp"

namespace physics_test {
namespace {

class SceneData : public PhysicsFixture {
  protected:
    void load(const std::string& text) {
        auto data = eng::parseSceneText(text, "test", nullptr);
        ASSERT_TRUE(data);
        eng::buildScene(world.scene(), *data);
    }
};

TEST_F(SceneData, CollidersAndControllerComeFromSceneFiles) {
    load(R"({ "objects": [
        { "name": "Floor", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
        { "name": "Checkpoint", "layer": 2, "position": [5, 1, 0],
          "components": [ { "type": "SphereCollider", "radius": 1.5, "isTrigger": true } ] },
        { "name": "Pole", "position": [-5, 0, 0],
          "components": [ { "type": "CapsuleCollider", "radius": 0.25, "height": 6, "direction": 1,
                            "center": [0, 3, 0] } ] },
        { "name": "Ramp",
          "components": [ { "type": "MeshCollider", "vertices": [[0, 0, 0], [0, 1, 2], [2, 1, 2]],
                            "triangles": [0, 1, 2] } ] },
        { "name": "Player", "position": [0, 0.05, 0],
          "components": [ { "type": "CharacterController", "height": 1.6, "radius": 0.3,
                            "center": [0, 0.8, 0], "stepOffset": 0.25, "slopeLimit": 50 } ] }
    ] })");
    auto* player = world.scene().find("Player")->getComponent<eng::CharacterController>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->height, 1.6f);
    EXPECT_EQ(player->slopeLimit, 50.f);

    auto down = physics().raycast(Vec3(3, 5, 3), Vec3(0, -1, 0));
    EXPECT_EQ(down.gameObject()->name, "Floor");
    // The floor is 1 m thick around y = -0.5, so its top lies at 0, 5 m below the ray's start.
    EXPECT_NEAR(down.distance, 5.f, 1e-4f);
    auto pole = physics().raycast(Vec3(-10, 5.5f, 0), Vec3(1, 0, 0));
    ASSERT_TRUE(pole);
    // The capsule spans y 0 to 6 and its straight side ends at 5.75, so a ray at 5.5 still meets
    // the full radius: -5 - 0.25 = -5.25.
    EXPECT_NEAR(pole.point.x, -5.25f, 1e-4f);
    // The ramp's height is half its z: at z = 1.8 it is 0.9 up, 4.1 m below the start. The 4.5 m
    // reach ends before the floor at 5 m.
    EXPECT_TRUE(physics().raycast(Vec3(1.2f, 5, 1.8f), Vec3(0, -1, 0), 4.5f).gameObject()->name == "Ramp");
    // The trigger sits on layer 2: only a query that asks for both finds it.
    EXPECT_FALSE(physics().checkSphere(Vec3(5, 1, 0), 0.1f));
    EXPECT_TRUE(physics().checkSphere(Vec3(5, 1, 0), 0.1f, eng::kAllLayers, eng::QueryTriggers::Collide));

    // The player starts 0.05 m above the floor, so a move of 0.1 m down has to meet it.
    player->move(Vec3(0, -0.1f, 0));
    EXPECT_TRUE(player->isGrounded());
}

TEST_F(SceneData, CopiesOfAnObjectBringTheirOwnColliders) {
    auto& wall = box("Wall", Vec3(0, 0, 5), Vec3(2, 2, 1));
    auto& copy = world.scene().instantiate(wall.gameObject(), Vec3(10, 0, 5));
    auto* copied = copy.getComponent<eng::BoxCollider>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->size, wall.size);
    world.steps(1);
    EXPECT_EQ(physics().raycast(Vec3(10, 0, 0), Vec3(0, 0, 1)).collider.get(), copied);
    EXPECT_EQ(physics().raycast(Vec3(0, 0, 0), Vec3(0, 0, 1)).collider.get(), &wall);
}

}  // namespace
}  // namespace physics_test
