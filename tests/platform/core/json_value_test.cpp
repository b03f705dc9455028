/*
 * Takes JSON values through parsing, lookup, writing and editing in place. Members keep the order
 * they were read in, and a written document parses back to an equal value. A missing member is
 * found as a null pointer, and reading a value as the wrong kind gives a default.
 */
#include <gtest/gtest.h>

#include "platform/core/json_value.hpp"

using namespace eng;

TEST(JsonValue, ReadsKeepingMemberOrderAndWritesTheSameDocument) {
    const char* text = R"({"zeta": 1, "alpha": [true, null, "x\ny"], "mid": {"b": 2.5, "a": -3}})";
    JsonParse p = parseJson(text);
    ASSERT_TRUE(p.value) << p.error;
    const JsonValue& v = *p.value;
    ASSERT_EQ(v.members().size(), 3u);
    EXPECT_EQ(v.members()[0].key, "zeta");  // file order, not sorted
    EXPECT_EQ(v.members()[1].key, "alpha");
    EXPECT_EQ(v.find("alpha")->items()[2].asString(), "x\ny");
    EXPECT_TRUE(v.find("alpha")->items()[1].isNull());
    EXPECT_EQ(v.find("mid")->find("a")->asNumber(), -3);
    EXPECT_EQ(v.find("nothing"), nullptr);
    // Readers of the wrong kind fall back.
    EXPECT_EQ(v.find("zeta")->asString(), "");
    // The argument is the fallback for a value that is not a number.
    EXPECT_EQ(v.find("mid")->asNumber(7), 7);

    JsonParse again = parseJson(writeJson(v));
    ASSERT_TRUE(again.value) << again.error;
    EXPECT_EQ(*again.value, v);
}

TEST(JsonValue, BadTextNamesLineAndColumn) {
    // The stray bracket is on the third line. The check leaves the column number open.
    JsonParse p = parseJson("{\n  \"a\": 1,\n  \"b\": ]\n}");
    EXPECT_FALSE(p.value);
    EXPECT_NE(p.error.find("line 3, column"), std::string::npos) << p.error;
}

TEST(JsonValue, WritesExpandedListsOneElementALineAndRoundsNumbers) {
    JsonValue doc;
    doc["name"] = "Office";
    JsonValue child;
    child["name"] = "Desk";
    // At three decimals 1/3 becomes 0.333, and -0.00001 rounds to zero, which must be written as 0
    // and not -0.
    child["position"] = JsonValue::Array{1.0 / 3.0, 2.0, -0.00001};
    JsonValue parent;
    parent["name"] = "Room";
    // Indexing creates the missing member, and push turns that empty value into an array.
    parent["children"].push(child);
    doc["objects"].push(parent);
    doc["objects"].push(JsonValue::object());
    JsonWriteStyle style;
    // Only lists under these keys are split over lines, so "position" stays on one.
    style.expand = {"objects", "children"};
    style.decimals = 3;
    EXPECT_EQ(writeJson(doc, style),
              "{\n"
              " \"name\": \"Office\",\n"
              " \"objects\": [\n"
              "  {\"name\": \"Room\", \"children\": [\n"
              "    {\"name\": \"Desk\", \"position\": [0.333, 2, 0]}\n"
              "   ]},\n"
              "  {}\n"
              " ]\n"
              "}\n");
}

TEST(JsonValue, EditsInPlace) {
    JsonValue v;
    v["a"] = 1;
    v["b"] = 2;
    // Assigning to an existing key replaces its value, even with another kind, so one member is
    // left after the erase.
    v["a"] = "one";
    v.erase("b");
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v.find("a")->asString(), "one");
    JsonValue list;
    list.push(1);
    list.push(2);
    ASSERT_NE(list.mutableItems(), nullptr);
    list.mutableItems()->erase(list.mutableItems()->begin());
    EXPECT_EQ(list.items().size(), 1u);
    // v is an object, and only an array has items to hand out.
    EXPECT_EQ(v.mutableItems(), nullptr);
}
