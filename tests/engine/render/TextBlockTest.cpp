#include "engine/render/TextBlock.h"

#include "engine/core/math/MathUtil.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/testing/SystemFonts.h"

#include <cmath>
#include <filesystem>
#include <limits>

namespace {

using namespace Gantry;

const char* kTextBlockFont = Gantry::Testing::kDejaVuSans;

class TextBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        TUNEMOOR_REQUIRE_FONTS(kTextBlockFont);
        RenderTest::ResetRenderer();
        const std::string scratch = RenderTest::MountScratch("base");
        std::filesystem::create_directories(scratch + "/fontstruetype");
        std::filesystem::copy_file(kTextBlockFont, scratch + "/fontstruetype/default-font.ttf");
        ASSERT_TRUE(manager().Init(1.0f, 1.0f, 1, false));
        font_ = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
        ASSERT_TRUE(font_->IsLoaded());
    }
    void TearDown() override {
        manager().YSign = 1.0f;
        manager().ExtraSpacing = 0;
        manager().Shutdown();
        manager().SetScale(1.0f);
        RenderTest::ResetRenderer();
    }
    static FontManager& manager() { return FontManager::GetInstance(); }

    Font* font_ = nullptr;
};

bool Near(const UIVertex& v, const Colour& c) {
    return std::fabs(v.r - c.r) < 1 && std::fabs(v.g - c.g) < 1 && std::fabs(v.b - c.b) < 1;
}

TEST_F(TextBlockTest, SettingTheSameTextKeepsTheBlockClean) {
    TextBlock block(font_, 24, 200, 50, 0, 0, 0);
    block.SetText("Hello");
    block.Update();
    EXPECT_FALSE(block.IsDirty());
    block.SetText("Hello");
    EXPECT_FALSE(block.IsDirty());
    block.SetText("Hello!");
    EXPECT_TRUE(block.IsDirty());

    std::map<AsciiString, Colour, AsciiStringLess> named;
    named[AsciiString("red")] = kColourRed;
    block.SetNamedColours(named);
    block.SetMarkupMode(1);
    block.SetText("A<red>BC</red>D");
    EXPECT_STREQ(block.GetText(), "ABCD");
    block.Update();
    block.SetText("ABCD");  // compared with the text as shown: nothing changes
    EXPECT_FALSE(block.IsDirty());
    block.SetText("A<red>BC</red>D");  // the tags make it another text
    EXPECT_TRUE(block.IsDirty());
    EXPECT_STREQ(block.GetText(), "ABCD");
    block.Update();
    // The marked glyphs keep their colour through the text layer.
    const GlyphRun* text = block.GetLine(0).GetLayer(TextLine::kText);
    ASSERT_EQ(text->GetGlyphCount(), 4u);
    const GlyphBatch& batch = text->GetBatches()[0];
    EXPECT_TRUE(Near(batch.vertices[0], kColourWhite));
    EXPECT_TRUE(Near(batch.vertices[6], kColourRed));
    EXPECT_TRUE(Near(batch.vertices[12], kColourRed));
    EXPECT_TRUE(Near(batch.vertices[18], kColourWhite));
}

