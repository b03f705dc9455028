/*
 * Writes prefab and scene variants as JSON into a temporary assets folder and checks what comes
 * out when each is merged with its base. The fixture creates a base prefab, a variant of it, a
 * variant of that variant, a base scene and a scene variant, and only then builds the world on
 * that folder. The first two tests instantiate or load these by name and inspect the resulting
 * objects. The last one adds files that do not fit their base while the world is running, and
 * checks that loading fails with a message naming the file and the path.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/registry.hpp"
#include "platform/scene/scene_file.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// Nested inside Sentry to show that an edit can reach one member of a struct: the base gives pitch
// 1 and yaw 2, the variant sets only yaw to 9, and the result is pitch 1, yaw 9.
struct Aim {
    float pitch = 0;
    float yaw = 0;
    void fields(Fields& f) {
        f("pitch", pitch);
        f("yaw", yaw);
    }
};

class Sentry : public Component {
  public:
    float range = 0;
    int shots = 0;
    Aim aim;
    void fields(Fields& f) override {
        f("range", range);
        f("shots", shots);
        f("aim", aim);
    }
};

class Beacon : public Component {
  public:
    float power = 0;
    void fields(Fields& f) override { f("power", power); }
};

// Runs during static initialization, before any test loads a file. The strings are the "type"
// names used in the JSON below. Because of the &&, Beacon is registered only if the first add
// returned true.
[[maybe_unused]] const bool kRegistered = eng::ComponentRegistry::instance().add<Sentry>("VariantSentry") &&
                                          eng::ComponentRegistry::instance().add<Beacon>("VariantBeacon");

class SceneVariantTest : public testing::Test {
  protected:
    // Declared before the world, so it is destroyed after it and the folder outlives the engine
    // that reads from it.
    test::TempDir assets;
    std::unique_ptr<test::World> world;

    void SetUp() override {
        std::filesystem::create_directories(assets.file("scenes"));
        std::filesystem::create_directories(assets.file("prefabs"));
        assets.write("scenes/build.json", R"(["Town"])");
        // Two components share a type here so that a variant has to tell them apart: a bare
        // "VariantSentry" selects the first, and "VariantSentry[1]" the second, counting from
        // zero.
        assets.write("prefabs/Tower.json", R"({
            "name": "Tower", "tag": "Building",
            "components": [
                {"type": "VariantSentry", "range": 5, "shots": 2, "aim": {"pitch": 1, "yaw": 2}},
                {"type": "VariantBeacon", "power": 3},
                {"type": "VariantSentry", "range": 7}],
            "children": [
                {"name": "Top", "children": [
                    {"name": "Lamp", "components": [{"type": "VariantBeacon", "power": 1}]}]},
                {"name": "Door"}]
        })");
        // Every kind of edit a prefab variant has.
        assets.write("prefabs/Outpost.json", R"({
            "base": "Tower", "name": "Outpost",
            "components": {
                "VariantSentry": {"aim": {"yaw": 9}},
                "VariantSentry[1]": {"type": "VariantBeacon"},
                "VariantBeacon": null},
            "addComponents": [{"type": "VariantSentry", "range": 1}],
            "objects": {"Top/Lamp": {"components": {"VariantBeacon": {"power": 4}}}, "Door": null},
            "addChildren": [{"name": "Flag"}]
        })");
        assets.write("prefabs/NightOutpost.json", R"({"base": "Outpost", "tag": "Night"})");
        // The Tower instance gives no name, so variants address it by the name of its prefab's
        // root, as "/Tower".
        assets.write("scenes/Town.json", R"({"objects": [
            {"name": "Square"},
            {"prefab": "Tower", "position": [1, 0, 0]},
            {"name": "Road", "children": [{"name": "Sign"}]}
        ]})");
        // Paths refer to names in the base scene. The instance is still "/Tower" here, although
        // swapping its prefab makes it "/Outpost" once loaded.
        assets.write("scenes/NightTown.json", R"({
            "base": "Town",
            "objects": {"/Tower": {"prefab": "NightOutpost"}, "Road/Sign": null, "/Square": {"position": [0, 2, 0]}},
            "addObjects": [{"name": "Moon"}]
        })");
        world = std::make_unique<test::World>(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
    }
    Scene& scene() { return world->scene(); }

    // Keeps component order, so comparing two results checks the place of each component as well
    // as its type.
    static std::vector<std::string_view> types(const GameObject& o) {
        std::vector<std::string_view> out;
        for (auto& c : o.components())
            out.push_back(c->typeName());
        return out;
    }
};

}  // namespace

TEST_F(SceneVariantTest, APrefabVariantEditsItsBaseInPlace) {
    GameObject* o = scene().instantiatePrefab("Outpost");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, "Outpost");
    EXPECT_EQ(o->tag, "Building");  // not mentioned: the base's
    // The renamed component keeps its place; the removed one is gone; the added one is last.
    EXPECT_EQ(types(*o), (std::vector<std::string_view>{"VariantSentry", "VariantBeacon", "VariantSentry"}));
    auto sentries = o->getComponents<Sentry>();
    ASSERT_EQ(sentries.size(), 2u);
    // The first sentry is the base's own, with its range and shots kept. The second has range 1,
    // so it is the one from addComponents and not the base's second sentry, whose range was 7.
    EXPECT_EQ(sentries[0]->range, 5.f);
    EXPECT_EQ(sentries[0]->shots, 2);
    EXPECT_EQ(sentries[0]->aim.pitch, 1.f);  // structs merge field by field
    EXPECT_EQ(sentries[0]->aim.yaw, 9.f);
    EXPECT_EQ(sentries[1]->range, 1.f);
    // The base's beacon had power 3 and was removed. This one is the former second sentry with its
    // type changed: nothing sets its power, so it has the default 0.
    EXPECT_EQ(o->getComponent<Beacon>()->power, 0.f);
    ASSERT_NE(o->transform().find("Top/Lamp"), nullptr);
    EXPECT_EQ(o->transform().find("Top/Lamp")->gameObject().getComponent<Beacon>()->power, 4.f);
    EXPECT_EQ(o->transform().find("Door"), nullptr);
    EXPECT_NE(o->transform().find("Flag"), nullptr);

    GameObject* night = scene().instantiatePrefab("NightOutpost");  // a variant of a variant
    ASSERT_NE(night, nullptr);
    EXPECT_EQ(night->name, "Outpost");
    EXPECT_EQ(night->tag, "Night");
    EXPECT_EQ(types(*night), types(*o));
}

TEST_F(SceneVariantTest, ASceneVariantEditsObjectsByPathAndAddsObjects) {
    ASSERT_TRUE(world->engine().scenes().loadNow("NightTown"));
    std::vector<std::string> roots;
    for (Transform* r : scene().rootTransforms())
        roots.push_back(r->gameObject().name);
    // The prefab instance has no name of its own: it went by its prefab's root name.
    EXPECT_EQ(roots, (std::vector<std::string>{"Square", "Outpost", "Road", "Moon"}));
    EXPECT_EQ(scene().find("/Square")->transform().position(), Vec3(0, 2, 0));
    EXPECT_EQ(scene().find("/Outpost")->tag, "Night");
    // The edit changed only the prefab, so the position still comes from the instance's entry in
    // Town.
    EXPECT_EQ(scene().find("/Outpost")->transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(scene().find("/Road/Sign"), nullptr);
    // The base is untouched by its variant.
    ASSERT_TRUE(world->engine().scenes().loadNow("Town"));
    EXPECT_NE(scene().find("/Road/Sign"), nullptr);
    EXPECT_NE(scene().find("/Tower"), nullptr);
}

TEST_F(SceneVariantTest, EditsThatDoNotFitTheBaseNameTheFileAndThePath) {
    // Gives the failed loads below a current scene to leave in place: the name must still be
    // "Town" after each of them.
    ASSERT_TRUE(world->engine().scenes().loadNow("Town"));
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    // Paths in the messages are JSON pointers, where a slash inside a key is written ~1, so
    // "/Nowhere" appears as "~1Nowhere". In the layer case the edit itself fits, and the value is
    // refused only in the merged scene. Its path therefore points there: Square is the first
    // object, hence /objects/0/layer.
    const Case cases[] = {
        {"no such object", R"({"base": "Town", "objects": {"/Nowhere": {}}})",
         "Bad.json (a variant of 'Town'): at /objects/~1Nowhere: the base has no object '/Nowhere'"},
        {"no such component",
         R"({"base": "Town", "objects": {"/Square": {"components": {"VariantSentry": {}}}}})",
         "at /objects/~1Square/components/VariantSentry: the base has no component 'VariantSentry'"},
        {"bad selector",
         R"({"base": "Town", "objects": {"/Tower": {"components": {"VariantSentry[x]": {}}}}})",
         "at /objects/~1Tower/components/VariantSentry[x]: should name a component"},
        {"path inside a prefab instance", R"({"base": "Town", "objects": {"/Tower/Door": null}})",
         "the base has no object '/Tower/Door'"},
        {"unknown key", R"({"base": "Town", "objects": {"/Square": {"colour": 1}}})",
         "at /objects/~1Square/colour: unknown key 'colour'"},
        {"scene variant key", R"({"base": "Town", "children": []})", "at /children: a scene variant has"},
        {"missing base", R"({"base": "Nowhere"})", "Bad.json: at /base: no usable scene 'Nowhere'"},
        {"its own base", R"({"base": "Bad"})", "contains itself"},
        {"checked after the edits", R"({"base": "Town", "objects": {"/Square": {"layer": 99}}})",
         "Bad.json (merged with its base 'Town'): at /objects/0/layer"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file, so a load has to see the new text. The name matters
        // too: the "its own base" case refers to "Bad".
        assets.write("scenes/Bad.json", c.text);
        // Created inside the loop so that a message from an earlier case cannot satisfy this one.
        LogCapture log;
        EXPECT_FALSE(world->engine().scenes().loadNow("Bad"));
        EXPECT_TRUE(log.contains(c.expected)) << (log.lines().empty() ? "" : log.lines().front().message);
        EXPECT_TRUE(log.contains("Bad.json"));
        EXPECT_EQ(world->engine().scenes().currentName(), "Town");
    }

    // Paths in a prefab variant start below its root, without a leading slash, so only the inner
    // slash is escaped in the message.
    assets.write("prefabs/BadTower.json", R"({"base": "Tower", "objects": {"Top/Nope": null}})");
    LogCapture log;
    EXPECT_EQ(scene().instantiatePrefab("BadTower"), nullptr);
    EXPECT_TRUE(
        log.contains("BadTower.json (a variant of 'Tower'): at /objects/Top~1Nope: the base has no object"));

    // A variant needs to be read from its folder: its base is a file of the same kind.
    EXPECT_EQ(parseSceneText(R"({"base": "Town"})", "loose.json", &world->engine().scenes()), nullptr);
    EXPECT_TRUE(log.contains("loose.json: at /base: a variant is read as a scene or a prefab"));
}
