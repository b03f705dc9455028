/*
 * Builds small scenes with skinned bodies, gathers them into a DrawList and reads the batches,
 * without opening a window. A gathered list shows the scene as it was at that moment, so each
 * change to a bone, slot or setting is followed by a new gather. The first tests pose an arm and
 * switch its slots and bones off, and one loads a body from JSON. The last two pass a ViewDistance
 * and walk the eye across the distance limits to see which shapes and shadows remain.
 */
#include "platform/render/skinned_mesh_renderer.hpp"
#include <algorithm>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/render/draw_list.hpp"
#include "platform/scene/scene_manager.hpp"
#include "support/world.hpp"

namespace {

using namespace eng;

// The string mapping that gather() takes, here one that changes nothing. It returns its own
// argument by reference, so the result lives only as long as the string passed in.
const std::string& same(const std::string& s) {
    return s;
}

// An arm of two bones, its upper part blue, its hand in skin colour.
struct Arm {
    // Must stay the first member: the references below are initialised in order of declaration,
    // from objects this world creates.
    test::World world;
    GameObject& root = world.object("Body");
    GameObject& shoulder = world.object("Shoulder", {0, 1.4f, 0}, &root.transform());
    GameObject& hand = world.object("Hand", {0, 1.0f, 0}, &root.transform());
    SkinnedMeshRenderer& r = root.addComponent<SkinnedMeshRenderer>();

    Arm() {
        // The hand was placed under the root, and setParent keeps its place in the world: at y 1.0
        // below a shoulder at y 1.4, its local offset becomes -0.4.
        hand.transform().setParent(&shoulder.transform());
        r.setMaterials(
            {{.name = "sleeve", .color = {0, 0, 1, 1}}, {.name = "skin", .color = {1, 0.8f, 0.7f, 1}}});
        r.parts.push_back(
            {.mesh = "capsule", .position = {0, -0.2f, 0}, .size = {0.1f, 0.2f, 0.1f}, .material = 0});
        r.parts.back().bone.reset(&shoulder);
        r.parts.push_back({.mesh = "sphere", .size = Vec3(0.1f), .material = 1});
        r.parts.back().bone.reset(&hand);
    }
    // Gathers afresh on every call and joins the instances of all batches. Batch borders and kinds
    // are lost, so callers tell the parts apart by colour.
    std::vector<InstanceData> drawn() {
        DrawList list;
        list.gather(world.scene(), same);
        std::vector<InstanceData> out;
        for (const DrawBatch& b : list.batches)
            out.insert(out.end(), b.instances.begin(), b.instances.end());
        return out;
    }
};

TEST(SkinnedMeshRenderer, PartsFollowTheirBonesInTheirSlotsMaterial) {
    Arm arm;
    auto parts = arm.drawn();
    ASSERT_EQ(parts.size(), 2u);
    // Raise the arm forward: the shoulder turns -90 degrees about x, the hand swings ahead.
    arm.shoulder.transform().setLocalRotation(euler(-90.f, 0.f, 0.f));
    parts = arm.drawn();
    ASSERT_EQ(parts.size(), 2u);
    // Picks the hand by its skin colour, so the test does not depend on the order of the batches.
    // The check on the sleeve's colour then proves that the other one is not a second hand.
    const InstanceData* hand = parts[0].color == Color(1, 0.8f, 0.7f, 1) ? &parts[0] : &parts[1];
    const InstanceData* sleeve = hand == &parts[0] ? &parts[1] : &parts[0];
    EXPECT_EQ(sleeve->color, Color(0, 0, 1, 1));
    // Column 3 of the model matrix is the translation. Turning -90 degrees about x takes the
    // hand's offset (0, -0.4, 0) to (0, 0, 0.4), which puts it at y 1.4 and z 0.4. The sleeve's
    // centre hangs 0.2 below the shoulder and so lands at z 0.2.
    const Vec3 handAt(hand->model[3]);
    EXPECT_NEAR(handAt.z, 0.4f, 1e-4f) << "0.4 m ahead of the shoulder";
    EXPECT_NEAR(handAt.y, 1.4f, 1e-4f);
    EXPECT_NEAR(Vec3(sleeve->model[3]).z, 0.2f, 1e-4f);
}

TEST(SkinnedMeshRenderer, ASlotThatDrawsNothingOrIsMissingAndAnInactiveBoneHideTheirParts) {
    Arm arm;
    // The list read is a copy: changing it does nothing until it is given back.
    std::vector<Material> list = arm.r.materials();
    list[1].drawsNothing = true;
    EXPECT_EQ(arm.drawn().size(), 2u);
    arm.r.setMaterials(list);
    ASSERT_EQ(arm.drawn().size(), 1u);
    EXPECT_EQ(arm.drawn()[0].color, Color(0, 0, 1, 1)) << "the other slot keeps drawing";

    arm.r.parts[0].material = 7;
    EXPECT_TRUE(arm.drawn().empty()) << "a slot past the list draws nothing";
    // The slot is made valid again first, so that only the inactive bone can explain an empty
    // result. The hand's slot still draws nothing from above, which leaves the sleeve as the one
    // part to hide.
    arm.r.parts[0].material = 0;
    arm.shoulder.setActive(false);
    EXPECT_TRUE(arm.drawn().empty());
}

TEST(SkinnedMeshRenderer, SceneDataGivesMaterialsAndPartsOnBones) {
    // Declared before the world so that it is destroyed after it, and the world's assets directory
    // outlives its user.
    test::TempDir assets;
    std::filesystem::create_directories(assets.path() + "/scenes");
    assets.write("scenes/build.json", R"(["Doll"])");
    assets.write("scenes/Doll.json", R"({"objects": [
        {"name": "Doll", "children": [{"name": "Head", "position": [0, 1.6, 0]}],
         "components": [{"type": "SkinnedMeshRenderer", "castShadows": false,
            "materials": [{"name": "skin", "color": [1, 0.8, 0.7, 1]}, {"name": "hair", "color": [0.2, 0.1, 0, 1], "texture": "stripes"}],
            "parts": [{"bone": "Doll/Head", "mesh": "sphere", "size": [0.2, 0.24, 0.22], "material": 0},
                      {"bone": "Doll/Head", "mesh": "sphere", "position": [0, 0.03, -0.01], "size": [0.22, 0.22, 0.24], "material": 1}]}]}
    ]})");
    test::World world(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
    ASSERT_TRUE(world.engine().scenes().loadNow("Doll"));
    auto* r = world.scene().find("Doll")->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->materials().size(), 2u);
    EXPECT_EQ(r->materials()[1].texture, "stripes");
    ASSERT_EQ(r->parts.size(), 2u);
    // The data names the bone by its path, "Doll/Head", which must lead to the very object that
    // find() gives for the bare name.
    EXPECT_EQ(r->parts[1].bone.get(), world.scene().find("Head"));
    EXPECT_FALSE(r->castShadows);
    DrawList list;
    list.gather(world.scene(), same);
    // Turning castShadows off must not stop the drawing: both parts are still counted, while every
    // batch has an empty caster list.
    EXPECT_EQ(list.meshCount, 2u);
    for (const DrawBatch& b : list.batches)
        EXPECT_TRUE(b.shadowCasters.empty());
}

