/*
 * Checks the path of a JSON input timeline: text is parsed into time-ordered scripted actions, and
 * these are scheduled on a scripted source that applies them as frames pass. Faulty entries are
 * logged and left out, while text that cannot be used as a whole yields no actions. The parsing
 * tests need no world; the playback tests build one and read the outcome through eng::Input. Where
 * messages are checked, the LogCapture is created before the call that logs them.
 */
#include "platform/input/input_timeline.hpp"

#include <gtest/gtest.h>

#include "platform/core/log.hpp"
#include "platform/input/input.hpp"
#include "support/world.hpp"

namespace {

using Kind = eng::ScriptedAction::Kind;

TEST(InputTimeline, ParsesEveryKindOfEntry) {
    const auto tl = eng::parseInputTimeline(R"([
        {"t": 0, "axis": {"Vertical": 1, "Horizontal": -0.5}},
        {"t": 1.5, "press": "Jump"},
        {"t": 2, "release": ["Jump", "Run"]},
        {"t": 3, "tap": [640, 360]},
        {"t": 3.5, "look": [4, -2]},
        {"t": 4, "pressKey": "Escape"},
        {"t": 4.1, "releaseKey": "Escape"},
        {"t": 5, "touch": "down", "id": 3, "pos": [10, 20]},
        {"t": 5.5, "touch": "cancel", "id": 3}
    ])",
                                            "test");
    EXPECT_TRUE(tl.ok());
    // Nine entries become eleven actions, because the axis object and the release list each expand
    // to one action per name. The ASSERT also guards the indexing below.
    ASSERT_EQ(tl.actions.size(), 11u);
    const std::vector<Kind> kinds = {Kind::Axis,       Kind::Axis,      Kind::Press,      Kind::Release,
                                     Kind::Release,    Kind::Tap,       Kind::Look,       Kind::PressKey,
                                     Kind::ReleaseKey, Kind::TouchDown, Kind::TouchCancel};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(tl.actions[i].kind, kinds[i]) << i;
    // Axes of one entry come out in name order, not in the order written: Horizontal is action 0
    // and Vertical is action 1.
    EXPECT_EQ(tl.actions[1].name, "Vertical");
    EXPECT_EQ(tl.actions[1].value, 1.f);
    EXPECT_EQ(tl.actions[0].value, -0.5f);
    EXPECT_EQ(tl.actions[2].time, 1.5);
    EXPECT_EQ(tl.actions[4].name, "Run");
    EXPECT_EQ(tl.actions[5].vector, eng::Vec2(640, 360));
    EXPECT_EQ(tl.actions[7].key, eng::Key::Escape);
    EXPECT_EQ(tl.actions[9].touchId, 3);
    EXPECT_EQ(tl.actions[9].vector, eng::Vec2(10, 20));
}

TEST(InputTimeline, BadEntriesAreLoggedAndSkippedGoodOnesKept) {
    struct Case {
        const char* entry;
        const char* logged;
    };
    // Each row breaks one rule and gives a fragment of the message expected for it.
    const Case cases[] = {
        {R"(42)", "is not an object"},
        {R"({"press": "Jump"})", "no numeric \"t\""},
        {R"({"t": "soon", "press": "Jump"})", "no numeric \"t\""},
        {R"({"t": -1, "press": "Jump"})", "negative"},
        {R"({"t": 1})", "has no action"},
        {R"({"t": 1, "press": "Jump", "release": "Run"})", "more than one action"},
        {R"({"t": 1, "press": 7})", "not a button name"},
        {R"({"t": 1, "press": ["Jump", 3]})", "non-string"},
        {R"({"t": 1, "press": ""})", "empty button"},
        {R"({"t": 1, "axis": 1})", "not an object of axis values"},
        {R"({"t": 1, "axis": {"Vertical": "up"}})", "axis \"Vertical\" is not a number"},
        {R"({"t": 1, "tap": [1]})", "\"tap\" is not [x, y]"},
        {R"({"t": 1, "tap": "middle"})", "\"tap\" is not [x, y]"},
        {R"({"t": 1, "pressKey": "Hyper"})", "unknown key \"Hyper\""},
        {R"({"t": 1, "touch": "wiggle", "id": 1, "pos": [0, 0]})", "not down, move, up or cancel"},
        {R"({"t": 1, "touch": "down", "pos": [0, 0]})", "no integer \"id\""},
        {R"({"t": 1, "touch": "down", "id": 1})", "no \"pos\""},
    };
    for (const auto& c : cases) {
        eng::LogCapture log;
        // A good entry goes in front at index 0, so the faulty one is always entry 1 in the
        // message; entries are counted from zero.
        const std::string text = std::string(R"([{"t": 0, "press": "Run"}, )") + c.entry + "]";
        const auto tl = eng::parseInputTimeline(text, "bots/run.json");
        EXPECT_FALSE(tl.ok()) << c.entry;
        EXPECT_EQ(tl.errors.size(), 1u) << c.entry;
        // Only Run may survive. A partly valid entry is dropped whole: the list with Jump and 3
        // does not even yield Jump.
        ASSERT_EQ(tl.actions.size(), 1u) << c.entry;
        EXPECT_EQ(tl.actions[0].name, "Run");
        EXPECT_TRUE(log.contains("bots/run.json: entry 1")) << c.entry;
        EXPECT_TRUE(log.contains(c.logged)) << c.entry;
        // One faulty entry gives exactly one error line, so a single mistake does not flood the
        // log.
        EXPECT_EQ(log.count(eng::LogLevel::Error), 1) << c.entry;
    }
}

