/*
 * Fixes the number tables and the text format behind input bindings. A line of the form
 * name:inputs;kinds becomes a declaration with the hashed name, a list of input codes and a mask
 * of event kinds. ExpectParse runs a table of texts through the parser, many of them incomplete or
 * malformed, to fix what is dropped and what carries over from the line before. The event tests
 * check how the type bits choose the input code, how events print, and that ids count up.
 */
#include "engine/platform/input/InputBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text/HashName.h"
#include "engine/platform/input/InputEvent.h"

namespace {

using Gantry::BindingDeclaration;
using Gantry::HashName;

uint32_t H(const char* s) {
    return HashName(s);
}

TEST(InputBindings, NameTables) {
    // Codes lie in consecutive blocks, so a numbered name is the block's base plus its number:
    // Touch16 is 136 + 16 = 152, and the next code, 153, starts the X axes.
    EXPECT_EQ(Gantry::LookupInputCode(H("MouseButton1")), 126u);
    EXPECT_EQ(Gantry::LookupInputCode(H("MouseButton8")), 133u);
    EXPECT_EQ(Gantry::LookupInputCode(H("MouseAxisZ")), 136u);
    EXPECT_EQ(Gantry::LookupInputCode(H("touch16")), 152u);  // case does not matter
    EXPECT_EQ(Gantry::LookupInputCode(H("TouchAxisX1")), 153u);
    EXPECT_EQ(Gantry::LookupInputCode(H("TouchAxisY16")), 184u);
    EXPECT_EQ(Gantry::LookupInputCode(H("AccelAxisZ")), 187u);
    EXPECT_EQ(Gantry::LookupInputCode(H("Pointer")), 219u);
    // 0 stands for an unknown name. Touch17 is one past the last touch and must not run on into
    // 153, which is TouchAxisX1.
    EXPECT_EQ(Gantry::LookupInputCode(H("Touch17")), 0u);
    // Kinds are single bits, so several fit in one mask.
    EXPECT_EQ(Gantry::LookupEventKind(H("pressed")), 1u);
    EXPECT_EQ(Gantry::LookupEventKind(H("DOWN")), 2u);
    EXPECT_EQ(Gantry::LookupEventKind(H("released")), 4u);
    EXPECT_EQ(Gantry::LookupEventKind(H("up")), 8u);
    EXPECT_EQ(Gantry::LookupEventKind(H("move")), 16u);
    EXPECT_EQ(Gantry::LookupEventKind(H("moved")), 0u);
}

// `kinds` is the OR of the kind bits: pressed and released together give 1 + 4 = 5.
struct Expected {
    const char* name;
    std::vector<uint32_t> codes;
    uint32_t kinds;
};

void ExpectParse(const std::string& text, const std::vector<Expected>& expected, const char* what) {
    std::vector<BindingDeclaration> got = Gantry::ParseBindings(text.data(), text.size());
    // Guards the indexing below. A failure leaves only this helper, so the remaining cases still
    // run.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, H(expected[i].name)) << what << " line " << i;
        EXPECT_EQ(got[i].codes, expected[i].codes) << what << " line " << i;
        EXPECT_EQ(got[i].kinds, expected[i].kinds) << what << " line " << i;
    }
}

TEST(InputBindings, ParserTable) {
    // Has to outlive the table, because its Expected entry keeps a bare pointer to these
    // characters.
    const std::string longName(300, 'n');
    // The carry-over cases rest on which separator is missing. In "B;up" there is no ':', so the
    // name stays A and "B" joins the inputs as an unknown code, giving {137, 0}. In "B:Touch2,"
    // there is no ';', so the kinds of the line before, down (2), still hold.
    struct Case {
        const char* what;
        std::string text;
        std::vector<Expected> expected;
    } cases[] = {
        {"one line", "PointerPressed:MouseButton1;pressed\n", {{"PointerPressed", {126}, 1}}},
        {"CR LF", "A:Touch1;pressed\r\nB:Touch2;up\r\n", {{"A", {137}, 1}, {"B", {138}, 8}}},
        {"last line without newline", "A:Touch1;pressed\nB:Touch2;up", {{"A", {137}, 1}, {"B", {138}, 8}}},
        {"last line without ';' is dropped", "A:Touch1;pressed\nB:Touch2", {{"A", {137}, 1}}},
        {"last line without ':' is dropped", "A:Touch1;pressed\nTouch2;up", {{"A", {137}, 1}}},
        {"same name twice", "A:Touch1;pressed\nA:Touch2;pressed\n", {{"A", {137}, 1}, {"A", {138}, 1}}},
        {"name and inputs carry over", "A:Touch1;down\nB;up\n", {{"A", {137}, 2}, {"A", {137, 0}, 8}}},
        {"kinds carry over until ';'", "A:Touch1;down\nB:Touch2,\n", {{"A", {137}, 2}, {"B", {138}, 2}}},
        {"spaces and tabs never end a token",
         " Pointer Move\t: Mouse AxisX , MouseAxisY ; move\n",
         {{"PointerMove", {134, 135}, 16}}},
        {"several kinds", "A:Touch1;pressed,released,bogus\n", {{"A", {137}, 5}}},
        {"unknown input gives code 0", "A:Nothing;up\n", {{"A", {0}, 8}}},
        {"unknown kinds declare nothing", "A:Touch1;bogus\n", {}},
        {"high and control bytes dropped", "A\xC3\x01:Touch1\xFF;up\n", {{"A", {137}, 8}}},
        {"names longer than 255 bytes", longName + ":Touch3;down\n", {{longName.c_str(), {139}, 2}}},
        {"empty file", "", {}},
        {"blank lines", "\n\r\n\n", {}},
    };
    for (const Case& c : cases) ExpectParse(c.text, c.expected, c.what);
}

TEST(InputEvent, CodesAndTexts) {
    Gantry::InputEvent e;
    // Buttons and axes report the stored code unchanged.
    e.type = Gantry::kInputButton | Gantry::kInputDown;
    e.code = 137;
    EXPECT_EQ(e.GetInputCode(), 137u);
    e.type = Gantry::kInputAxis | Gantry::kInputMoved;
    e.code = 153;
    EXPECT_EQ(Gantry::InputEvent::GetInputCode(e), 153u);
    // A pointer event ignores `code`, still 153 here, and reports 219; combined with the axis bit
    // below it has no code and gives 0.
    e.type = Gantry::kInputPointer | Gantry::kInputPressed;
    EXPECT_EQ(e.GetInputCode(), 219u);
    e.type = Gantry::kInputPointer | Gantry::kInputAxis;
    EXPECT_EQ(e.GetInputCode(), 0u);
    e.type = Gantry::kInputAxis2D;
    EXPECT_EQ(e.GetInputCode(), 0u);

    // 0x10002 is 65536 + 2: the high bit prints as BUTTON and the kind bit 2 as DOWN.
    EXPECT_STREQ(Gantry::InputEvent::TypeToString(0x10002).CStr(), "{ value=65538, DOWN, BUTTON }");
    e.type = 0x10002;
    e.timeStamp = 7;
    EXPECT_STREQ(Gantry::InputEvent::ToString(e).CStr(),
                 "InputEvent\n{\n  eventType = { value=65538, DOWN, BUTTON };\n  timeStamp = 7;\n}");
}

TEST(InputEvent, EventIdsAreNeverZeroAndIncrease) {
    // Compared with each other and not with fixed numbers, since earlier tests in the same process
    // may already have drawn ids.
    uint32_t a = Gantry::NextInputEventId();
    uint32_t b = Gantry::NextInputEventId();
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, a + 1);
}

}  // namespace
