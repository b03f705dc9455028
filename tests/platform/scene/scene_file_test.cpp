/*
 * Tests loading scenes and prefabs from JSON files into live objects, and the operations built on
 * that: copying, presets, dumps and scene changes. SetUp writes a small assets folder with two
 * scenes, a build list and one prefab, then creates a world on it. Tests load from it or add files
 * of their own, and read the results through the Patrol component, whose fields cover the kinds of
 * value a scene can hold. The failing cases check two things together: what is logged and what the
 * running scene still contains.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/event.hpp"
#include "platform/scene/registry.hpp"
#include "platform/scene/scene_file.hpp"
#include "support/world.hpp"

using namespace eng;

namespace {

// A list element with fields of its own; "wait" stays 0 when an entry leaves it out, as the second
// waypoint of Level does.
struct Waypoint {
    Vec3 at{0};
    float wait = 0;
    void fields(Fields& f) {
        f("at", at);
        f("wait", wait);
    }
};

// Scene files give the mode as a number, so 1 reads as Run.
enum class Mode { Walk, Run };

// Carries numbers, text, an enum, vectors, references, lists and an event. The initial values
// matter: tests expect them wherever a file omits a field or gives one that does not fit.
class Patrol : public Component {
  public:
    float speed = 1;
    int laps = 0;
    bool loop = false;
    std::string label;
    Mode mode = Mode::Walk;
    Vec3 offset{0};
    Quat turn{1, 0, 0, 0};
    Color tint{1, 1, 1, 1};
    Ref<GameObject> target;
    Ref<Patrol> partner;
    std::vector<Waypoint> route;
    std::vector<Ref<GameObject>> stops;
    Event onArrive;
    // This counter and lastArg are left out of fields(), so no scene file sets them; they show
    // what the event calls did.
    int calls = 0;
    float lastArg = 0;

    // The strings are the keys used in scene files and presets, so renaming one breaks the JSON in
    // the tests below.
    void fields(Fields& f) override {
        f("speed", speed);
        f("laps", laps);
        f("loop", loop);
        f("label", label);
        f("mode", mode);
        f("offset", offset);
        f("turn", turn);
        f("tint", tint);
        f("target", target);
        f("partner", partner);
        f("route", route);
        f("stops", stops);
        f("onArrive", onArrive);
    }
    // Event entries in a scene refer to these names, either bare as "SetSpeed" or with the type in
    // front as "Patrol.Ping".
    void methods(Methods& m) override {
        m("Ping", &Patrol::Ping);
        m("SetSpeed", &Patrol::SetSpeed);
    }
    void Ping() { ++calls; }
    // Records the argument and leaves speed alone, so the event test cannot disturb the loaded
    // field.
    void SetSpeed(float v) {
        ++calls;
        lastArg = v;
    }
};
// Scene data in this file names it.
[[maybe_unused]] const bool kPatrolRegistered = eng::ComponentRegistry::instance().add<Patrol>("Patrol");

class SceneFileTest : public testing::Test {
  protected:
    // Declared before the world, so it is destroyed after it.
    test::TempDir assets;
    std::unique_ptr<test::World> world;

    // The files are written before the world exists, because the build list is read while the
    // world is being made.
    void SetUp() override {
        std::filesystem::create_directories(assets.file("scenes"));
        std::filesystem::create_directories(assets.file("prefabs"));
        // The position in this list is the build index: Menu is 0 and Level is 1.
        assets.write("scenes/build.json", R"(["Menu", "Level"])");
        // References inside the prefab are relative to its root: "Eyes" is the child and "." the
        // guard itself.
        assets.write("prefabs/Guard.json", R"({
            "name": "Guard", "tag": "Enemy",
            "components": [{"type": "Patrol", "speed": 2, "target": "Eyes", "partner": "."}],
            "children": [{"name": "Eyes", "position": [0, 1.7, 0]}]
        })");
        // Walker refers to the guard, which stands later in the list, so references can be
        // resolved only once the objects exist. The guard's own entry names just laps; the rest of
        // its Patrol comes from the prefab.
        assets.write("scenes/Level.json", R"({"objects": [
            {"name": "Goal", "position": [5, 0, 0]},
            {"name": "Walker", "layer": 8, "rotation": [0, 90, 0],
             "components": [{"type": "Patrol", "speed": 3.5, "laps": 2, "loop": true, "label": "w", "mode": 1,
                             "offset": [1, 2, 3], "tint": [1, 0, 0, 1], "target": "/Goal",
                             "partner": {"object": "/Guard", "component": "Patrol"},
                             "route": [{"at": [1, 0, 0], "wait": 0.5}, {"at": [2, 0, 0]}],
                             "stops": ["/Goal", "/Walker"],
                             "onArrive": [{"target": "/Walker", "method": "Patrol.Ping"},
                                          {"target": "/Walker", "method": "SetSpeed"},
                                          {"target": "/Walker", "method": "SetSpeed", "arg": "9"}]}]},
            {"prefab": "Guard", "position": [0, 0, 4],
             "components": [{"type": "Patrol", "laps": 7}],
             "overrides": {"Eyes": {"active": false}}}
        ]})");
        assets.write("scenes/Menu.json", R"({"objects": [{"name": "Title"}]})");
        world = std::make_unique<test::World>(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
    }
    Scene& scene() { return world->scene(); }
};

}  // namespace

TEST_F(SceneFileTest, LoadsObjectsFieldsReferencesAndPrefabs) {
    ASSERT_TRUE(world->engine().scenes().loadNow("Level"));
    GameObject* walker = scene().find("/Walker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->layer, 8);
    EXPECT_NEAR(walker->transform().eulerAngles().y, 90, 1e-3);
    auto* p = walker->getComponent<Patrol>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->speed, 3.5f);
    EXPECT_EQ(p->laps, 2);
    EXPECT_TRUE(p->loop);
    EXPECT_EQ(p->label, "w");
    EXPECT_EQ(p->mode, Mode::Run);
    EXPECT_EQ(p->offset, Vec3(1, 2, 3));
    EXPECT_EQ(p->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(p->target.get(), scene().find("/Goal"));
    ASSERT_EQ(p->route.size(), 2u);
    EXPECT_EQ(p->route[0].wait, 0.5f);
    EXPECT_EQ(p->route[1].at, Vec3(2, 0, 0));
    ASSERT_EQ(p->stops.size(), 2u);
    // An object may list itself: the second stop is Walker.
    EXPECT_EQ(p->stops[1].get(), walker);

    GameObject* guard = scene().find("/Guard");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->tag, "Enemy");
    EXPECT_EQ(guard->transform().position(), Vec3(0, 0, 4));
    auto* g = guard->getComponent<Patrol>();
    EXPECT_EQ(guard->getComponents<Patrol>().size(), 1u);  // the scene's entry overrode, not added
    // The speed comes from the prefab file and the laps from the scene's entry, merged into one
    // component.
    EXPECT_EQ(g->speed, 2.f);
    EXPECT_EQ(g->laps, 7);
    EXPECT_EQ(g->target.get(), scene().find("/Guard/Eyes"));  // relative to the prefab's root
    EXPECT_EQ(g->partner.get(), g);
    EXPECT_EQ(p->partner.get(), g);
    // The override switched Eyes off, yet a path lookup still finds it.
    EXPECT_FALSE(scene().find("/Guard/Eyes") == nullptr);
    EXPECT_FALSE(guard->transform().find("Eyes")->gameObject().activeSelf());

    // Scene-wired operations: fixed argument, raised value, no argument.
    p->onArrive.invoke(MethodArg(4.f));
    // One call per entry. Ping ignores the raised 4, the first SetSpeed receives it, and the
    // second uses its own fixed "9". The entries run in order, so 9 is what lastArg keeps.
    EXPECT_EQ(p->calls, 3);
    EXPECT_EQ(p->lastArg, 9.f);
    EXPECT_EQ(world->engine().scenes().currentIndex(), 1);
}

TEST_F(SceneFileTest, BrokenFilesAreReportedAndTheSceneIsKept) {
    // Gives the failing loads a running scene to leave in place.
    ASSERT_TRUE(world->engine().scenes().loadNow("Menu"));
    struct Case {
        const char* what;
        const char* text;
        const char* expected;  // in the log line
    };
    const Case cases[] = {
        {"bad JSON", "{\"objects\": [\n  {\"name\": \"A\",,}\n]}", "line 2"},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "/objects/0/components/0/type: unknown component type 'Nope'"},
        {"missing prefab", R"({"objects": [{"prefab": "Ghost"}]})", "no usable prefab 'Ghost'"},
        {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "/objects/0/layer"},
        {"objects not a list", R"({"objects": 3})", "should be a list"},
        // Layers out of range are refused, not wrapped into a valid one.
        {"layer past 32 bits", R"({"objects": [{"name": "A", "layer": 4294967298}]})",
         "at /objects/0/layer: should be a whole number 0..31"},
        {"negative layer", R"({"objects": [{"name": "A", "layer": -1}]})", "at /objects/0/layer"},
        {"layer in an override",
         R"({"objects": [{"prefab": "Guard", "overrides": {"Eyes": {"layer": 40}}}]})",
         "at /objects/0/overrides/Eyes/layer: should be a whole number 0..31"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is rewritten for each case, so this also relies on a load reading it
        // afresh.
        assets.write("scenes/Broken.json", c.text);
        LogCapture log;
        EXPECT_FALSE(world->engine().scenes().loadNow("Broken"));
        EXPECT_TRUE(log.contains(c.expected)) << (log.lines().empty() ? "" : log.lines().front().message);
        EXPECT_TRUE(log.contains("Broken.json"));
        // A failed load must not have torn down the old scene: Menu's object is still there, and
        // Menu is still the current name.
        EXPECT_NE(scene().find("/Title"), nullptr);
        EXPECT_EQ(world->engine().scenes().currentName(), "Menu");
    }
}

TEST_F(SceneFileTest, NumbersThatDoNotFitAnIntFieldKeepItsDefault) {
    // The value is pasted into the JSON as raw text, so numbers too large for a C++ int can be
    // written as they are. Fractions drop toward zero: 2.7 gives 2 and -3.5 gives -3. The last
    // case is the largest 32-bit int and must still fit.
    struct Case {
        const char* value;
        bool fits;
        int laps;  // 0, the field's default, when it does not fit
    };
    // Out of range is undefined behaviour as a conversion, not a wrap; fractions drop as always.
    const Case cases[] = {{"1e10", false, 0},
                          {"-1e300", false, 0},
                          {"4294967298", false, 0},
                          {"18446744073709551615", false, 0},
                          {"2.7", true, 2},
                          {"-3.5", true, -3},
                          {"2147483647", true, 2147483647}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.value);
        assets.write("scenes/Laps.json",
                     std::string(R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "laps": )") +
                         c.value + "}]}]}");
        LogCapture log;
        // The load succeeds even when the number does not fit: a bad field costs that field alone,
        // whereas a bad layer refuses the whole scene.
        ASSERT_TRUE(world->engine().scenes().loadNow("Laps"));
        EXPECT_EQ(scene().find("/A")->getComponent<Patrol>()->laps, c.laps);
        // The warning must appear exactly when the value does not fit, so a fitting one has to
        // stay quiet.
        EXPECT_EQ(log.contains("'laps' should be a whole number"), !c.fits);
    }
}

TEST_F(SceneFileTest, NamesFromOutsideAreOnlyTheShippedScenesAndPrefabs) {
    // A valid scene file outside the scene folder, and one just beside it.
    assets.write("Secret.json", R"({"objects": [{"name": "Stolen"}]})");
    ASSERT_TRUE(world->engine().scenes().loadNow("Menu"));
    // Some of these lead to a real scene file, such as "../Secret" and "./Level", and are refused
    // all the same because they are not plain names. "build" is a plain name, but it belongs to
    // the build list in that folder, not to a scene.
    for (const char* name : {"../Secret", "../scenes/Level", "/etc/passwd", "Level/../Level", "", "build",
                             "Level.json", "./Level"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_FALSE(world->engine().scenes().loadNow(name));
        EXPECT_TRUE(log.contains("no scene called"));
        EXPECT_EQ(scene().find("/Stolen"), nullptr);
    }
    // Prefab names follow the same rule; a refused one gives a null pointer and a log line.
    for (const char* name : {"../scenes/Level", "../Secret", "Guard/..", "/tmp/Guard"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(scene().instantiatePrefab(name), nullptr);
        EXPECT_TRUE(log.contains("no prefab called"));
    }
    // A scene of the folder that is not on the build list is still the build's.
    assets.write("scenes/Extra.json", R"({"objects": [{"name": "Bonus"}]})");
    // Loading by name looks in the folder at that moment: this file was written after the world
    // was made and has no build index.
    EXPECT_TRUE(world->engine().scenes().loadNow("Extra"));
}

TEST_F(SceneFileTest, DeepNestingIsRefusedWithAShortErrorAndModerateNestingLoads) {
    // Builds the text with loops, so a depth of 100000 needs no deep recursion here. A depth of 2
    // gives the object path /n/n/leaf, with a Patrol on the leaf.
    auto nested = [](int depth) {
        std::string text = R"({"objects": [)";
        for (int i = 0; i < depth; ++i)
            text += R"({"name": "n", "children": [)";
        text += R"({"name": "leaf", "components": [{"type": "Patrol", "laps": 1}]})";
        // Each "]}" closes one children list and its object; the one added at the end closes the
        // objects list and the file.
        for (int i = 0; i < depth; ++i)
            text += "]}";
        return text + "]}";
    };
    ASSERT_TRUE(world->engine().scenes().loadNow("Menu"));
    assets.write("scenes/Deep.json", nested(100000));
    LogCapture log;
    // The refusal has to come as an error and not as an exhausted stack, and it leaves Menu
    // running.
    EXPECT_FALSE(world->engine().scenes().loadNow("Deep"));
    ASSERT_FALSE(log.lines().empty());
    const std::string& message = log.lines().front().message;
    // The message keeps the start of the path, which tells where the nesting begins.
    EXPECT_NE(message.find("Deep.json: at /objects/0/children/0/"), std::string::npos) << message;
    EXPECT_NE(message.find("nested deeper than"), std::string::npos);
    EXPECT_LT(message.size(), 400u);  // the path is cut short, not 100,000 levels long
    EXPECT_EQ(world->engine().scenes().currentName(), "Menu");

    // A hundred levels is far deeper than any real scene: it loads, dumps and tears down.
    assets.write("scenes/Tall.json", nested(100));
    ASSERT_TRUE(world->engine().scenes().loadNow("Tall"));
    std::string path;
    for (int i = 0; i < 100; ++i)
        path += "/n";
    ASSERT_NE(scene().find(path + "/leaf"), nullptr);
    EXPECT_NE(dumpScene(scene()).find(path + "/leaf"), std::string::npos);
    // Changing scene tears down the tall tree, 101 objects deep.
    ASSERT_TRUE(world->engine().scenes().loadNow("Menu"));
}

TEST_F(SceneFileTest, FieldOfTheWrongTypeKeepsItsDefaultWithAWarning) {
    assets.write(
        "scenes/Odd.json",
        R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "speed": "fast", "target": "/Nobody"}]}]})");
    LogCapture log;
    // Two misfits in one component, a text for a number and a reference to nothing, and the scene
    // still loads.
    ASSERT_TRUE(world->engine().scenes().loadNow("Odd"));
    auto* p = scene().find("/A")->getComponent<Patrol>();
    EXPECT_EQ(p->speed, 1.f);
    EXPECT_FALSE(p->target);
    EXPECT_TRUE(log.contains("'speed'"));
    // A reference that finds no object stays empty and is reported by the path it asked for.
    EXPECT_TRUE(log.contains("/Nobody"));
}

TEST_F(SceneFileTest, InstantiateRemapsReferencesInsideTheCopy) {
    ASSERT_TRUE(world->engine().scenes().loadNow("Level"));
    GameObject* guard = scene().find("/Guard");
    GameObject* goal = scene().find("/Goal");
    // One reference points outside the guard and one at the guard itself, so the copy shows both
    // outcomes.
    guard->getComponent<Patrol>()->stops = {Ref<GameObject>(goal), Ref<GameObject>(guard)};
    GameObject& copy = scene().instantiate(*guard, Vec3(9, 0, 0));
    EXPECT_EQ(copy.name, "Guard(Clone)");
    EXPECT_EQ(copy.transform().position(), Vec3(9, 0, 0));
    auto* c = copy.getComponent<Patrol>();
    ASSERT_NE(c, nullptr);
    // The copy is taken from the live guard, so it has the laps of 7 that the scene gave it.
    EXPECT_EQ(c->laps, 7);
    EXPECT_EQ(c->partner.get(), c);  // inside: to the copy
    // The target leads to the copy's own Eyes, not to those of the original.
    EXPECT_EQ(c->target.get(), &copy.transform().find("Eyes")->gameObject());
    EXPECT_EQ(c->stops[0].get(), goal);  // outside: unchanged
    EXPECT_EQ(c->stops[1].get(), &copy);
    GameObject* fromPrefab = scene().instantiatePrefab("Guard", Vec3(0, 3, 0));
    ASSERT_NE(fromPrefab, nullptr);
    // Built from the prefab file, which does not mention laps, so the field has its initial 0; the
    // 7 belongs to Level's entry.
    EXPECT_EQ(fromPrefab->getComponent<Patrol>()->laps, 0);
    EXPECT_EQ(scene().instantiatePrefab("Ghost"), nullptr);
}

TEST_F(SceneFileTest, LoadsByIndexAtTheEndOfTheFrameAndInTheBackground) {
    ASSERT_TRUE(world->engine().scenes().loadNow(0));
    // Unlike loadNow, load() leaves the change to the end of the frame, so Menu's object can still
    // be found on the next line.
    world->engine().scenes().load(1);
    EXPECT_NE(scene().find("/Title"), nullptr);
    world->frames(1);
    EXPECT_EQ(scene().find("/Title"), nullptr);
    EXPECT_NE(scene().find("/Walker"), nullptr);

    auto op = world->engine().scenes().loadAsync("Menu");
    // Set before the first frame runs, or the background load could switch scenes before the test
    // holds it back.
    op->allowSceneActivation = false;
    world->frames(3);
    // Progress stops at 0.9 while activation is held, and the old scene stays in use.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_NE(scene().find("/Walker"), nullptr);
    op->allowSceneActivation = true;
    // Once activation is allowed, a single frame completes the switch.
    world->frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(scene().find("/Title"), nullptr);
}

TEST_F(SceneFileTest, AChangedCopyOfASceneLoadsUnderItsName) {
    auto data = parseSceneText(R"({"objects": [{"name": "Title"}, {"name": "Banner"}]})", "menu (changed)",
                               &world->engine().scenes());
    ASSERT_TRUE(data);
    // The objects come from the given data and the identity from the name: Banner is not in
    // Menu.json, yet the current name and index are Menu's.
    ASSERT_TRUE(world->engine().scenes().loadNow("Menu", *data));
    EXPECT_NE(scene().find("/Banner"), nullptr);
    EXPECT_EQ(world->engine().scenes().currentName(), "Menu");
    EXPECT_EQ(world->engine().scenes().currentIndex(), 0);
}

TEST_F(SceneFileTest, FreeBuildListSlotsKeepTheLaterIndices) {
    assets.write("scenes/build.json", R"(["Menu", null, 7, "Level"])");
    // Captured before the world is made, because the complaint about the 7 is logged while the
    // build list is read.
    LogCapture log;
    // The fixture's world has already read the old list, so the rewritten one needs a world of its
    // own.
    test::World w(EngineOptions{.assetsDir = assets.path(), .memoryPrefs = true});
    SceneManager& scenes = w.engine().scenes();
    EXPECT_TRUE(log.contains("not a scene name: 7"));
    // The null and the 7 keep their places as empty slots: Menu is 0, they are 1 and 2, and Level
    // stays at 3.
    EXPECT_EQ(scenes.buildIndexOf("Level"), 3);
    EXPECT_EQ(scenes.nameOf(1), "");
    // An empty slot's name is "", but asking for "" gives -1, not the first empty slot.
    EXPECT_EQ(scenes.buildIndexOf(""), -1);
    EXPECT_FALSE(scenes.loadNow(1));
    EXPECT_TRUE(log.contains("no scene at build index 1"));
    ASSERT_TRUE(scenes.loadNow(3));
    EXPECT_EQ(scenes.currentIndex(), 3);
}

TEST_F(SceneFileTest, PersistentObjectsSurviveALoad) {
    ASSERT_TRUE(world->engine().scenes().loadNow("Menu"));
    auto& keeper = scene().createObject("Music");
    // Without this call the load below would take Music away together with Title.
    scene().dontDestroyOnLoad(keeper);
    ASSERT_TRUE(world->engine().scenes().loadNow("Level"));
    EXPECT_NE(scene().find("/Music"), nullptr);
    EXPECT_EQ(scene().find("/Title"), nullptr);
}

TEST_F(SceneFileTest, PresetsApplyOnlyTheFieldsTheyName) {
    auto& o = world->object("P");
    auto& p = o.addComponent<Patrol>();
    p.speed = 4;
    p.laps = 3;
    // Takes the values as they are now, speed 4 and laps 3, and not those of a new Patrol.
    FieldValues defaults = FieldValues::capture(p);
    // The preset names speed alone, so laps keeps its 3; applying the captured values afterwards
    // puts the speed back from 12 to 4.
    FieldValues::fromJson(R"({"speed": 12})").applyTo(p);
    EXPECT_EQ(p.speed, 12.f);
    EXPECT_EQ(p.laps, 3);
    defaults.applyTo(p);
    EXPECT_EQ(p.speed, 4.f);
}

TEST_F(SceneFileTest, DumpListsObjectsAndFieldsStably) {
    ASSERT_TRUE(world->engine().scenes().loadNow("Level"));
    std::string a = dumpScene(scene());
    EXPECT_NE(a.find("\"/Guard/Eyes\""), std::string::npos);
    EXPECT_NE(a.find("\"speed\": 3.5"), std::string::npos);
    // Two dumps of an unchanged scene must be the same text, so a difference between dumps means
    // the scene has changed.
    EXPECT_EQ(a, dumpScene(scene()));
}
