/*
 * Checks skins from file to finished body: loadSkin reads a named file, HumanoidBody builds bones,
 * renderer parts and separate pieces from it, and the tests look at the result in the scene. A
 * file with a fault is logged and replaced by the runner's skin, and when that cannot be read
 * either, by a plain built-in one. A body takes its skin when it wakes, so tests that choose one
 * set it inside a scene batch and run a frame before looking. The last tests cover copying a built
 * body and finding the ground for its far shadow.
 */
#include "player/skin.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/log.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/skinned_mesh_renderer.hpp"
#include "player/body_builder.hpp"
#include "player_fixture.hpp"

namespace {

// The world is made only to turn the relative path into a real one. A file that cannot be opened
// gives an empty string, and the caller's search for the text to replace then stops its test.
std::string readAsset(const std::string& relative) {
    test::World world;
    std::ifstream in(world.engine().assetPath(relative));
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Skins, TheFourSkinFilesReadCleanAndEachLooksItsOwn) {
    // Capturing starts before the world is made, so a warning logged while the world starts up
    // fails the test as well.
    eng::LogCapture log;
    test::World world;
    std::set<std::string> names;
    std::set<std::vector<float>> palettes;
    for (std::string_view file : kSkinFiles) {
        SCOPED_TRACE(std::string(file));
        const Skin s = loadSkin(world.engine(), file);
        EXPECT_TRUE(names.insert(s.name).second) << "a name of its own";
        // The colours are strung together in slot order, three numbers a material, so two skins
        // clash only if they have the same colours in the same slots.
        std::vector<float> palette;
        for (const eng::Material& m : s.materials)
            palette.insert(palette.end(), {m.color.r, m.color.g, m.color.b});
        EXPECT_TRUE(palettes.insert(palette).second) << "colours of its own";
        EXPECT_FALSE(s.pieces.empty());
        EXPECT_GT(s.hipHeight(), 0.8f);
        EXPECT_LT(s.hipHeight(), 1.1f);
    }
    EXPECT_EQ(log.count(eng::LogLevel::Warning), 0);

    const Skin girl = loadSkin(world.engine(), "girl");
    EXPECT_TRUE(girl.parkourGirl);
    // An assert, not an expectation, because slot 5 is read next and a shorter list would be read
    // past its end.
    ASSERT_GT(girl.materials.size(), 5u);
    EXPECT_EQ(girl.materials[5].name, "hair") << "the sixth slot is what head hiding takes away";
    const Skin soldier = loadSkin(world.engine(), "soldier");
    EXPECT_TRUE(soldier.soldier);
    EXPECT_FALSE(loadSkin(world.engine(), "runner").parkourGirl);
    auto has = [](const Skin& s, PieceKind k) {
        return std::any_of(s.pieces.begin(), s.pieces.end(), [&](const SkinPiece& p) { return p.kind == k; });
    };
    EXPECT_TRUE(has(loadSkin(world.engine(), "runner"), PieceKind::Hood));
    EXPECT_TRUE(has(soldier, PieceKind::Helmet) && has(soldier, PieceKind::Vest));
    const Skin courier = loadSkin(world.engine(), "courier");
    EXPECT_TRUE(has(courier, PieceKind::Cap) && has(courier, PieceKind::Backpack));
}

TEST(Skins, EveryPieceKindHasAShape) {
    const Skin s = Skin::fallback();
    // The kinds are listed by hand, so a new PieceKind is tested only once it is added here.
    for (PieceKind k : {PieceKind::Eyes, PieceKind::Hair, PieceKind::Ponytail, PieceKind::Hood,
                        PieceKind::Cap, PieceKind::Helmet, PieceKind::Vest, PieceKind::Backpack,
                        PieceKind::Belt, PieceKind::Kneepads, PieceKind::Watch}) {
        PieceKind back;
        // pieceFromName writes through its second argument and returns whether it knew the name.
        // The assert stops the test before `back`, which has no starting value, could be compared.
        ASSERT_TRUE(pieceFromName(pieceName(k), back));
        EXPECT_EQ(back, k);
        EXPECT_FALSE(pieceParts(s, {k, defaultBone(k), 0, 1.f, true}).empty()) << pieceName(k);
    }
}

TEST(Skins, ABrokenSkinFileIsLoggedByFileAndFieldAndTheDefaultSkinShows) {
    struct Case {
        const char* what;
        // Each change leaves one fault. The missing bone, for example, is cut out with its
        // trailing comma, so the file is still valid JSON and the error is about the bone, not the
        // syntax.
        std::string from, to;  // a change to the runner's file
        // The expected text after the file's path. Indexes count from 0, so bones[3] is the fourth
        // bone.
        const char* logged;
    };
    const std::string runner = readAsset("skins/runner.json");
    const Case cases[] = {
        {"a missing bone", R"(    {"name": "neck", "length": 0.08, "width": 0.1, "material": "skin"},)", "",
         "field 'bones': no bone 'neck'"},
        {"an unknown bone", R"({"name": "neck")", R"({"name": "tail")",
         "field 'bones[3].name': no bone 'tail'"},
        {"an unknown piece", R"({"kind": "hood")", R"({"kind": "cape")",
         "field 'pieces[1].kind': no piece 'cape'"},
        {"a piece on no bone", R"({"kind": "hood")", R"({"kind": "hood", "bone": "Tail")",
         "field 'pieces[1].bone': no bone 'Tail'"},
        {"a broken colour", R"("#2f6fb3")", R"("#2f6fb")",
         "field 'materials[1].color': '#2f6fb' is no colour"},
        {"a colour of the wrong type", R"("#2f6fb3")", R"([0.1, 0.4, 0.7])",
         "field 'materials[1].color' should be text"},
        {"an unknown material", R"("material": "jeans"})", R"("material": "denim"})",
         "field 'bones[0].material': no material 'denim'"},
        {"not JSON", R"("name": "Runner")", R"("name": )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = runner;
        // Only the first match is replaced. In the broken colour case "#2f6fb3" loses its last
        // digit, and the five that remain are reported as no colour.
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        test::TempDir assets;
        std::filesystem::create_directories(assets.path() + "/skins");
        // The untouched runner file has to lie beside the broken one, since it is what loadSkin
        // falls back to; without it the name would be "plain" and not "Runner".
        assets.write("skins/runner.json", runner);
        assets.write("skins/odd.json", text);
        test::World world(eng::EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
        eng::LogCapture log;
        const Skin s = loadSkin(world.engine(), "odd");
        EXPECT_TRUE(log.contains(assets.path() + "/skins/odd.json: " + c.logged)) << "file and field named";
        EXPECT_EQ(s.name, "Runner") << "the default skin instead";
    }
    // With the default's file broken too, a plain body still shows.
    test::TempDir empty;
    test::World world(eng::EngineOptions{.assetsDir = empty.path(), .memoryPrefs = true});
    eng::LogCapture log;
    // The folder holds neither the skin asked for nor the runner's, so both reads fail and the
    // built-in skin is what remains.
    EXPECT_EQ(loadSkin(world.engine(), "odd").name, "plain");
    EXPECT_TRUE(log.contains("cannot be read"));
}

TEST(Skins, TheBodyIsBuiltFromItsSkinBoneByBone) {
    test::World world;
    HumanoidBody* made = nullptr;
    {
        eng::Scene::Batch batch(world.scene());  // the skin is set before it wakes
        made = &world.object("Body").addComponent<HumanoidBody>();
        made->skin = "girl";
    }
    HumanoidBody& body = *made;
    world.frames(1);
    ASSERT_TRUE(body.built());
    for (std::size_t i = 0; i < kHumanBoneCount; ++i) {
        ASSERT_NE(body.bone(HumanBone(i)), nullptr);
        EXPECT_EQ(body.bone(HumanBone(i))->name, boneName(HumanBone(i)));
    }
    // Her hair is drawn by the body's renderer, in slot 5, on the head.
    const eng::SkinnedMeshRenderer& r = *body.renderer();
    int hair = 0;
    // Parts are counted, not pieces: one piece may be drawn as several parts, so the hair and the
    // ponytail together give at least three.
    for (const auto& p : r.parts)
        if (p.material == 5) {
            ++hair;
            EXPECT_EQ(p.bone.get(), body.bone(HumanBone::Head));
        }
    EXPECT_GE(hair, 3) << "the hair and the ponytail";
    // Her knee pads are separate pieces, one on each knee.
    int pads = 0;
    // Separate pieces are child objects of the bone they sit on, named after their kind, so they
    // are looked for under the lower legs and not among the renderer's parts.
    for (eng::Transform* c : body.bone(HumanBone::LowerLegL)->transform().children())
        pads += c->gameObject().name == "kneepads";
    for (eng::Transform* c : body.bone(HumanBone::LowerLegR)->transform().children())
        pads += c->gameObject().name == "kneepads";
    EXPECT_EQ(pads, 2);
    // Standing, the feet are on the ground and the head is near the top of the capsule.
    const float foot = body.bone(HumanBone::FootL)->transform().position().y;
    // The body stands at the origin, so the foot bone's height is its height above the ground,
    // which should be the skin's ankle measure.
    EXPECT_NEAR(foot, body.measures().ankle, 0.03f);
    const float head = body.bone(HumanBone::Head)->transform().position().y;
    EXPECT_GT(head, 1.45f);
    EXPECT_LT(head, 1.7f);
}

TEST(Skins, ACopyOfABuiltBodyGetsASkeletonOfItsOwn) {
    test::World world;
    auto& original = world.object("Body");
    original.addComponent<HumanoidBody>();
    world.frames(1);
    // The copy is taken after the skeleton was built, so the bone objects are copied too. A copy
    // that simply built again on waking would have two Hips children.
    eng::GameObject& copy = world.scene().instantiate(original);
    world.frames(1);
    auto* body = copy.getComponent<HumanoidBody>();
    ASSERT_TRUE(body && body->built());
    int hips = 0;
    for (eng::Transform* c : copy.transform().children())
        hips += c->gameObject().name == "Hips";
    EXPECT_EQ(hips, 1);
    // Each part points at the bone that moves it. A pointer still aimed at the original's skeleton
    // would make the copy's mesh follow the wrong body.
    for (const auto& part : body->renderer()->parts)
        EXPECT_TRUE(part.bone.get() && part.bone->transform().isChildOf(copy.transform()));
    EXPECT_TRUE(body->bone(HumanBone::Hips)->transform().isChildOf(copy.transform()));
}

TEST(Skins, TheBodyFindsTheGroundBelowItForItsFarShadowThroughItsOwnCapsule) {
    test::World world;
    // A step 0.3 m high; the player's capsule around the body, which the ray must see through.
    world.object("Step", {0, 0.15f, 0}).addComponent<eng::BoxCollider>().size = {4, 0.3f, 4};
    // The step's top is at 0.15 + 0.15 = 0.3, so the player starts 0.02 below it. A ray begun at
    // that height would start inside the step, so it has to come from higher up.
    auto& player = world.object("Player", {0, 0.28f, 0});
    auto& capsule = player.addComponent<eng::CharacterController>();
    capsule.height = 1.8f;
    capsule.radius = 0.35f;
    capsule.center = {0, 0.9f, 0};
    HumanoidBody* made = nullptr;
    {
        eng::Scene::Batch batch(world.scene());
        made = &world.object("Body", {}, &player.transform()).addComponent<HumanoidBody>();
        made->skin = "girl";
    }
    world.frames(1);
    // Held by reference, so the check after the leap reads the same renderer's new state.
    const eng::SkinnedMeshRenderer& r = *made->renderer();
    // The feet a little into the step: its top is the ground.
    ASSERT_TRUE(r.ground.found);
    EXPECT_NEAR(r.ground.point.y, 0.3f, 1e-3f);
    EXPECT_NEAR(r.ground.normal.y, 1.f, 1e-3f);
    // Far away the body's shadow is one patch the size of the body; its pieces cast none of their own.
    EXPECT_EQ(r.farShadow, eng::FarShadow::Blob);
    EXPECT_GT(r.figure.y, 1.5f);
    EXPECT_LT(r.figure.y, 1.95f);
    EXPECT_GT(r.figure.x, 0.2f);
    EXPECT_LT(r.figure.x, 0.6f);
    int pieces = 0;
    for (auto* piece : world.scene().findComponents<eng::SkinnedMeshRenderer>())
        if (piece != &r) {
            ++pieces;
            EXPECT_EQ(piece->farShadow, eng::FarShadow::None) << piece->gameObject().name;
        }
    EXPECT_GE(pieces, 2) << "her knee pads";
    // Leapt off the step's edge and far above the floor: no ground near enough to show on.
    player.transform().setPosition({10, 5, 0});
    // The step ends at x = 2, so nothing of it lies below x = 10. The frame lets the body search
    // again, and the earlier hit must be cleared, not kept.
    world.frames(1);
    EXPECT_FALSE(r.ground.found);
}

}  // namespace