// Lines advance by e + g - (s - e) / 2, whole pixels; the first stands at its
// size with its capitals on the box top. Glyphs are rasterised at points of
// 100 dpi, so a gap of the em's excess over the size keeps tall letters of one
// line out of the line above: the gap the screens give their stacked texts.
TEST_F(TextBlockTest, StackedLinesAdvanceByTheEffectiveSizeAndGap) {
    constexpr float kGlyphBorder = 1.0f;  // each glyph quad's empty row above and below
    struct Case {
        float size;
        int gap;
        int maxLines;
        const char* text;
        bool shrinks;
        bool apart;
    } cases[] = {
        {22, 1, 0, "HIT\nbdl\nHgy\nbdl", false, false},
        {22, 9, 0, "HIT\nbdl\nHgy\nbdl", false, true},  // 22 points fill 30.6 pixels
        {30, 12, 0, "Apple bdfhkl\ngjpqy", false, true},
        {40, 1, 2, "Wide words that must shrink until they fit two lines", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextBlock block(font_, c.size, 300, 400, kAlignBaseline | 1, c.maxLines, c.gap);
        block.SetText(c.text);
        block.Update();
        ASSERT_GE(block.GetLineCount(), 2u);
        const float e = block.GetEffectiveSize();
        EXPECT_EQ(e < c.size, c.shrinks);
        const float advance = std::trunc(e + float(c.gap) - (c.size - e) / 2.0f);
        EXPECT_EQ(block.GetLineHeight(), e + float(c.gap) - (c.size - e) / 2.0f);
        for (size_t i = 1; i < block.GetLineCount(); ++i) {
            const TextLine& above = block.GetLine(i - 1);
            const TextLine& line = block.GetLine(i);
            EXPECT_EQ(above.y - line.y, advance) << "line " << i;
            // y grows upwards
            const float bottomAbove = above.y + float(above.GetLayer(TextLine::kText)->GetBounds().minY);
            const float top = line.y + float(line.GetLayer(TextLine::kText)->GetBounds().maxY);
            if (c.apart) EXPECT_LE(top, bottomAbove + 2.0f * kGlyphBorder) << "line " << i;
        }
        EXPECT_EQ(block.GetLine(0).y, -std::trunc(block.GetFirstLineHeight()));
    }
    TextBlock caps(font_, 22, 300, 400, kAlignBaseline | 1, 0, 1);
    caps.SetText("HIT");
    caps.Update();
    const TextLine& line = caps.GetLine(0);
    EXPECT_NEAR(line.y + float(line.GetLayer(TextLine::kText)->GetBounds().maxY), kGlyphBorder, 2.0f);
}

TEST_F(TextBlockTest, ShadowLayersByModeAndSize) {
    struct Case {
        float size;
        int mode;
        int kind;  // -1: no shadow layer
    } cases[] = {
        {0, 1, GlyphEffect::kStroke}, {0, 0, -1}, {3, 0, GlyphEffect::kBlur}, {3, 1, GlyphEffect::kStroke}};
    for (const Case& c : cases) {
        TextBlock block(font_, 24, 200, 50, 0, 0, 0);
        block.SetText("Hi");
        block.SetShadow(c.size, Colour(0, 0, 0, 128), Vector3{2, -2, 0}, c.mode);
        block.Update();
        GlyphRun* shadow = block.GetLine(0).GetLayer(TextLine::kShadow);
        if (c.kind < 0) {
            EXPECT_EQ(shadow, nullptr) << c.size << " " << c.mode;
            continue;
        }
        ASSERT_NE(shadow, nullptr) << c.size << " " << c.mode;
        EXPECT_EQ(shadow->GetEffect().kind, c.kind);
        EXPECT_EQ(shadow->GetEffect().parameters[0], c.size);
        shadow->Build();
        ASSERT_TRUE(shadow->HasGlyphs());
        // Drawn in the shadow colour, its alpha scaled by the text's.
        EXPECT_TRUE(Near(shadow->GetBatches()[0].vertices[0], kColourBlack));
        EXPECT_EQ(shadow->GetBatches()[0].vertices[0].a, 128.0f);
    }
}

TEST_F(TextBlockTest, FourColourGradientBands) {
    TextBlock block(font_, 48, 400, 100, 0, 0, 0);
    block.SetText("HH");
    const Colour colours[4] = {kColourRed, kColourGreen, kColourBlue, kColourYellow};
    block.SetGradient4(colours, false);
    block.Update();
    const GlyphRun* text = block.GetLine(0).GetLayer(TextLine::kText);
    const IntegerBounds& b = text->GetBounds();
    const float above = float(b.maxY + b.minY) * 0.51f, below = float(b.maxY + b.minY) * 0.49f;
    bool green = false, blue = false;
    for (const UIVertex& v : text->GetBatches()[0].vertices) {
        if (std::fabs(v.y - above) < 1e-3f) green = green || Near(v, kColourGreen);
        if (std::fabs(v.y - below) < 1e-3f) blue = blue || Near(v, kColourBlue);
        if (v.y == float(b.maxY)) {
            EXPECT_TRUE(Near(v, kColourRed));
        }
        if (v.y <= float(b.minY) + 0.01f) {
            EXPECT_TRUE(Near(v, kColourYellow));
        }
    }
    EXPECT_TRUE(green);
    EXPECT_TRUE(blue);
    EXPECT_GT(above, below);
}

TEST_F(TextBlockTest, BoundsMirrorWithTheYSign) {
    TextBlock block(font_, 24, 300, 100, 0, 0, 0);
    block.SetText("Hello\nworld");
    const InkBox up = block.GetBounds();
    ASSERT_EQ(block.GetLineCount(), 2u);
    EXPECT_LT(up.minY, -24.0f);  // the second line lies below the first
    manager().YSign = -1.0f;
    const InkBox down = block.GetBounds();
    EXPECT_EQ(down.minX, up.minX);
    EXPECT_EQ(down.maxX, up.maxX);
    EXPECT_EQ(down.minY, -up.maxY);
    EXPECT_EQ(down.maxY, -up.minY);
    TextBlock empty(font_, 24, 300, 100, 0, 0, 0);
    const InkBox none = empty.GetBounds();
    EXPECT_EQ(none.minX, 0.0f);
    EXPECT_EQ(none.maxY, 0.0f);
}

// A letter spacing from a screen file as large as an int takes the ink and
// the advance past the int range: the bounds take its nearest end.
TEST_F(TextBlockTest, InkPastTheIntRangeIsBoundedByItsEnd) {
    TextBlock block(font_, 24, 1e10f, 100, 0, 0, 0);  // a box wide enough to keep the size
    block.SetLetterSpacing(INT32_MAX);
    block.SetText("ABC");
    block.Update();
    ASSERT_EQ(block.GetLineCount(), 1u);
    const IntegerBounds& b = block.GetLine(0).GetLayer(TextLine::kText)->GetBounds();
    EXPECT_EQ(b.maxX, INT32_MAX);
    EXPECT_LE(b.minX, 2);
    EXPECT_GT(b.maxY, 0);
}

// The letter spacing (from a screen file) and the manager's extra spacing
// add up whole; placed glyphs and measured lines take the same sum.
TEST_F(TextBlockTest, LetterAndExtraSpacingAddUpPastTheIntRange) {
    struct Case {
        int letter, extra;
        float sum;
    } cases[] = {
        {3, 2, 5.0f},
        {INT32_MAX, 1, 2147483648.0f},
        {INT32_MIN, -1, -2147483649.0f},
    };
    const float scale = font_->GetScale();
    float plainWidth = 0.0f;
    bool forced = false;
    int count = 0;
    AsciiString line("AB"), rest;
    TakeLine(*font_, line, rest, 24, 0, -1, &plainWidth, &forced, &count);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        manager().ExtraSpacing = c.extra;
        GlyphRun run(font_, "AB", 24, kColourWhite, c.letter, GlyphEffect{});
        run.Build();
        ASSERT_EQ(run.GetGlyphCount(), 2u);
        const float advance = run.GetGlyph(0).GetAdvance(&run.GetGlyph(1));
        EXPECT_FLOAT_EQ(run.GetGlyph(1).x, advance + c.sum / scale + 1.0f);
        float width = 0.0f;
        line = "AB";
        TakeLine(*font_, line, rest, 24, c.letter, -1, &width, &forced, &count);
        EXPECT_FLOAT_EQ(width, plainWidth + 2.0f * c.sum / scale);
    }
}

