/*
 * Checks that parsing accepts one complete JSON value per text and that the object reader returns
 * typed members or the caller's default. Parse failures leave a null value and an error text. The
 * object reader also remembers the first member that could not be read as asked, so a caller can
 * make many reads and check once at the end; a new parse resets that record.
 */
#include "engine/core/io/JsonReader.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace Gantry {
namespace {

// Nested(3) gives "[[[]]]", which is well formed, so depth is the only reason to refuse it.
std::string Nested(int depth) {
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
};

TEST(JsonReader, ParsesWholeTextsAndRefusesTheRest) {
    const ParseCase cases[] = {
        {"object", R"({"a": 1, "b": [true, null, "x"]})", true},
        {"bare number", "12", true},
        {"trailing white space", "{}\n\t ", true},
        {"comment skipped", "// note\n{\"a\": 1}", true},
        // The documents written before this reader may carry one.
        {"trailing comma in an array", "[1,]", true},
        {"deepest allowed nesting", Nested(kJsonMaxDepth), true},
        {"huge integer reads as a real", "123456789012345678901234567890", true},
        {"number beyond a double", "1e400", false},
        {"empty", "", false},
        {"white space only", "   ", false},
        {"unclosed", "{\"a\": 1", false},
        {"trailing garbage", "{} x", false},
        {"second value", "{}{}", false},
        {"nesting past the limit", Nested(kJsonMaxDepth + 1), false},
        {"very deep nesting", Nested(100000), false},
        {"bad escape", R"("\q")", false},
    };
    for (const ParseCase& c : cases) {
        // Starts as 17 so that the null check below proves a failed parse overwrites the old
        // value.
        Json::Value value(17);
        std::string error;
        EXPECT_EQ(ParseJson(c.text, value, &error), c.ok) << c.name;
        if (!c.ok) {
            EXPECT_TRUE(value.isNull()) << c.name;
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

TEST(JsonReader, TextAfterANulIsRefused) {
    Json::Value value;
    // The explicit length keeps the NUL and the text behind it in the view; built from the pointer
    // alone it would end after "{}" and parse.
    EXPECT_FALSE(ParseJson(std::string_view("{}\0{}", 5), value));
}

TEST(JsonObjectReader, TypedGettersReportTheFirstBadMember) {
    JsonObjectReader reader;
    ASSERT_TRUE(reader.Parse(R"({"name": "Ada", "count": 7, "big": 4294967296, "half": 0.5,
                               "flag": true, "huge": 123456789012345678901234567890, "list": [1]})"));
    // The length limit is inclusive: "Ada" fits 3, while the limit of 2 further down makes it too
    // long.
    EXPECT_EQ(reader.GetString("name", 3), "Ada");
    EXPECT_EQ(reader.GetInt("count"), 7);
    EXPECT_DOUBLE_EQ(reader.GetDouble("half"), 0.5);
    // An integer may be read as a double, but 0.5 may not be read as an int.
    EXPECT_DOUBLE_EQ(reader.GetDouble("count"), 7.0);
    EXPECT_TRUE(reader.GetBool("flag"));
    // An absent member gives the default and does not count as bad.
    EXPECT_EQ(reader.GetInt("absent", 3), 3);
    EXPECT_FALSE(reader.HasBadMember());

    // Each bad read gives the caller's default and names the member.
    struct BadCase {
        const char* key;
        const char* problem;
        std::function<bool(JsonObjectReader&)> readGivesDefault;
    };
    // 4294967296 is 2 to the power 32, one past the largest unsigned 32-bit value, so GetInt
    // refuses it rather than cutting it down to 0.
    const BadCase bad[] = {
        {"big", kJsonWrongType, [](JsonObjectReader& r) { return r.GetInt("big", -1) == -1; }},
        {"half", kJsonWrongType, [](JsonObjectReader& r) { return r.GetInt("half", -1) == -1; }},
        {"huge", kJsonWrongType, [](JsonObjectReader& r) { return r.GetInt("huge", -1) == -1; }},
        {"name", kJsonTooLong, [](JsonObjectReader& r) { return r.GetString("name", 2, "d") == "d"; }},
        {"flag", kJsonWrongType, [](JsonObjectReader& r) { return r.GetDouble("flag", 1.5) == 1.5; }},
        {"list", kJsonWrongType, [](JsonObjectReader& r) { return r.GetBool("list", true); }},
        {"count", kJsonWrongType, [](JsonObjectReader& r) { return r.GetString("count", 9, "d") == "d"; }},
    };
    for (const BadCase& c : bad) {
        // A fresh reader for each case, since the first bad member sticks and would hide the later
        // ones.
        JsonObjectReader r(reader.GetValue());
        EXPECT_TRUE(c.readGivesDefault(r)) << c.key;
        EXPECT_EQ(r.GetBadMember(), c.key);
        EXPECT_STREQ(r.GetBadMemberProblem(), c.problem) << c.key;
    }

    // The first bad member is kept; a good read after it does not clear it.
    JsonObjectReader r(reader.GetValue());
    // "name" is a string and becomes the recorded member; the wrong read of "count" after it
    // changes nothing.
    r.GetInt("name");
    r.GetString("count", 10);
    EXPECT_EQ(r.GetInt("count"), 7);
    EXPECT_EQ(r.GetBadMember(), "name");
}

TEST(JsonObjectReader, NonObjectsHaveNoMembers) {
    JsonObjectReader reader;
    // The text is valid JSON, but the reader takes only an object at the top and keeps nothing of
    // the array.
    EXPECT_FALSE(reader.Parse("[1, 2]"));
    EXPECT_TRUE(reader.GetValue().isNull());
    EXPECT_FALSE(reader.Has("0"));
    EXPECT_FALSE(reader.Parse("{"));
    EXPECT_EQ(reader.GetInt("a", 9), 9);
    EXPECT_FALSE(reader.HasBadMember());

    // Handing over a value that is not an object gives an empty object, whereas a failed Parse
    // leaves null.
    JsonObjectReader fromArray{Json::Value(Json::arrayValue)};
    EXPECT_TRUE(fromArray.GetValue().isObject());
    EXPECT_FALSE(fromArray.Has("a"));

    // A null member is there, and has the wrong type for every getter.
    ASSERT_TRUE(reader.Parse(R"({"a": null})"));
    EXPECT_TRUE(reader.Has("a"));
    EXPECT_EQ(reader.GetString("a", 10, "x"), "x");
    EXPECT_TRUE(reader.HasBadMember());
    // A new parse starts clean.
    ASSERT_TRUE(reader.Parse("{}"));
    EXPECT_FALSE(reader.HasBadMember());
}

}  // namespace
}  // namespace Gantry
