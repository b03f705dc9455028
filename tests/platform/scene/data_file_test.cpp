/*
 * Tests reading JSON text into plain structs. Limb and Doll list their members in fields(), and
 * parseDataText uses those names to match JSON keys to members. Keys left out keep the member's
 * initial value, and a misfit makes the call return false with a message that holds its path.
 */
#include "platform/scene/data_file.hpp"

#include <gtest/gtest.h>

#include "support/world.hpp"

namespace {

// An element type for Doll's list: its own fields() is what lets the reader descend into each
// entry and extend the path, as in limbs[1].length.
struct Limb {
    std::string name;
    float length = 0.3f;
    eng::Vec3 offset{0.f};
    void fields(eng::Fields& f) {
        f("name", name);
        f("length", length);
        f("offset", offset);
    }
};

// Mixes text, a whole number, a flag, a list of structs and a list of text, so that each kind has
// a misfit to test.
struct Doll {
    std::string title = "untitled";
    int slots = 1;
    bool shiny = false;
    std::vector<Limb> limbs;
    std::vector<std::string> tags;
    void fields(eng::Fields& f) {
        f("title", title);
        f("slots", slots);
        f("shiny", shiny);
        f("limbs", limbs);
        f("tags", tags);
    }
};

TEST(DataFile, ReadsEveryFieldAndKeepsWhatTheFileLeavesOut) {
    Doll d;
    std::vector<std::string> errors;
    ASSERT_TRUE(eng::parseDataText(R"({"title": "Runner", "shiny": true,
        "limbs": [{"name": "arm", "length": 0.6, "offset": [0.2, 1.4, 0]}, {"name": "leg"}],
        "tags": ["fast", "red"]})",
                                   d, errors));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(d.title, "Runner");
    EXPECT_EQ(d.slots, 1) << "left out: kept";
    EXPECT_TRUE(d.shiny);
    ASSERT_EQ(d.limbs.size(), 2u);
    EXPECT_FLOAT_EQ(d.limbs[0].length, 0.6f);
    EXPECT_EQ(d.limbs[0].offset, eng::Vec3(0.2f, 1.4f, 0.f));
    // The second limb gives just a name, so its length is still Limb's initial 0.3.
    EXPECT_FLOAT_EQ(d.limbs[1].length, 0.3f);
    EXPECT_EQ(d.tags, (std::vector<std::string>{"fast", "red"}));
}

TEST(DataFile, EveryMisfitIsNamedByItsPathInTheFile) {
    struct Case {
        const char* text;
        const char* error;
    };
    // List positions in the paths count from 0, so limbs[1] is the second limb. The last two texts
    // fail as a whole, before a field is reached, and their messages carry no path.
    for (const Case c : {
             Case{R"({"titel": "x"})", "field 'titel' is not a field here"},
             Case{R"({"slots": 2.5})", "field 'slots' should be a whole number"},
             Case{R"({"shiny": 1})", "field 'shiny' should be true or false"},
             Case{R"({"limbs": [{"name": "a"}, {"length": "long"}]})", "field 'limbs[1].length' should be a number"},
             Case{R"({"limbs": [{"offset": [1, 2]}]})", "field 'limbs[0].offset' should be [x, y, z]"},
             Case{R"({"limbs": [{"name": "a", "colour": "#fff"}]})", "field 'limbs[0].colour' is not a field here"},
             Case{R"({"limbs": {"name": "a"}})", "field 'limbs' should be a list"},
             Case{R"({"tags": ["a", 3]})", "field 'tags[1]' should be text"},
             Case{R"([1, 2])", "not a JSON object"},
             Case{R"({"title": )", "not valid JSON"},
         }) {
        // A fresh doll and error list per case keep the count of one from including messages of
        // earlier cases.
        Doll d;
        std::vector<std::string> errors;
        EXPECT_FALSE(eng::parseDataText(c.text, d, errors)) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0], c.error);
    }
    Doll d;
    std::vector<std::string> errors;
    // A file that cannot be opened reports the same way: false and one message.
    EXPECT_FALSE(eng::readDataFile("/nonexistent/doll.json", d, errors));
    EXPECT_EQ(errors, (std::vector<std::string>{"cannot be read"}));
}

}  // namespace