// The integer bounds are the text layers' ink moved by each line's place,
// as the float bounds are, but never mirrored by the y sign.
TEST_F(TextBlockTest, IntegerBoundsAreTheLinesInkMovedByTheirPlaces) {
    TextBlock block(font_, 24, 300, 100, 0, 0, 0);
    block.SetText("Hello\nworld");
    const InkBox ink = block.GetBounds();
    manager().YSign = -1.0f;
    const IntegerBounds b = block.GetIntegerBounds();
    EXPECT_EQ(b.minX, int32_t(ink.minX));
    EXPECT_EQ(b.maxX, int32_t(ink.maxX));
    EXPECT_EQ(b.minY, int32_t(ink.minY));
    EXPECT_EQ(b.maxY, int32_t(ink.maxY));
    EXPECT_LT(b.minY, -24);  // the second line lies below the first

    TextBlock empty(font_, 24, 300, 100, 0, 0, 0);
    const IntegerBounds none = empty.GetIntegerBounds();
    EXPECT_EQ(none.minX, 0);
    EXPECT_EQ(none.maxX, 0);

    // Right-aligned in a box wider than the int range, a line is placed at
    // the range's end and its ink lies past it: the bounds stop at the end.
    TextBlock wide(font_, 24, 1e10f, 100, 2, 0, 0);
    wide.SetText("ABC");
    const IntegerBounds far = wide.GetIntegerBounds();
    EXPECT_EQ(far.maxX, INT32_MAX);
    EXPECT_GE(far.minX, INT32_MAX - 2);
    EXPECT_GT(far.maxY, 0);
}

