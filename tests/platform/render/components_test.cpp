/*
 * Covers the render components and the steps that prepare them for drawing. Scene text is loaded
 * through the scene manager and its fields are read back, a copied mesh gets an id of its own, and
 * a particle burst is followed from its start to its end. The draw list tests gather a scene's
 * renderers into batches and count what arrives there. The frustum test checks culling with
 * spheres and the bounding radius of each mesh kind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/time.hpp"
#include "platform/render/components.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/scene/game_object.hpp"
#include "platform/scene/scene_manager.hpp"
#include "support/block_level.hpp"
#include "support/world.hpp"

namespace {

using namespace eng;

TEST(RenderComponents, SceneFilesCarryTheirFields) {
    test::TempDir assets;
    std::filesystem::create_directories(assets.path() + "/scenes");
    assets.write("scenes/build.json", R"(["Look"])");
    assets.write("scenes/Look.json", R"({"objects": [
        {"name": "Cam", "tag": "MainCamera",
         "components": [{"type": "Camera", "fieldOfView": 75, "farClipPlane": 300, "fogDensity": 0,
                         "skyTopColor": [0, 0, 1, 1]}]},
        {"name": "Wall", "components": [{"type": "MeshRenderer", "mesh": "box", "texture": "brick",
                                         "color": [1, 0.5, 0.5, 1], "tiling": [2, 3], "castShadows": false}]},
        {"name": "Ramp", "components": [{"type": "MeshRenderer", "mesh": "triangles",
                                         "vertices": [[0, 0, 0], [0, 1, 1], [1, 0, 0]], "triangles": [0, 1, 2]}]},
        {"name": "Sun", "rotation": [50, 0, 0], "components": [{"type": "Light", "intensity": 0.7, "shadows": false}]},
        {"name": "Coin", "components": [{"type": "ParticleBurst", "count": 5, "lifetime": 0.5}]}
    ]})");
    test::World world(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
    ASSERT_TRUE(world.engine().scenes().loadNow("Look"));
    Scene& s = world.scene();
    Camera* cam = Camera::main(s);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->fieldOfView, 75.f);
    EXPECT_EQ(cam->farClipPlane, 300.f);
    EXPECT_EQ(cam->fogDensity, 0.f);
    EXPECT_EQ(cam->skyTopColor, Color(0, 0, 1, 1));
    auto* wall = s.find("Wall")->getComponent<MeshRenderer>();
    EXPECT_EQ(wall->texture, "brick");
    EXPECT_EQ(wall->tiling, Vec2(2, 3));
    EXPECT_FALSE(wall->castShadows);
    auto* ramp = s.find("Ramp")->getComponent<MeshRenderer>();
    EXPECT_EQ(ramp->kind(), MeshKind::Triangles);
    EXPECT_EQ(ramp->vertices.size(), 3u);
    EXPECT_EQ(ramp->triangles, (std::vector<int>{0, 1, 2}));
    Light* sun = Light::main(s);
    ASSERT_NE(sun, nullptr);
    EXPECT_FLOAT_EQ(sun->intensity, 0.7f);
    EXPECT_FALSE(sun->shadows);
    // A pitch of 50 degrees gives y = -sin(50 degrees), about -0.77.
    EXPECT_LT(sun->direction().y, -0.7f) << "pitched 50 degrees down";
    EXPECT_EQ(s.find("Coin")->getComponent<ParticleBurst>()->count, 5);
}

TEST(RenderComponents, ACopyGetsItsOwnTriangleMesh) {
    test::World world;
    auto& o = world.object("Ramp");
    auto& r = o.addComponent<MeshRenderer>();
    r.setTriangles({{0, 0, 0}, {0, 1, 1}, {1, 0, 0}}, {0, 1, 2});
    std::uint64_t first = r.meshId();
    r.setTriangles({{0, 0, 0}, {0, 2, 1}, {1, 0, 0}}, {0, 1, 2});
    EXPECT_NE(r.meshId(), first) << "new corners, new GPU mesh";
    GameObject& copy = world.scene().instantiate(o);
    // Equal corners under different ids: the copy holds the same shape but does not share the
    // original's mesh.
    EXPECT_NE(copy.getComponent<MeshRenderer>()->meshId(), r.meshId());
    EXPECT_EQ(copy.getComponent<MeshRenderer>()->vertices, r.vertices);
}

TEST(ParticleBurst, RisesFallsFadesAndEndsAndHoldsStillWhilePaused) {
    test::World world;
    auto& o = world.object("Coin", {0, 1, 0});
    auto& p = o.addComponent<ParticleBurst>();
    p.count = 30;
    p.lifetime = 1.f;
    p.Play();
    // The whole burst exists right after Play, before a frame has run, so every particle is still
    // at the object's position with age 0.
    ASSERT_EQ(p.particles().size(), 30u);
    for (const auto& q : p.particles()) {
        EXPECT_EQ(q.position, Vec3(0, 1, 0));
        EXPECT_GT(q.velocity.y, 0.f) << "bursts go up";
    }
    EXPECT_EQ(p.colorAt(p.particles()[0]), p.color);
    // With a time scale of 0 the frames go on but game time stands still, so no particle may age.
    // The scale must return to 1 before the half second below.
    world.engine().time().setTimeScale(0);
    world.frames(30);
    EXPECT_EQ(p.particles()[0].age, 0.f);
    world.engine().time().setTimeScale(1);
    world.seconds(0.5);
    ASSERT_EQ(p.particles().size(), 30u);
    float age = p.particles()[0].age;
    EXPECT_NEAR(age, 0.5f, 0.05f);
    Color mid = p.colorAt(p.particles()[0]);
    // Halfway through its life a particle's alpha lies between the start colour's and the end
    // colour's.
    EXPECT_LT(mid.a, p.color.a);
    EXPECT_GT(mid.a, p.endColor.a);
    Vec3 v0 = p.particles()[0].velocity;
    // A direct call gives a step of known length, so the effect of gravity can be checked exactly
    // rather than to within a frame.
    p.simulate(0.1f);
    EXPECT_NEAR(p.particles()[0].velocity.y, v0.y + p.gravity * 0.1f, 1e-4f);
    // 0.5 + 0.1 + 0.6 s makes 1.2 s, past the lifetime of 1 s, so the burst is over.
    world.seconds(0.6);
    EXPECT_FALSE(p.playing());
}

TEST(ParticleBurst, PlayOnStartEmitsInTheFirstFrame) {
    test::World world;
    auto& p = world.object("Coin").addComponent<ParticleBurst>();
    p.playOnStart = true;
    world.frames(1);
    EXPECT_TRUE(p.playing());
}

// Stands in for the texture lookup that gather is given: a name stays as it is and a missing one
// becomes "white", so batches can form without loading textures.
std::string same(const std::string& n) {
    return n.empty() ? std::string("white") : n;
}

TEST(DrawList, ThousandsOfBoxesFormAFewInstancedGroups) {
    test::World world;
    test::buildBlockLevel(world.scene(), {.boxes = 2000});
    DrawList list;
    list.gather(world.scene(), same);
    // The level adds three meshes to the 2000 boxes asked for.
    EXPECT_EQ(list.meshCount, 2003u);
    std::size_t instances = 0;
    for (const DrawBatch& b : list.batches)
        instances += b.instances.size();
    // The batches together hold as many instances as there are meshes, so none was lost or put in
    // two groups.
    EXPECT_EQ(instances, 2003u);
    EXPECT_LE(list.batches.size(), 16u) << "one group per shape and texture";
    // Gathering again reuses the groups.
    list.gather(world.scene(), same);
    instances = 0;
    for (const DrawBatch& b : list.batches)
        instances += b.instances.size();
    // Still 2003 and not 4006: a second gather has to empty the groups before it fills them again.
    EXPECT_EQ(instances, 2003u);
}

TEST(DrawList, GroupsBySeeThroughAndSkipsWhatIsOffOrCastsNoShadow) {
    test::World world;
    // Returns the renderer so that a line below can switch off one property of the object it has
    // just added.
    auto add = [&](const char* name, const char* tex, float alpha) -> MeshRenderer& {
        auto& r = world.object(name).addComponent<MeshRenderer>();
        r.texture = tex;
        r.color.a = alpha;
        return r;
    };
    add("A", "brick", 1);
    add("B", "brick", 1).castShadows = false;
    add("Glass", "brick", 0.5f);
    add("Off", "brick", 1).setEnabled(false);
    add("Hidden", "metal", 1).gameObject().setActive(false);
    DrawList list;
    list.gather(world.scene(), same);
    // Of five objects, A and B share the solid batch and Glass gets its own. Off and Hidden are
    // skipped, so "metal" leaves no empty batch behind.
    ASSERT_EQ(list.batches.size(), 2u);
    const DrawBatch& solid = list.batches[0];
    EXPECT_FALSE(solid.transparent);
    EXPECT_EQ(solid.instances.size(), 2u);
    // The list holds positions within the batch's instances: 0 is A, while B is drawn but casts no
    // shadow.
    EXPECT_EQ(solid.shadowCasters, (std::vector<int>{0}));
    EXPECT_TRUE(list.batches[1].transparent);
    EXPECT_TRUE(list.batches[1].shadowCasters.empty()) << "see-through things cast no shadow";
}

TEST(Frustum, KeepsWhatIsInViewAndDropsWhatIsBehindOrBeyond) {
    test::World world;
    auto& cam = world.object("Cam").addComponent<Camera>();
    cam.farClipPlane = 100;
    Frustum f = Frustum::fromMatrix(cam.viewProjection());
    EXPECT_TRUE(f.intersectsSphere({0, 0, 10}, 0.5f));
    EXPECT_FALSE(f.intersectsSphere({0, 0, -10}, 0.5f));
    // The sphere's centre is 10 m behind the camera, but its radius of 10.5 reaches 0.5 m in front
    // of it.
    EXPECT_TRUE(f.intersectsSphere({0, 0, -10}, 10.5f)) << "big enough to reach into view";
    // Straight ahead but out of range: its nearest point is at 149 m and the view ends at 100.
    EXPECT_FALSE(f.intersectsSphere({0, 0, 150}, 1));
    EXPECT_FALSE(f.intersectsSphere({50, 0, 10}, 1));
    Mat4 wall = glm::scale(Mat4(1.f), Vec3(10, 4, 0.5f));
    // A box's radius is half the diagonal of the scaled unit cube: 0.5 x sqrt(116.25), about 5.39.
    // The unit sphere has a diameter of 1, so a scale of 2 gives radius 1.
    EXPECT_NEAR(boundingRadius(MeshKind::Box, wall), 0.5f * std::sqrt(100.f + 16.f + 0.25f), 1e-4f);
    EXPECT_NEAR(boundingRadius(MeshKind::Sphere, glm::scale(Mat4(1.f), Vec3(2))), 1.f, 1e-5f);
    // The function is given a kind and a matrix but no corners, so it cannot measure a triangle
    // mesh. An infinite radius keeps such a mesh from being culled by mistake.
    EXPECT_TRUE(std::isinf(boundingRadius(MeshKind::Triangles, Mat4(1.f))));
}

}  // namespace