TEST(InputTimeline, UnusableFilesLoadNothingAndSaySo) {
    struct Case {
        const char* text;
        const char* logged;
    };
    // The last row is valid JSON, but its top level is an object where an array is required.
    const Case cases[] = {
        {"", "not valid JSON"},
        {"[{\"t\": 1, ", "not valid JSON"},
        {R"({"t": 1, "press": "Jump"})", "JSON array"},
    };
    for (const auto& c : cases) {
        eng::LogCapture log;
        const auto tl = eng::parseInputTimeline(c.text, "broken.json");
        EXPECT_FALSE(tl.ok());
        // Here nothing is kept, unlike the case of a single faulty entry in a good array.
        EXPECT_TRUE(tl.actions.empty());
        EXPECT_TRUE(log.contains(c.logged)) << c.text;
    }
    eng::LogCapture log;
    // A file that cannot be opened gives a result that is not ok, plus a log line naming the path.
    // The caller has to check ok().
    const auto missing = eng::loadInputTimeline("/nonexistent/timeline.json");
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(log.contains("/nonexistent/timeline.json: cannot open"));
}

TEST(InputTimeline, ActionsApplyAtTheirUnscaledTimeEvenWhilePaused) {
    test::TempDir dir;
    dir.write("timeline.json", R"([
        {"t": 0, "axis": {"Vertical": 1}},
        {"t": 0.5, "press": "Jump"},
        {"t": 1, "release": "Jump"},
        {"t": 1.5, "tap": [640, 360]}
    ])");
    test::World world;
    auto& input = world.engine().service<eng::Input>();
    const auto tl = eng::loadInputTimeline(dir.file("timeline.json"));
    ASSERT_TRUE(tl.ok());
    input.scripted().schedule(tl.actions);
    EXPECT_EQ(input.scripted().pending(), 4u);
    // Pausing stops time(), which is still 0 at the end of the test. The actions must fire anyway,
    // so the schedule cannot depend on the scaled clock.
    world.engine().time().setPaused(true);

    int jumpDownFrame = -1, jumpUpFrame = -1, tapFrame = -1;
    // 120 frames are 2 seconds, which leaves half a second after the last action at 1.5.
    for (int frame = 1; frame <= 120; ++frame) {
        world.frames(1);
        // An action at time 0 already takes effect in the first frame.
        if (frame == 1) {
            EXPECT_EQ(input.getAxisRaw("Vertical"), 1.f);
        }
        // A later edge would overwrite the stored number, so an unwanted repeat also makes the
        // checks below fail.
        if (input.getButtonDown("Jump")) jumpDownFrame = frame;
        if (input.getButtonUp("Jump")) jumpUpFrame = frame;
        // The count is tested first because touches()[0] must not be read while the list is empty.
        if (input.touchCount() && input.touches()[0].phase == eng::TouchPhase::Began) tapFrame = frame;
    }
    // Frame n ends at unscaled time n / 60.
    EXPECT_EQ(jumpDownFrame, 30);
    // Frame is time times 60: the release at 1 s falls on frame 60 and the tap at 1.5 s on frame
    // 90.
    EXPECT_EQ(jumpUpFrame, 60);
    EXPECT_EQ(tapFrame, 90);
    EXPECT_EQ(input.scripted().pending(), 0u);
    EXPECT_EQ(world.engine().time().time(), 0.0);
}