TEST_F(TextBlockTest, ClippingKeepsOnlyTheInside) {
    TextBlock block(font_, 24, 300, 100, 0, 0, 0);
    block.SetText("Hello");
    block.SetPosition(Vector3{100, 50, 0}, false);
    const InkBox ink = block.GetBounds();
    const float cut = (ink.minX + ink.maxX) / 2.0f;
    // A half plane x <= cut in the position's frame: the right half goes.
    const ClipPlanes polygon = {{-1.0f, 0.0f, -(100.0f + cut)}};
    block.SetClipPolygon(&polygon, nullptr);
    block.Update();
    const TextLine& line = block.GetLine(0);
    const GlyphBatch& batch = line.GetLayer(TextLine::kText)->GetBatches()[0];
    ASSERT_TRUE(batch.hasClipped);
    ASSERT_FALSE(batch.clipped.empty());
    float maxX = -1e9f;
    for (const UIVertex& v : batch.clipped) maxX = std::max(maxX, v.x + line.x);
    EXPECT_NEAR(maxX, cut, 1e-3f);
    block.SetClipPolygon(nullptr, nullptr);
    block.Update();
    EXPECT_FALSE(line.GetLayer(TextLine::kText)->GetBatches()[0].hasClipped);
}

class TextBlockDrawTest : public TextBlockTest {
protected:
    void SetUp() override {
        TextBlockTest::SetUp();
        if (IsSkipped()) return;
        gl_ = std::make_unique<RecordingGL::Scope>();
        const std::string scratch = RenderTest::MountScratch("shaders", 8);
        for (const char* n :
             {"gles1_vertex_unlit", "gles1_vertex_unlit_notexture", "gles1_vertex_simple2d"}) {
            RenderTest::WriteFile(scratch + "/shaders/gles2/" + n + ".vs", std::string("x\n"));
            RenderTest::WriteFile(scratch + "/shaders/gles2/" + n + ".fs", std::string("x\n"));
        }
        RenderDevice::GetInstance().Init(0, "test", nullptr);
        SpriteBatch::GetInstance().Init(2, nullptr);
        SpriteBatch::GetInstance().Begin();
    }
    void TearDown() override {
        if (gl_) SpriteBatch::GetInstance().Shutdown();
        TextBlockTest::TearDown();
        gl_.reset();
    }
    std::vector<const float*> Worlds() {
        std::vector<const float*> out;
        SpriteBatchLayer* layer = SpriteBatch::GetInstance().GetLayer(0);
        for (uint32_t i = 0; i < layer->blendedCount; ++i)
            out.push_back(static_cast<VertexListItem*>(layer->blendedEntries[i].item)->world);
        return out;
    }
    std::unique_ptr<RecordingGL::Scope> gl_;
};

