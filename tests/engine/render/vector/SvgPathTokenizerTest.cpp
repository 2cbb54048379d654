/*
 * Checks how path text is cut into tokens, one per Next call, each holding the command letter in
 * force and a number. A helper turns a whole text into a list of strings so that a table of inputs
 * can be compared directly. The other tests call a tokenizer step by step to see the state left
 * after a failed read, a mismatched command or an overlong run, and to show that numbers read the
 * same under another locale.
 */
#include "engine/render/vector/SvgPathTokenizer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <utility>
#include <vector>

namespace {

using Gantry::SvgPathTokenizer;

// Every token as "C:number" until Next gives false.
std::vector<std::string> Tokens(const char* text, size_t limit = 16) {
    SvgPathTokenizer t;
    t.SetPath(text);
    std::vector<std::string> out;
    // The limit ends the loop even if Next keeps giving true, so such an error shows as a wrong
    // list and not as a hang.
    while (out.size() < limit && t.Next()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%c:%g", t.LastCommand() ? t.LastCommand() : '_', t.LastNumber());
        out.emplace_back(buf);
    }
    return out;
}

// A letter stays in force until the next one, so "M10-20" gives two M tokens, split at the sign. A
// letter with no number after it still makes a token and repeats the last number: "M 10,20 L" ends
// in L:20.
TEST(SvgPathTokenizer, SplitsCommandsAndNumbers) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"M10-20", {"M:10", "M:-20"}},
        {"1e-5", {"_:1", "_:-5"}},
        {"M 10,20 L", {"M:10", "M:20", "L:20"}},
        {"M10 #", {"M:10"}},
        {"0.5.5", {"_:0.5"}},
        {".", {"_:0"}},
        {"+5 -.5e1", {"_:5", "_:-5"}},
        {"--5", {"_:0"}},
        {"\t\r\n", {}},
        {"", {}},
        {"l2.5E2z", {"l:250", "z:250"}},
        {"M\x80", {"M:0"}},
        {"\xff", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Tokens(text), expected) << text;
}

TEST(SvgPathTokenizer, StopsForGoodAtAnUnknownCharacter) {
    SvgPathTokenizer t;
    EXPECT_FALSE(t.Next());  // no text
    t.SetPath("M10 #5");
    ASSERT_TRUE(t.Next());
    EXPECT_FALSE(t.Next());
    EXPECT_FALSE(t.Next());
    EXPECT_EQ(t.LastNumber(), 10.0);
    EXPECT_EQ(t.NextNumber('M'), 0.0);
}

TEST(SvgPathTokenizer, NextNumberChecksTheCommand) {
    SvgPathTokenizer t;
    t.SetPath("M1 2 L3");
    EXPECT_EQ(t.NextNumber('M'), 1.0);
    EXPECT_EQ(t.NextNumber('M'), 2.0);
    EXPECT_EQ(t.NextNumber('M'), 0.0);  // the L token is consumed anyway
    EXPECT_EQ(t.LastCommand(), 'L');
    EXPECT_EQ(t.LastNumber(), 3.0);
    // A new path clears the command and number left by the old one.
    t.SetPath("5");
    EXPECT_EQ(t.LastCommand(), 0);
    EXPECT_EQ(t.LastNumber(), 0.0);
}

TEST(SvgPathTokenizer, LongSignRunFillsTheBufferThenContinues) {
    const std::string pluses(300, '+');
    SvgPathTokenizer t;
    t.SetPath(pluses.c_str());
    int tokens = 0;
    while (t.Next()) {
        EXPECT_EQ(t.LastNumber(), 0.0);
        ++tokens;
    }
    EXPECT_EQ(tokens, 2);  // 255 then 45
}

TEST(SvgPathTokenizer, NumbersIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied at once because a later setlocale call may overwrite the string behind
    // the pointer.
    const std::string saved = old ? old : "C";
    // A comma-decimal locale, when the machine has one.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    SvgPathTokenizer t;
    t.SetPath("M1.5");
    ASSERT_TRUE(t.Next());
    EXPECT_EQ(t.LastNumber(), 1.5);
    EXPECT_EQ(Gantry::ParseLeadingDouble("-2.25e1x"), -22.5);
    EXPECT_EQ(Gantry::ParseLeadingDouble("1e999"), __builtin_huge_val());
    EXPECT_EQ(Gantry::ParseLeadingDouble("1e-999"), 0.0);
    if (switched) std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