TEST(InputTimeline, ScheduleKeepsTimeOrderAndTheOrderGivenForTies) {
    test::World world;
    auto& input = world.engine().service<eng::Input>();
    auto& s = input.scripted();
    s.schedule({0.1, Kind::Release, "Jump"});
    s.schedule({0.1, Kind::Press, "Jump"});  // same time, given later: applied after the release
    // Given last but due first. 0.05 s is reached at frame 3, while the two Jump actions wait for
    // frame 6.
    s.schedule({0.05, Kind::Press, "Run"});
    world.frames(3);
    EXPECT_FALSE(input.getButton("Jump"));
    EXPECT_TRUE(input.getButton("Run"));
    world.frames(3);  // 0.1 s
    EXPECT_TRUE(input.getButtonDown("Jump"));
    // clear() also lets go of what the source holds, so both buttons give an up edge in the next
    // frame.
    s.clear();
    world.frames(1);
    EXPECT_TRUE(input.getButtonUp("Jump"));
    EXPECT_TRUE(input.getButtonUp("Run"));
}

}  // namespace

TEST(InputTimeline, ASyntaxErrorSaysWhere) {
    eng::LogCapture log;
    const auto tl =
        eng::parseInputTimeline("[\n  {\"t\": 0, \"press\": \"Jump\"},\n  {\"t\": 1,, }\n]", "run.json");
    EXPECT_FALSE(tl.ok());
    EXPECT_TRUE(tl.actions.empty());
    // Columns count from one. In the third line the two leading spaces are columns 1 and 2, the
    // first comma is column 10, and the second comma, which breaks the syntax, is column 11.
    EXPECT_TRUE(log.contains("run.json: line 3, column 11: not valid JSON")) << log.lines().front().message;
}

TEST(InputTimeline, EntriesComeSortedByTimeKeepingTheOrderOfEqualTimes) {
    std::string text = "[";
    // Written from latest to earliest, so the parser has to reorder everything. Integer halving
    // makes ties: 3 / 2 and 2 / 2 are both 1, so b3 and b2 share a time with b3 written first. b1
    // is alone at time 0.
    for (int i = 2000; i > 0; --i)
        text += "{\"t\": " + std::to_string(i / 2) + ", \"press\": \"b" + std::to_string(i) + "\"},";
    // Overwrites the comma left by the last round, which would otherwise make the array invalid.
    text.back() = ']';
    auto tl = eng::parseInputTimeline(text, "reverse");
    ASSERT_EQ(tl.actions.size(), 2000u);
    for (std::size_t i = 1; i < tl.actions.size(); ++i)
        ASSERT_LE(tl.actions[i - 1].time, tl.actions[i].time);
    EXPECT_EQ(tl.actions[0].name, "b1");  // time 0
    EXPECT_EQ(tl.actions[1].name, "b3");  // time 1, written before b2
    EXPECT_EQ(tl.actions[2].name, "b2");

    // Scheduled in two batches: each action goes after those already there for its time.
    eng::ScriptedInput scripted;
    scripted.schedule(tl.actions);
    scripted.schedule(eng::parseInputTimeline(R"([{"t": 0, "press": "late"}])", "more").actions);
    // No frame runs here, so nothing has been applied and all 2000 + 1 actions are still waiting.
    EXPECT_EQ(scripted.pending(), 2001u);
}

TEST(InputTimeline, UnknownButtonsAndAxesAreWarnedAboutOnceEach) {
    test::World world;
    auto& input = world.engine().service<eng::Input>();
    const auto tl = eng::parseInputTimeline(R"([
        {"t": 0, "press": ["Jump", "Jmup"]}, {"t": 1, "release": "Jmup"},
        {"t": 0, "axis": {"Vertical": 1, "Vertcal": 1}}, {"t": 2, "axis": {"Mouse X": 3}}
    ])",
                                            "run.json");
    // The capture starts after parsing, so the line count below covers only what warnUnknownNames
    // logs.
    eng::LogCapture log;
    // Jmup is used by a press and a release but is listed once. The unknown button comes before
    // the unknown axis.
    EXPECT_EQ(eng::warnUnknownNames(tl, input, "run.json"), (std::vector<std::string>{"Jmup", "Vertcal"}));
    EXPECT_TRUE(log.contains("run.json: no button is called \"Jmup\""));
    EXPECT_TRUE(log.contains("run.json: no axis is called \"Vertcal\""));
    // Exactly two lines, so the known names Jump, Vertical and Mouse X cause no warning.
    EXPECT_EQ(log.lines().size(), 2u);
}
