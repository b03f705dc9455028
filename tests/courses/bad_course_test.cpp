// Faulty course files: the builder names the file, the piece and the fault, and writes nothing.
// A rebuild keeps what was added to the scene by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "course_fixture.hpp"
#include "platform/core/json_value.hpp"
#include "support/world.hpp"

using namespace courses;
using namespace coursetest;

namespace {

// Returns the whole file as bytes, so scenes can be compared exactly; a file that cannot be opened
// gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The pieces only, without the enclosing brackets, since course() puts them into a full course
// text. A roof 6 m wide and 10 m long with a finish is enough to build.
const char* kGood = R"({"piece": "roof", "size": [6, 10]}, {"piece": "finish"})";

}  // namespace

// Runs every faulty text through the builder in memory and looks through the errors it returns. A
// new fault needs only a new row in the table.
TEST(BadCourse, EachFaultNamesTheFileThePieceAndTheProblem) {
    struct Case {
        const char* what;
        std::string text;
        // Fragments, not whole messages, so the wording around them can change without breaking
        // the test.
        std::vector<std::string> expected;  // all in one message
    };
    // Pieces are counted from 1 and named by kind, with the id in quotes when they have one:
    // "piece 1 (roof)" but "piece 1 (roof 'start')". Some rows depend on their numbers. The
    // waypoint 30 m to the side is far outside a 6 m wide roof, the checkpoint stands where one 6
    // m gap meets the next, and the lanes start at height 10, so a rise of 1 in lane b ends them
    // at 10.0 and 11.0. Rows that need their own level settings or broken JSON spell out the whole
    // text.
    const Case cases[] = {
        {"unknown piece",
         course(
             R"({"piece": "roof", "size": [6, 6]}, {"piece": "trampoline", "id": "t"}, {"piece": "finish"})"),
         {"small.json", "piece 2", "unknown piece 'trampoline'"}},
        {"missing size",
         course(R"({"piece": "roof", "id": "start"}, {"piece": "finish"})"),
         {"small.json", "piece 1 (roof 'start')", "needs \"size\""}},
        {"route point off the course",
         course(
             R"({"piece": "roof", "size": [6, 10]}, {"piece": "waypoint", "offset": [30, 0, 0], "move": "dash"},
                   {"piece": "finish"})"),
         {"small.json", "piece 2 (waypoint)", "off the course"}},
        {"two finishes",
         course(R"({"piece": "roof", "size": [6, 10]}, {"piece": "finish"}, {"piece": "roof", "size": [6, 4]},
                                   {"piece": "finish", "id": "again"})"),
         {"small.json", "piece 4 (finish 'again')", "a second finish (the first is piece 2)"}},
        {"no finish", course(R"({"piece": "roof", "size": [6, 10]})"), {"small.json", "no finish"}},
        {"size of the wrong shape",
         course(R"({"piece": "roof", "size": 6}, {"piece": "finish"})"),
         {"piece 1 (roof)", "\"size\" should be [width, length]"}},
        {"a ledge out of reach",
         course(R"({"piece": "roof", "size": [6, 6]}, {"piece": "ledge", "height": 5}, {"piece": "finish"})"),
         {"piece 2 (ledge)", "\"height\" is 5; it must be between 0.8 and 3.2"}},
        {"a misspelt setting",
         course(R"({"piece": "gap", "lenght": 3}, {"piece": "finish"})"),
         {"piece 1 (gap)", "unknown setting \"lenght\""}},
        {"an unknown move",
         course(R"({"piece": "gap", "length": 3, "move": "fly"}, {"piece": "finish"})"),
         {"piece 1 (gap)", "names no move ('fly'"}},
        {"a checkpoint over a drop",
         course(R"({"piece": "roof", "size": [6, 6]}, {"piece": "gap", "length": 6}, {"piece": "checkpoint"},
                   {"piece": "gap", "length": 6}, {"piece": "roof", "size": [6, 6]}, {"piece": "finish"})"),
         {"piece 3 (checkpoint)", "off the course"}},
        {"lanes ending at different heights",
         course(
             R"({"piece": "lanes", "lanes": [{"id": "a", "offset": -2, "pieces": [{"piece": "roof", "size": [4, 4]}]},
                   {"id": "b", "offset": 2, "pieces": [{"piece": "roof", "size": [4, 4], "rise": 1}]}]}, {"piece": "finish"})"),
         {"piece 1 (lanes)", "different heights (a 10.0, b 11.0)"}},
        {"an unknown theme", course(kGood, "moonbase"), {"small.json", "no theme 'moonbase'"}},
        {"an unknown prop",
         course(
             R"({"piece": "roof", "size": [6, 6]}, {"piece": "prop", "kind": "unicorn"}, {"piece": "finish"})"),
         {"piece 2 (prop)", "no prop kind 'unicorn'"}},
        {"time-left limits on a level that does not count down",
         R"({"scene": "Small", "theme": "rooftops", "level": {"levelName": "Small", "three": ">= 2:00",
             "two": ">= 0:30"}, "pieces": [{"piece": "roof", "size": [6, 10]}, {"piece": "finish"}]})",
         {"small.json", "level", "only a delivery level has"}},
        {"a delivery level without its countdown",
         R"({"scene": "Small", "theme": "rooftops", "level": {"levelName": "Small", "delivery": true,
             "three": ">= 2:00", "two": ">= 0:30"}, "pieces": [{"piece": "roof", "size": [6, 10]}, {"piece": "finish"}]})",
         {"small.json", "level", "needs \"time\""}},
        {"a bonus doorway on no side",
         course(R"({"piece": "roof", "size": [6, 10]}, {"piece": "bonus"}, {"piece": "finish"})"),
         {"piece 2 (bonus)", "needs \"side\""}},
        {"not JSON", "{\"scene\": \"Small\",\n \"pieces\": [}", {"small.json", "line 2"}},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure below, since all rows share the same lines.
        SCOPED_TRACE(c.what);
        CourseBuild b = buildCourseText(c.text, "small.json", "courses/small.json");
        // This ends the whole test, so once a row builds without errors the rows after it are not
        // tried.
        ASSERT_FALSE(b.ok());
        // Other errors may be reported too, but one single message must hold all the fragments.
        // For the second finish, "piece 4 (finish 'again')" in one error and "a second finish" in
        // another would not count.
        bool found = false;
        for (const std::string& e : b.errors) {
            bool all = true;
            for (const std::string& part : c.expected)
                all = all && e.find(part) != std::string::npos;
            found = found || all;
        }
        // Joins all the errors so that a failed match shows what the builder really said.
        std::string got;
        for (const std::string& e : b.errors)
            got += e + "\n";
        EXPECT_TRUE(found) << got;
        // A course with errors must not hand out a half-built blueprint.
        EXPECT_FALSE(b.blueprint);
    }
}

