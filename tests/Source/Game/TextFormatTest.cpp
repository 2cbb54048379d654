/*
 * Checks the two ways the game turns numbers into text: grouped for display by a given or current
 * display locale, and plain C forms for files, whatever the locale. URL escaping and query strings
 * are covered too. The display locale is shared state, so the test that changes it restores it and
 * also checks that the global C++ locale was not touched.
 */
#include <gtest/gtest.h>

#include <locale>

#include "Source/Game/TextFormat.h"

namespace Tunemoor {

namespace {

struct Grouping : std::numpunct<char> {
    Grouping(char sep) : sep(sep) {}
    char do_thousands_sep() const override { return sep; }
    // One byte of value 3, not the digit '3': groups of three, repeated to the left.
    std::string do_grouping() const override { return "\3"; }
    char sep;
};

TEST(TextFormat, UrlEncode) {
    EXPECT_EQ(UrlEncode("a b&c"), "a%20b%26c");
    EXPECT_EQ(UrlEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(UrlEncode("\xC3\xA9"), "%C3%A9");
    // The length is given because the text starts with a null byte, at which a plain literal would
    // end.
    EXPECT_EQ(UrlEncode(std::string("\0/", 2)), "%00%2F");
}

TEST(TextFormat, QueryString) {
    // Pairs come out sorted by key, not in the order given, and each one ends in an ampersand, the
    // last included.
    EXPECT_EQ(BuildQueryString({{"code", "AB 1"}, {"a", "x"}}), "a=x&code=AB%201&");
    EXPECT_EQ(BuildQueryString({}), "");
}

// Puts back the display locale the test found (the environment's), also
// when an assertion ends the test early, so later tests see the game's own.
struct DisplayLocaleRestorer {
    const std::locale before = GetDisplayLocale();
    ~DisplayLocaleRestorer() { SetDisplayLocale(before); }
};

TEST(TextFormat, LocalisedNumbersUseAnExplicitLocale) {
    const std::string globalBefore = std::locale().name();
    const DisplayLocaleRestorer restorer;
    // The locale takes ownership of the facet, so the new has no matching delete here.
    std::locale english(std::locale::classic(), new Grouping(','));
    std::locale german(std::locale::classic(), new Grouping('.'));
    EXPECT_STREQ(FormatNumberLocalized(1234567, english).CStr(), "1,234,567");
    EXPECT_STREQ(FormatNumberLocalized(-1234567, english).CStr(), "-1,234,567");
    EXPECT_STREQ(FormatNumberLocalized(1234567, german).CStr(), "1.234.567");
    EXPECT_STREQ(FormatNumberLocalized(999, english).CStr(), "999");
    SetDisplayLocale(german);
    EXPECT_STREQ(FormatNumberLocalized(10000).CStr(), "10.000");
    SetDisplayLocale(std::locale::classic());
    EXPECT_STREQ(FormatNumberLocalized(10000).CStr(), "10000");
    EXPECT_EQ(std::locale().name(), globalBefore);
}

TEST(TextFormat, FileNumbersAreCForms) {
    EXPECT_EQ(FormatIntC(-1234567), "-1234567");
    EXPECT_EQ(FormatFloatC(7.0f), "7.000000");
    EXPECT_EQ(FormatFloatC(-0.5f), "-0.500000");
    EXPECT_EQ(ParseIntC("12.7"), 12);
    EXPECT_EQ(ParseIntC("  -42x"), -42);
    EXPECT_EQ(ParseIntC("junk"), 0);
    // A number past the int range gives 0, not the nearest limit.
    EXPECT_EQ(ParseIntC("99999999999"), 0);
}

}  // namespace

}  // namespace Tunemoor