TEST(SkinnedMeshRenderer, FarBodiesDrawFewerSidesThenLoseTheirDetailsAndBatchApartFromTheWorld) {
    test::World world;
    GameObject& body = world.object("Body", {0, 0, 0});
    auto& r = body.addComponent<SkinnedMeshRenderer>();
    r.setMaterials({{.name = "skin"}});
    r.parts.push_back({.mesh = "low_capsule", .size = {0.1f, 0.3f, 0.1f}});
    r.parts.push_back({.mesh = "low_sphere", .size = Vec3(0.03f)});  // an eye
    // A level piece of the same shape and look: it must not share the body's batch.
    world.object("Post", {5, 0, 0}).addComponent<MeshRenderer>().mesh = "low_capsule";
    struct Case {
        float distance;
        MeshKind limb;        // the shape the limb is drawn with
        MeshKind limbShadow;  // the shape its shadow is drawn with
        bool detailDrawn;
        MeshKind detail;  // the shape the eye is drawn with, when it is
    };
    // Far from 10 m, distant from 20 m: either side of each boundary.
    // A far body's small parts take the four-sided shapes already.
    for (const Case c :
         {Case{5.f, MeshKind::LowCapsule, MeshKind::LowCapsule, true, MeshKind::LowSphere},
          Case{9.9f, MeshKind::LowCapsule, MeshKind::LowCapsule, true, MeshKind::LowSphere},
          Case{10.1f, MeshKind::FarCapsule, MeshKind::DistantCapsule, true, MeshKind::DistantSphere},
          Case{19.9f, MeshKind::FarCapsule, MeshKind::DistantCapsule, true, MeshKind::DistantSphere},
          Case{20.1f, MeshKind::DistantCapsule, MeshKind::DistantCapsule, false, MeshKind::Box},
          Case{40.f, MeshKind::DistantCapsule, MeshKind::DistantCapsule, false, MeshKind::Box}}) {
        DrawList list;
        // The eye is level with the body and straight behind it on z, so its distance is exactly
        // c.distance. Only farFrom is given; the distant range starts at twice that, here 20 m.
        list.gather(world.scene(), same, ViewDistance{.eye = {0, 0, -c.distance}, .farFrom = 10.f});
        std::size_t bodyParts = 0, bodyShadows = 0;
        std::vector<MeshKind> drawn, shadowed;
        for (const DrawBatch& b : list.batches) {
            // The flag tells the body's batches from the post's. At 40 m the post is well past
            // both limits and must still be a LowCapsule, since only bodies change shape with
            // distance.
            if (!b.moving) {
                EXPECT_EQ(b.kind, MeshKind::LowCapsule) << "the level's own shapes stay as they are";
                continue;
            }
            bodyParts += b.instances.size();
            // Both lists count, because a shadow may be cast by another shape than the drawn one.
            // At 10.1 m the limb is drawn from a FarCapsule batch while its shadow has to sit in a
            // DistantCapsule batch.
            bodyShadows += b.shadowCasters.size() + b.shadowOnly.size();
            if (!b.instances.empty()) drawn.push_back(b.kind);
            if (!b.shadowCasters.empty() || !b.shadowOnly.empty()) shadowed.push_back(b.kind);
        }
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.limb), drawn.end()) << "at " << c.distance << " m";
        if (c.detailDrawn) {
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.detail), drawn.end())
                << "at " << c.distance << " m";
        }
        EXPECT_EQ(bodyParts, c.detailDrawn ? 2u : 1u) << "at " << c.distance << " m";
        // Only the limb casts (an eye throws no shadow worth drawing), with its own shape.
        EXPECT_EQ(bodyShadows, 1u) << "at " << c.distance << " m";
        // Compares the whole list, so a second batch with shadows fails the test even if it has
        // the right shape.
        EXPECT_EQ(shadowed, std::vector<MeshKind>{c.limbShadow}) << "at " << c.distance << " m";
    }
}

