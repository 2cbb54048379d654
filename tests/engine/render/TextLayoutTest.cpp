#include "engine/render/TextLayout.h"

#include "engine/render/Font.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>

namespace {

using namespace Gantry;

// Every character advances 10 (11 with the layout's one-pixel gap); no kerning.
class FixedFont : public Font {
public:
    FixedFont() : Font(FontManager::GetInstance()) {}
    std::unique_ptr<Glyph> GetGlyphMetrics(uint32_t code, float size) override {
        auto g = std::make_unique<Glyph>();
        g->code = code;
        g->size = size;
        g->advanceX = 10;
        g->font = this;
        return g;
    }
    float GetKerning(uint32_t, uint32_t, float) override { return 0; }
};

std::string Join(const std::vector<AsciiString>& lines) {
    std::string s;
    for (const AsciiString& l : lines) s += "[" + std::string(l.CStr()) + "]";
    return s;
}

TEST(TextLayout, WrapsByTheBreakRules) {
    FixedFont font;
    struct Case {
        const char* text;
        float width;
        const char* lines;
        bool forced;
    };
    const Case cases[] = {
        {"Hello, world", 100, "[Hello,][world]", false},  // the space belongs to neither line
        {"abcdefgh", 50, "[abcd][efgh]", true},           // cut before the overflowing character
        {"abc", 5, "[abc]", true},                        // the first character alone overflows
        {"ab\ncd", -1, "[ab][cd]", false},                // a line feed ends the line
        {"\nab", -1, "[][ab]", false},                    // an empty first line
        {"\xE3\x81\x82\xE3\x81\x82\xE3\x80\x82", 25, "[\xE3\x81\x82][\xE3\x81\x82\xE3\x80\x82]",
         false},  // U+3002 never starts
        {"\xE3\x81\x82\xE3\x80\x8C\xE3\x81\x82", 25, "[\xE3\x81\x82][\xE3\x80\x8C\xE3\x81\x82]",
         false},                                      // U+300C never ends
        {"well-known", 60, "[well-][known]", false},  // a break after the hyphen
    };
    for (const Case& c : cases) {
        std::vector<AsciiString> lines;
        std::vector<int> starts;
        const bool forced = WrapText(font, 12, c.text, 0, c.width, lines, starts);
        EXPECT_EQ(Join(lines), c.lines) << c.text;
        EXPECT_EQ(forced, c.forced) << c.text;
    }
    std::vector<AsciiString> lines;
    std::vector<int> starts;
    WrapText(font, 12, "Hello, world", 0, 100, lines, starts);
    EXPECT_EQ(starts, (std::vector<int>{0, 7}));
    EXPECT_FALSE(WrapText(font, 12, "", 0, 10, lines, starts));
    EXPECT_TRUE(lines.empty());
}

TEST(TextLayout, BreakTableAndRanges) {
    EXPECT_TRUE(IsNoBreakStart(0x3002));
    EXPECT_TRUE(IsNoBreakEnd(0x300C));
    for (uint32_t both : {0x0027u, 0x002Fu, 0x00B7u, 0xFFE0u}) {
        EXPECT_TRUE(IsNoBreakStart(both) && IsNoBreakEnd(both)) << both;
    }
    EXPECT_FALSE(IsNoBreakStart('a'));
    EXPECT_TRUE(IsCjkCodePoint(0x3042));
    EXPECT_TRUE(IsCjkCodePoint(0xAC00));
    EXPECT_FALSE(IsCjkCodePoint(0xFFDD));
    const uint32_t text[] = {0x3042, 0x3042};
    EXPECT_FALSE(CanBreakBefore(text, 2, 0));
    EXPECT_TRUE(CanBreakBefore(text, 2, 1));
    // An opening quote after a space keeps to the word after it; a closing
    // quote before a space keeps to the word before it.
    const uint32_t opening[] = {' ', '"', 0x3042};
    EXPECT_FALSE(CanBreakBefore(opening, 3, 2));
    const uint32_t closing[] = {0x3042, '"', ' '};
    EXPECT_FALSE(CanBreakBefore(closing, 3, 1));
    const uint32_t plain[] = {0x3042, '"', 0x3042};
    EXPECT_TRUE(CanBreakBefore(plain, 3, 1));
    EXPECT_TRUE(CanBreakBefore(plain, 3, 2));
    // No break before a space that a no-start character follows.
    const uint32_t bang[] = {0x3042, ' ', '!'};
    EXPECT_FALSE(CanBreakBefore(bang, 3, 1));
    // Latin letters break only after a hyphen.
    const uint32_t latin[] = {'a', '-', 'b', 'c'};
    EXPECT_TRUE(CanBreakBefore(latin, 4, 2));
    EXPECT_FALSE(CanBreakBefore(latin, 4, 3));
}

TEST(TextLayout, ShrinkingStopsAtFiveAndNeedsWrapping) {
    FixedFont font;
    std::vector<AsciiString> lines;
    std::vector<int> starts;
    TextFitRequest request;
    request.size = 12;
    request.width = 30;
    request.maxLines = 1;
    EXPECT_EQ(FitTextSize(font, "one two three", request, lines, starts), 5.0f);  // still three lines
    request.wraps = false;
    EXPECT_EQ(FitTextSize(font, "one two three", request, lines, starts), 12.0f);
    EXPECT_EQ(lines.size(), 1u);
    // With a ladder the sizes come from it, below the requested one, largest first.
    request.wraps = true;
    const std::vector<int> ladder = {8, 10, 12, 16};
    request.sizeLadder = &ladder;
    EXPECT_EQ(FitTextSize(font, "one two three", request, lines, starts), 8.0f);
    request.maxLines = 0;
    request.width = 100;
    EXPECT_EQ(FitTextSize(font, "one two", request, lines, starts), 12.0f);
    // Height fitting: lines x size + (lines - 1) x gap must come below the box.
    request.sizeLadder = nullptr;
    request.width = -1;
    EXPECT_EQ(FitSizeToHeight(font, "a\nb\nc", request, 2, 100), 12.0f);  // 3 x 12 + 4 = 40
    EXPECT_EQ(FitSizeToHeight(font, "a\nb\nc", request, 2, 40), 11.0f);
    EXPECT_EQ(FitSizeToHeight(font, "a\nb\nc", request, 2, 30), 8.0f);  // 3 x 8 + 4 = 28 < 30
    EXPECT_EQ(FitSizeToHeight(font, "a\nb\nc", request, 2, 28), 7.0f);
    EXPECT_EQ(FitSizeToHeight(font, "a\nb\nc", request, 2, 1), 6.0f);
}

TEST(TextLayout, PlaceLinesByAlignment) {
    const std::vector<InkBox> two = {{0, 10, 40, -2}, {0, 9, 20, -3}};
    struct Case {
        uint32_t flags;
        std::vector<LinePosition> expected;
    };
    auto pos = [](int x, int y) { return LinePosition{x, y}; };
    // Effective 12, requested 12, gap 2: h = 14; box 100 x 50.
    const Case cases[] = {
        {0x40, {pos(0, -12), pos(0, -26)}},                                          // baseline
        {0x02, {pos(60, -7 - 6 + 2), pos(80, -7 - 14 - 6 + 3)}},                     // top, right
        {0x03 | 0x0C, {pos(30, -6 + 14 - 25 - 7), pos(40, -6 + 14 - 25 - 7 - 14)}},  // centred both ways
        {0x08, {pos(0, -50 + 2), pos(0, -50 + 2 + 14)}},                             // bottom
    };
    for (const Case& c : cases) {
        LinePlacement p;
        p.flags = c.flags;
        p.effectiveSize = 12;
        p.lineGap = 2;
        p.boxWidth = 100;
        p.boxHeight = 50;
        const std::vector<LinePosition> got = PlaceLines(two, p);
        ASSERT_EQ(got.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].x, c.expected[i].x) << c.flags << " line " << i;
            EXPECT_EQ(got[i].y, c.expected[i].y) << c.flags << " line " << i;
        }
    }
    LinePlacement p;
    p.effectiveSize = 12;
    p.boxWidth = 30;
    p.boxHeight = 50;
    p.flags = 0x20;  // keeps the end of an over-wide line visible
    p.offsetX = 5.7f;
    EXPECT_EQ(PlaceLines({{0, 10, 40, -2}}, p)[0].x, -4);  // 30 - 40 + 5.7, truncated
    p.simpleCentring = true;
    EXPECT_EQ(PlaceLines({{0, 10, 40, -2}}, p)[0].y, -25 - 8);
    p.flags = 0;
    p.firstLineInkTop = true;
    p.reverseLineOrder = true;
    const auto reversed = PlaceLines(two, p);
    EXPECT_EQ(reversed[1].y, -10);
    EXPECT_TRUE(PlaceLines({}, p).empty());
    // A shrunk text closes its lines up by half the size it lost: 9 + 2 - 2.5, truncated.
    p = LinePlacement{};
    p.flags = 0x40;
    p.effectiveSize = 9;
    p.requestedSize = 14;
    p.lineGap = 2;
    const auto stacked = PlaceLines(two, p);
    EXPECT_EQ(stacked[0].y, -9);
    EXPECT_EQ(stacked[1].y, -9 - 8);
}

