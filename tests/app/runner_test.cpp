/*
 * Checks the command-line parser on its own, then drives whole headless runs from an Options value
 * and judges them by what they leave behind. A run is fed a timeline file and a length in seconds,
 * and the tests read back its exit code, its dump, its trace and the captured log. Files go into a
 * temporary directory made by each test that needs one.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/runner.hpp"
#include "platform/core/log.hpp"
#include "support/world.hpp"

namespace {

// Read in binary so that comparing two dumps compares their exact bytes. A file that cannot be
// opened comes back as an empty string, not as an error.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Takes the list by value because it puts a program name in front, where argv[0] belongs; the
// options under test then start at index 1.
app::Options parse(std::vector<const char*> args) {
    args.insert(args.begin(), "parkour");
    return app::parseOptions(int(args.size()), args.data());
}

}  // namespace

TEST(RunnerOptions, ParsesTheCommandLineAndRejectsNonsense) {
    auto o = parse({"--headless", "--scene", "Gym", "--seconds", "2.5", "--input", "in.json", "--dump",
                    "d.json", "--trace", "t.jsonl"});
    EXPECT_TRUE(o.errors.empty());
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.scene, "Gym");
    EXPECT_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.input, "in.json");
    EXPECT_EQ(o.dump, "d.json");
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(*parse({"--index", "2"}).index, 2);

    // Besides words and negatives, the values that number parsing may accept must be refused: nan,
    // the infinities, and 1e9, which is finite but too long. The last rows cover an option without
    // its value, an unknown option, and a scene chosen both by name and by index.
    const std::vector<std::vector<const char*>> bad = {
        {"--index", "two"},    {"--seconds", "-1"},
        {"--seconds", "nan"},  {"--seconds", "inf"},
        {"--seconds", "-inf"}, {"--seconds", "1e9"},
        {"--seconds", ""},     {"--scene"},
        {"--frobnicate"},      {"--scene", "A", "--index", "1"}};
    for (auto& args : bad)
        EXPECT_FALSE(parse(args).errors.empty()) << args.front();
}

TEST(HeadlessRun, SameInputGivesByteIdenticalDumpsAndATrace) {
    test::TempDir dir;
    dir.write("input.json", R"([{"t": 0, "axis": {"Vertical": 1}}, {"t": 0.5, "press": "Jump"},
                               {"t": 0.7, "release": "Jump"}])");
    std::string dumps[2];
    for (int run = 0; run < 2; ++run) {
        app::Options o;
        o.headless = true;
        o.scene = "Sandbox";  // the framework player walks, runs and jumps in it
        o.seconds = 1.0;
        o.input = dir.file("input.json");
        o.dump = dir.file("dump" + std::to_string(run) + ".json");
        o.trace = dir.file("trace.jsonl");
        ASSERT_EQ(app::runHeadless(o), 0);
        dumps[run] = slurp(o.dump);
    }
    // Two dumps that were never written would compare equal as empty strings, so this check has to
    // come with the next one.
    EXPECT_FALSE(dumps[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_NE(dumps[0].find("\"/Player\""), std::string::npos);
    std::string trace = slurp(dir.file("trace.jsonl"));
    EXPECT_NE(trace.find(R"("event":"scene_loaded","name":"Sandbox")"), std::string::npos);
    EXPECT_NE(trace.find(R"("event":"activity_start","name":"Jump")"), std::string::npos);
    // One second of running is 60 frames, whatever the speed of the machine.
    EXPECT_NE(trace.find(R"("event":"run_ended","frames":60)"), std::string::npos);
}

TEST(HeadlessRun, WithNoSceneAskedForTheGameOpensOnTheMainMenu) {
    test::TempDir dir;
    app::Options o;
    o.headless = true;
    o.seconds = 0.1;
    o.trace = dir.file("trace.jsonl");
    ASSERT_EQ(app::runHeadless(o), 0);
    EXPECT_NE(slurp(o.trace).find(R"("event":"scene_loaded","name":"Menu","index":0)"), std::string::npos);
}

TEST(HeadlessRun, AMissingSceneFailsWithACode) {
    app::Options o;
    o.headless = true;
    o.scene = "NoSuchScene";
    o.seconds = 0.1;
    EXPECT_NE(app::runHeadless(o), 0);
}

// A misspelt button only warns: the run still ends with 0. The correctly named axis must not be
// warned about.
TEST(HeadlessRun, ATimelineNamingNoSuchButtonIsWarnedAbout) {
    test::TempDir dir;
    dir.write("input.json", R"([{"t": 0, "press": "Jmup"}, {"t": 0.1, "axis": {"Vertical": 1}}])");
    app::Options o;
    o.headless = true;
    o.scene = "Sandbox";
    o.seconds = 0.1;
    o.input = dir.file("input.json");
    eng::LogCapture log;
    EXPECT_EQ(app::runHeadless(o), 0);
    EXPECT_TRUE(log.contains("no button is called \"Jmup\""));
    EXPECT_FALSE(log.contains("\"Vertical\""));
}

TEST(HeadlessRun, ASceneNameFromTheCommandLineIsNeverAPath) {
    for (const char* name : {"../scenes/Gym", "../../assets/scenes/Gym", "/etc/passwd"}) {
        app::Options o;
        o.headless = true;
        o.scene = name;
        o.seconds = 0.1;
        eng::LogCapture log;
        // The exact code and the message together show that the run stopped at the scene lookup,
        // not at some later failure.
        EXPECT_EQ(app::runHeadless(o), 3) << name;
        EXPECT_TRUE(log.contains("no scene called")) << name;
    }
}
