/*
 * Exercises the text helpers: numbered-placeholder formatting, conversion of printf patterns to
 * that placeholder syntax, float printing with trailing zeros trimmed, and version parsing. Most
 * tests walk a table and stream the pattern or value into the failure message, so a failing row
 * can be told apart. The formatter appends to the string it is given, which is why each row starts
 * with a fresh one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/text/Format.h"

namespace {

using namespace Gantry;

TEST(FormatString, PlaceholderTable) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // With two arguments, index 2 is out of range and is written back from the parsed number, not
    // from the source text: "{007}" comes out as "{7}", while "{001}" parses to 1 and gives "b".
    // An unclosed or odd brace is literal and scanning goes on after it, so the inner "{0}" of
    // "{1{0}}" still expands.
    const Case cases[] = {
        {"{0}{1}", "ab"},
        {"{1}{0}", "ba"},
        {"{2}", "{2}"},
        {"{007}", "{7}"},
        {"{001}", "b"},
        {"{ 0}", "{ 0}"},
        {"{x}", "{x}"},
        {"{", "{"},
        {"end {", "end {"},
        {"{0", "{0"},
        {"{}", "{}"},
        {"{1{0}}", "{1a}"},
        {"{{0}}", "{a}"},
        {"{99999999999}", "{99999999999}"},
        {"no placeholders", "no placeholders"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string out;
        FormatString(out, c.pattern, "a", "b");
        EXPECT_EQ(out, c.expected) << c.pattern;
    }
}

TEST(FormatString, ArgumentsPrintByKindAndAppend) {
    std::string out = ">";
    const char* nothing = nullptr;
    // INT_MIN has no positive counterpart in an int, so printing it by plain negation would
    // overflow.
    FormatString(out, "{0}|{1}|{2}|{3}|{4}", nothing, -45, 0, std::string("chars"), INT_MIN);
    EXPECT_EQ(out, "><NULL>|-45|0|chars|-2147483648");

    std::string twelve;
    // "{11}" must be read as eleven, not as index 1 and a stray digit; "{12}" is one past the last
    // argument and stays.
    FormatString(twelve, "{11}{10}{9}{8}{7}{6}{5}{4}{3}{2}{1}{0}{12}", "a", "b", "c", "d", "e", "f", "g", "h",
                 "i", "j", "k", "l");
    EXPECT_EQ(twelve, "lkjihgfedcba{12}");

    std::string none;
    FormatString(none, "{0} stays");
    EXPECT_EQ(none, "{0} stays");

    AsciiString ascii("=");
    FormatString(ascii, "{0}:{1}:{2}", AsciiString("name"), "x", 7);
    EXPECT_EQ(ascii, "=name:x:7");

    std::string nullChars;
    FormatAppendChars(nullChars, nullptr, 3);
    EXPECT_EQ(nullChars, "<NULL>");
}

TEST(ConvertPrintfFormat, ConversionTable) {
    struct Case {
        const char* pattern;
        const char* expected;
        int32_t count;
    };
    // A star takes an argument number of its own: "%-*.*f|%s" spends 0 and 1 on width and
    // precision, so the values become {2} and {3} and the count is 4. Unknown conversions are
    // copied and take no number.
    const Case cases[] = {
        {"%s has %d coins", "{0} has {1} coins", 2},
        {"%*d", "{1}", 2},
        {"%-*.*f|%s", "{2}|{3}", 4},
        {"100%%", "100%", 0},
        {"%q", "%q", 0},
        {"%-5q", "%-5q", 0},
        {"%", "%", 0},
        {"50%", "50%", 0},
        {"%08.3lf %+i %#x %llu %hhd %zu %Lg %c%p%n", "{0} {1} {2} {3} {4} {5} {6} {7}{8}{9}", 10},
        {"%ju %td %5s %.2e %X %o %G %a %A %F %E", "{0} {1} {2} {3} {4} {5} {6} {7} {8} {9} {10}", 11},
        {"plain", "plain", 0},
    };
    for (const Case& c : cases) {
        std::string out = "";
        EXPECT_EQ(ConvertPrintfFormat(c.pattern, out), c.count) << c.pattern;
        EXPECT_EQ(out, c.expected) << c.pattern;
    }
}

TEST(DebugPrintf, BuildsAndDropsWithoutTrouble) {
    DebugPrintf("%s is %d, %s", "x", 3, static_cast<const char*>(nullptr));
    DebugPrintf("%*d %", 4, 5);
}

TEST(FormatFloat, TrimsTrailingZeros) {
    struct Case {
        float value;
        unsigned decimals;
        const char* expected;
    };
    const Case cases[] = {
        {1.5f, 3, "1.5"},   {2.0f, 2, "2"},       {0.05f, 0, "0"},  {100.0f, 0, "100"},
        {100.0f, 5, "100"}, {-0.25f, 5, "-0.25"}, {0.1f, 5, "0.1"}, {1234.5678f, 2, "1234.57"},
    };
    for (const Case& c : cases) {
        char buffer[32];
        FormatFloat(buffer, sizeof buffer, c.value, c.decimals);
        EXPECT_STREQ(buffer, c.expected) << c.value;
    }
    char small[4];
    FormatFloat(small, sizeof small, 12.5f, 2);  // "12.50" cut to "12." then trimmed
    EXPECT_STREQ(small, "12");
}

TEST(FormatFloat, TrimOfAnUnterminatedBufferOnlyCuts) {
    // Four characters fill the array with no terminator, so the last zero is given up for one and
    // the remaining "1.0" is not trimmed further.
    char text[4] = {'1', '.', '0', '0'};
    TrimTrailingZeros(text, sizeof text);
    EXPECT_STREQ(text, "1.0");
    char noDot[] = "1000";
    TrimTrailingZeros(noDot, sizeof noDot);
    EXPECT_STREQ(noDot, "1000");
}

TEST(Version, ParseNeedsThreeNumbers) {
    // Starts non-zero to show that a failed parse resets the version.
    Version v(9, 9, 9);
    EXPECT_FALSE(ParseVersion("1.2", v));
    EXPECT_EQ(v, Version());
    EXPECT_TRUE(ParseVersion("1.2.3", v));
    EXPECT_EQ(v, Version(1, 2, 3));
    EXPECT_TRUE(ParseVersion("", v));
    EXPECT_EQ(v, kZeroVersion);
    EXPECT_FALSE(ParseVersion("abc", v));
}

}  // namespace