TEST(SkinnedMeshRenderer, AFarFigureCastsAPatchOnTheGroundInsteadOfItsPartsAndItsPiecesNothing) {
    test::World world;
    GameObject& body = world.object("Body", {0, 0, 0});
    auto& r = body.addComponent<SkinnedMeshRenderer>();
    r.setMaterials({{.name = "skin"}});
    r.parts.push_back({.mesh = "low_capsule", .size = {0.1f, 0.3f, 0.1f}});
    // The ground under the body is set by hand, so the scene needs no floor. A patch depends on
    // found: the loop below switches it off to stand for a body over a drop.
    r.ground = {.found = true, .point = {0, 0, 0}, .normal = {0, 1, 0}};
    // One row for each way the settings meet. Past 10 m Blob trades the part's shadow for a patch,
    // None drops it, and ShadowMap keeps it. castShadows off wins over Blob.
    struct Case {
        float distance;
        FarShadow farShadow;
        bool castShadows;
        bool groundFound;
        std::size_t partShadows, patches;
    };
    // Far from 10 m, distant from 20 m; near, every kind casts its parts as before.
    for (const Case c :
         {Case{9.9f, FarShadow::Blob, true, true, 1, 0}, Case{9.9f, FarShadow::None, true, true, 1, 0},
          Case{10.1f, FarShadow::Blob, true, true, 0, 1}, Case{25.f, FarShadow::Blob, true, true, 0, 1},
          Case{25.f, FarShadow::Blob, true, false, 0, 0},  // over a drop: no patch
          Case{25.f, FarShadow::Blob, false, true, 0, 0},  // casts nothing at all
          Case{25.f, FarShadow::None, true, true, 0, 0},
          Case{25.f, FarShadow::ShadowMap, true, true, 1, 0}}) {
        // All rows share one renderer, so each pass must set all three fields or it would inherit
        // them from the row before.
        r.farShadow = c.farShadow;
        r.castShadows = c.castShadows;
        r.ground.found = c.groundFound;
        DrawList list;
        // The eye is 1 m up, so the true distance is a little more than the row says: 9.9 gives
        // about 9.95, still under the 10 m limit. sunDirection is the way the light travels, down
        // and toward +z.
        list.gather(world.scene(), same,
                    ViewDistance{.eye = {0, 1, -c.distance}, .farFrom = 10.f, .sunDirection = {0, -1, 1}});
        std::size_t partShadows = 0;
        for (const DrawBatch& b : list.batches)
            partShadows += b.shadowCasters.size() + b.shadowOnly.size();
        const std::string at =
            "at " + std::to_string(c.distance) + " m, far shadow " + std::to_string(int(c.farShadow));
        EXPECT_EQ(partShadows, c.partShadows) << at;
        // Has to be an ASSERT, as the lines below read element 0.
        ASSERT_EQ(list.blobShadows.size(), c.patches) << at;
        if (c.patches) {
            // On the ground, thrown away from the sun (toward +z here).
            const Vec3 centre(list.blobShadows[0].model[3]);
            // The ground point is at y 0, so the patch's height is the lift alone.
            EXPECT_NEAR(centre.y, kBlobLift, 1e-4f) << at;
            EXPECT_GT(centre.z, 0.f) << at;
            EXPECT_FLOAT_EQ(list.blobShadows[0].color.a, 1.f) << at;
        }
    }
}

}  // namespace