// A screen's box may be as wide and high as an int holds (2^31 as a float):
// places past the int range take its nearest end. Floats of that size step
// by 64 or more, so the lines' own few pixels are lost in them.
TEST(TextLayout, PlacesInABoxAsLargeAsAnIntStopAtItsEnds) {
    const std::vector<InkBox> two = {{0, 10, 40, -2}, {0, 9, 20, -3}};
    const float most = float(INT32_MAX);
    const struct {
        uint32_t flags;
        int x, y;  // both lines
    } cases[] = {
        {0x02, INT32_MAX, 0},                    // right: x = 2^31 - the ink width
        {0x03 | 0x0C, 1073741824, -1073741824},  // centred: half of the box either way
        {0x08, 0, INT32_MIN},                    // bottom: y = -2^31 - the ink's bottom
    };
    for (const auto& c : cases) {
        LinePlacement p;
        p.flags = c.flags;
        p.effectiveSize = 12;
        p.lineGap = 2;
        p.boxWidth = most;
        p.boxHeight = most;
        const std::vector<LinePosition> got = PlaceLines(two, p);
        ASSERT_EQ(got.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(got[i].x, c.x) << c.flags << " line " << i;
            if (c.y != 0) EXPECT_EQ(got[i].y, c.y) << c.flags << " line " << i;
        }
    }
}