// Takes one course file through four builds in the same directory: faulty, good, changed after the
// scene was edited by hand, and faulty again. Each step relies on the scene file the step before
// it left, so their order matters.
TEST(BadCourse, AFaultyFileWritesNothingAndAGoodOneKeepsObjectsAddedByHand) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("courses"));
    std::filesystem::create_directories(dir.file("scenes"));
    const std::string scene = dir.file("scenes/Small.json");

    // The roof has no size, which is a fault, so no scene file may appear.
    dir.write("courses/Small.json", course(R"({"piece": "roof", "id": "start"}, {"piece": "finish"})"));
    BuildReport bad = buildCourseFile(dir.file("courses/Small.json"), dir.path());
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(std::filesystem::exists(scene));

    dir.write("courses/Small.json", course(kGood));
    BuildReport first = buildCourseFile(dir.file("courses/Small.json"), dir.path());
    // The steps below parse and edit this scene, so there is no point in going on without it.
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(std::filesystem::exists(scene));

    // A person adds a bench by hand and moves the sun.
    eng::JsonValue doc = *eng::parseJson(slurp(scene)).value;
    // The builder makes no object of this name, which is how the bench can be told apart as added
    // by hand.
    eng::JsonValue bench;
    bench["name"] = "MyBench";
    bench["position"] = eng::JsonValue::Array{1.0, 10.0, 4.0};
    doc["objects"].push(bench);
    // The sun is reached by position, as the first object in the scene, while the check after the
    // rebuild finds it by name. If the builder put another object first, this edit would land on
    // that one.
    doc["objects"].mutableItems()->front()["rotation"] = eng::JsonValue::Array{10.0, 10.0, 0.0};
    {
        // The inner scope closes the stream, so the edited scene is fully on disk before the
        // rebuild reads it.
        std::ofstream out(scene);
        out << eng::writeJson(doc);
    }
    // The course changes and is built again: the bench stays, the sun is the builder's again.
    dir.write("courses/Small.json", course(R"({"piece": "roof", "size": [6, 14]}, {"piece": "finish"})"));
    BuildReport second = buildCourseFile(dir.file("courses/Small.json"), dir.path());
    ASSERT_TRUE(second.ok);
    // Only the bench counts as kept. The turned sun is an object the builder makes itself, so it
    // is replaced and not counted.
    EXPECT_EQ(second.keptByHand, 1);
    eng::JsonValue rebuilt = *eng::parseJson(slurp(scene)).value;
    int benches = 0;
    for (const eng::JsonValue& o : rebuilt.find("objects")->items()) {
        const std::string name = o.find("name") ? o.find("name")->asString() : "";
        benches += name == "MyBench";
        if (name == "Sun") {
            // The hand edit set the first angle to 10, so any other value shows that the builder's
            // rotation is back.
            EXPECT_NE(o.find("rotation")->items()[0].asNumber(), 10.0);
        }
    }
    // Exactly one: zero would mean the rebuild dropped the bench, two that it was added again
    // beside the old one.
    EXPECT_EQ(benches, 1);

    // A fault now leaves the last good scene as it was.
    const std::string before = slurp(scene);
    // Two finishes are a fault, this time with a good scene already in place.
    dir.write("courses/Small.json", course(R"({"piece": "finish"}, {"piece": "finish"})"));
    EXPECT_FALSE(buildCourseFile(dir.file("courses/Small.json"), dir.path()).ok);
    // Compares the full text, so even a rewrite with the same objects in another layout would
    // fail.
    EXPECT_EQ(slurp(scene), before);
}