TEST_F(TextBlockDrawTest, RotationTurnsTheWholeBlock) {
    TextBlock block(font_, 24, 300, 100, 0, 0, 0);
    block.SetText("Hello\nworld");
    block.SetPosition(Vector3{10, 20, 0}, false);
    block.Draw(1, 1, 90, false);
    std::vector<const float*> worlds = Worlds();
    ASSERT_EQ(worlds.size(), 2u);
    const float s = SinAngle16(90 * 182), c = CosAngle16(90 * 182);  // a quarter turn, near enough
    for (size_t i = 0; i < 2; ++i) {
        const TextLine& line = block.GetLine(i);
        EXPECT_NEAR(worlds[i][0], c, 1e-5f);  // the glyphs turn
        EXPECT_NEAR(worlds[i][1], s, 1e-5f);
        // ... and so do the line offsets about the block's origin.
        EXPECT_NEAR(worlds[i][12], 10.0f + line.x * c - line.y * s, 1e-3f) << i;
        EXPECT_NEAR(worlds[i][13], 20.0f + line.x * s + line.y * c, 1e-3f) << i;
    }
    EXPECT_NE(worlds[0][12], worlds[1][12]);
}

// A label's rotation comes from a screen file: the turn is the truncated
// degrees x 182 read as a 16-bit angle, whatever its size; one that is not
// finite does not turn.
TEST_F(TextBlockDrawTest, RotationIsTheLow16BitsOfTheTruncatedAngle) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float degrees;
        uint16_t angle;
    } cases[] = {
        {90.0f, 16380}, {-90.0f, 49156}, {3e7f, 64512}, {-3e7f, 1024},
        {1e9f, 32768},  {inf, 0},        {-inf, 0},     {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        SpriteBatch::GetInstance().Begin();
        TextBlock block(font_, 24, 300, 100, 0, 0, 0);
        block.SetText("Hi");
        block.Draw(1, 1, c.degrees, false);
        std::vector<const float*> worlds = Worlds();
        ASSERT_EQ(worlds.size(), 1u) << c.degrees;
        EXPECT_EQ(worlds[0][0], CosAngle16(c.angle)) << c.degrees;
        EXPECT_EQ(worlds[0][1], SinAngle16(c.angle)) << c.degrees;
    }
}

TEST_F(TextBlockDrawTest, BadInputDrawsNothingAndNeverCrashes) {
    TextBlock empty(font_, 24, 300, 100, 0, 0, 0);
    empty.SetText("");
    empty.Draw(1, 1, 0, false);
    EXPECT_EQ(empty.GetLineCount(), 0u);

    // Too large for a glyph page at this scale: the glyphs are left out.
    manager().SetScale(4.0f);
    TextBlock huge(font_, 200, 3000, 1000, 0, 0, 0);
    huge.SetNoWrap();
    huge.SetText("M.");
    huge.Draw(1, 1, 0, false);
    ASSERT_EQ(huge.GetLineCount(), 1u);
    const GlyphRun* text = huge.GetLine(0).GetLayer(TextLine::kText);
    EXPECT_EQ(text->GetGlyphCount(), 1u);  // only the full stop fits
    EXPECT_EQ(text->GetGlyph(0).code, uint32_t('.'));
    EXPECT_EQ(Worlds().size(), 1u);
}

}  // namespace