// Centred lines of a size near the int range: the first line's place is
// taken in 64 bits (half of count x h is past the range with two lines), the
// others are worked out from it there, and only each line's own place past the
// range takes its nearest end. Floats there step by 64.
TEST(TextLayout, CentredLinesOfASizeNearTheIntRange) {
    const struct {
        size_t count;
        std::vector<double> ys;
    } cases[] = {
        {2, {-6 + 1.5e9 - 50 - 7.5e8, -6 + 1.5e9 - 50 - 7.5e8 - 1.5e9}},
        {4, {INT32_MAX, -6 + 3e9 - 50 - 7.5e8 - 1.5e9, -6 + 3e9 - 50 - 7.5e8 - 3e9, INT32_MIN}},
    };
    for (const auto& c : cases) {
        const std::vector<InkBox> lines(c.count, InkBox{0, 10, 40, -2});
        LinePlacement p;
        p.flags = 0x0C;
        p.effectiveSize = 1.5e9f;
        p.requestedSize = 1.5e9f;
        p.boxWidth = 100;
        p.boxHeight = 100;
        const std::vector<LinePosition> got = PlaceLines(lines, p);
        ASSERT_EQ(got.size(), c.count);
        for (size_t i = 0; i < c.count; ++i) EXPECT_NEAR(got[i].y, c.ys[i], 64) << c.count << " line " << i;
    }
}

TEST(TextLayout, MarkupColoursAndStripsTags) {
    EXPECT_EQ(ParseMarkupMode("Colourise"), 1);
    EXPECT_EQ(ParseMarkupMode("StripTagsOnly"), 2);
    EXPECT_EQ(ParseMarkupMode("colourise"), 0);
    TextMarkup markup;
    const Colour red(255, 0, 0, 255);
    markup.SetNamedColour("red", red);
    AsciiString text("A<red>BC</red>D<blue>E</>F<>G>H");
    markup.Parse(text);
    EXPECT_STREQ(text.CStr(), "ABCDEFG>H");
    Colour c;
    EXPECT_FALSE(markup.GetColour(0, &c));
    EXPECT_TRUE(markup.GetColour(1, &c) && c.r == 255 && c.g == 0);
    EXPECT_TRUE(markup.GetColour(2, &c));
    EXPECT_FALSE(markup.GetColour(3, &c));
    EXPECT_FALSE(markup.GetColour(4, &c));  // a name without a colour leaves it uncoloured
    AsciiString nested("x<<a>b>y");
    markup.Parse(nested);
    EXPECT_STREQ(nested.CStr(), "xy");
    AsciiString empty("");
    markup.Parse(empty);
    EXPECT_STREQ(empty.CStr(), "");
}

}  // namespace
