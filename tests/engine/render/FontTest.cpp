#include "engine/render/Font.h"

#include "RenderTestSupport.h"

#include <gtest/gtest.h>

#include "tests/testing/SystemFonts.h"

#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using namespace Gantry;

const char* kDejaVu = Gantry::Testing::kDejaVuSans;
const char* kDejaVuBold = Gantry::Testing::kDejaVuSansBold;

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        TUNEMOOR_REQUIRE_FONTS(kDejaVu, kDejaVuBold);
        RenderTest::ResetRenderer();
        scratch_ = RenderTest::MountScratch("base");
        std::filesystem::create_directories(scratch_ + "/fontstruetype");
        std::filesystem::copy_file(kDejaVu, scratch_ + "/fontstruetype/default-font.ttf");
        std::filesystem::copy_file(kDejaVuBold, scratch_ + "/fontstruetype/header-font.ttf");
        RenderTest::WriteFile(scratch_ + "/fontstruetype/notafont.ttf",
                              std::string("plain text, not a font"));
        ASSERT_TRUE(manager().Init(1.0f, 1.0f, 1, false));
    }
    void TearDown() override {
        manager().Shutdown();
        manager().SetScale(1.0f);
        RenderTest::ResetRenderer();
    }
    static FontManager& manager() { return FontManager::GetInstance(); }

    std::string scratch_;
};

TEST_F(FontTest, SpellingsOfOnePathGiveOneFont) {
    Font* a = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsLoaded());
    EXPECT_EQ(manager().GetOrCreateFont("FontsTrueType/./x/../default-font.ttf"), a);
    EXPECT_NE(manager().GetOrCreateFont("fontstruetype/header-font.ttf"), a);
    EXPECT_EQ(manager().GetFontCount(), 2u);
    EXPECT_TRUE(manager().IsFontAvailable("fontstruetype/default-font.ttf"));
    EXPECT_FALSE(manager().IsFontAvailable("fontstruetype/none.ttf"));
}

TEST_F(FontTest, BadFilesLeaveTheFontUnloaded) {
    for (const char* name : {"fontstruetype/missing.ttf", "fontstruetype/notafont.ttf"}) {
        Font* font = manager().GetOrCreateFont(name);
        ASSERT_NE(font, nullptr) << name;  // kept, so the next request does not retry the file
        EXPECT_FALSE(font->IsLoaded()) << name;
        EXPECT_EQ(font->GetGlyphMetrics('A', 12), nullptr) << name;
        EXPECT_EQ(font->GetKerning('A', 'V', 12), 0.0f) << name;
        EXPECT_EQ(font->GetGlyph('A', 12, GlyphEffect()), nullptr) << name;
    }
    manager().Shutdown();
    Font orphan("fontstruetype/default-font.ttf", manager());  // no FreeType: nothing is loaded
    EXPECT_FALSE(orphan.IsLoaded());
    EXPECT_EQ(orphan.GetGlyphMetrics('A', 12), nullptr);
    EXPECT_EQ(orphan.GetGlyph('A', 12, GlyphEffect()), nullptr);
}

// Init may run again while fonts live: their faces must stay usable, and
// the shutdown that frees them must find them whole.
TEST_F(FontTest, ASecondInitKeepsTheLoadedFontsWorking) {
    Font* font = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    ASSERT_TRUE(font->IsLoaded());
    std::unique_ptr<Glyph> before = font->GetGlyphMetrics('W', 20);
    ASSERT_TRUE(before);
    ASSERT_TRUE(manager().Init(1.0f, 1.0f, 1, false));
    EXPECT_TRUE(manager().IsInitialised());
    EXPECT_EQ(manager().GetOrCreateFont("fontstruetype/default-font.ttf"), font);
    std::unique_ptr<Glyph> after = font->GetGlyphMetrics('W', 20);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->advanceX, before->advanceX);
    std::unique_ptr<Glyph> drawn = font->GetGlyph('Q', 31, GlyphEffect());
    EXPECT_TRUE(drawn);
    manager().Shutdown();
}

TEST_F(FontTest, MetricsComeBackAtSizeOneWhateverTheScale) {
    Font* font = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    std::unique_ptr<Glyph> m1 = font->GetGlyphMetrics('M', 24);
    std::unique_ptr<Glyph> space = font->GetGlyphMetrics(' ', 24);
    ASSERT_TRUE(m1 && space);
    EXPECT_GT(m1->advanceX, 10.0f);
    EXPECT_EQ(m1->marginX, 0.0f);
    EXPECT_EQ(m1->marginY, 1.0f);
    EXPECT_GT(space->advanceX, 0.0f);  // empty, yet it advances
    EXPECT_EQ(space->marginY, 0.0f);
    manager().SetScale(2.0f);
    EXPECT_EQ(font->GetScale(), 2.0f);
    std::unique_ptr<Glyph> m2 = font->GetGlyphMetrics('M', 24);
    ASSERT_TRUE(m2);
    EXPECT_NEAR(m2->advanceX, m1->advanceX, 1.0f);
    EXPECT_EQ(m2->marginY, 0.5f);
}

TEST_F(FontTest, KerningOnlyWithinOneFontAndSize) {
    Font* regular = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    Font* bold = manager().GetOrCreateFont("fontstruetype/header-font.ttf");
    const float av = regular->GetKerning('A', 'V', 48);
    EXPECT_LT(av, 0.0f);  // DejaVu pulls A and V together
    Glyph a, v;
    a.code = 'A', v.code = 'V';
    a.advanceX = v.advanceX = 30;
    a.size = v.size = 48;
    a.font = v.font = regular;
    EXPECT_FLOAT_EQ(a.GetAdvance(&v), 30 + av);
    EXPECT_FLOAT_EQ(a.GetAdvance(nullptr), 30);
    v.size = 24;
    EXPECT_FLOAT_EQ(a.GetAdvance(&v), 30);
    v.size = 48;
    v.font = bold;
    EXPECT_FLOAT_EQ(a.GetAdvance(&v), 30);
}

struct CountingRun : GlyphCacheClient {
    int invalidated = 0;
    void InvalidateGlyphs() override { ++invalidated; }
};

TEST_F(FontTest, ScaleChangesResetEveryLiveRun) {
    CountingRun one, two;
    manager().RegisterGlyphRun(&one);
    manager().RegisterGlyphRun(&two);
    int resets = 0;
    struct Listener {
        int* count;
        void OnReset() { ++*count; }
    } listener{&resets};
    manager().CacheResetEvent.AddListener(&listener, &Listener::OnReset);
    manager().SetScale(1.0f);  // the same value: nothing
    EXPECT_EQ(one.invalidated, 0);
    manager().SetScale(3.0f);
    EXPECT_EQ(one.invalidated, 1);
    EXPECT_EQ(two.invalidated, 1);
    EXPECT_EQ(resets, 1);
    manager().UnregisterGlyphRun(&one);
    manager().ResetGlyphCache();
    EXPECT_EQ(one.invalidated, 1);
    EXPECT_EQ(two.invalidated, 2);
    manager().CacheResetEvent.RemoveListener(&listener, &Listener::OnReset);
    manager().UnregisterGlyphRun(&two);
}

}  // namespace

namespace {

using namespace Gantry;

TEST_F(FontTest, RendersGlyphImagesForTheAtlas) {
    Font* font = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    GlyphImage space, plain, glow, stroke;
    ASSERT_TRUE(font->RenderGlyph(' ', 24, GlyphEffect(), &space));
    EXPECT_EQ(space.width, 1);
    EXPECT_EQ(space.height, 1);
    EXPECT_EQ(space.pixels, (std::vector<uint8_t>{255, 0}));  // luminance-alpha, transparent
    EXPECT_EQ(space.marginY, 0.0f);
    EXPECT_GT(space.advanceX, 0.0f);

    ASSERT_TRUE(font->RenderGlyph('H', 24, GlyphEffect(), &plain));
    ASSERT_TRUE(font->RenderGlyph('H', 24, GlyphEffect::Glow(3), &glow));
    ASSERT_TRUE(font->RenderGlyph('H', 24, GlyphEffect::Stroke(2), &stroke));
    EXPECT_EQ(glow.marginX, 0.0f);  // no horizontal room for a glow
    EXPECT_EQ(glow.marginY, 1.0f);
    EXPECT_EQ(stroke.marginX, 3.0f);
    EXPECT_EQ(stroke.marginY, 4.0f);
    EXPECT_EQ(stroke.width, plain.width + 6);
    long plainInk = 0, strokeInk = 0;
    for (size_t i = 1; i < plain.pixels.size(); i += 2) plainInk += plain.pixels[i];
    for (size_t i = 1; i < stroke.pixels.size(); i += 2) strokeInk += stroke.pixels[i];
    EXPECT_GT(strokeInk, plainInk);

    manager().SetScale(2.0f);
    GlyphImage big;
    ASSERT_TRUE(font->RenderGlyph('H', 24, GlyphEffect(), &big));
    EXPECT_NEAR(big.height - 2, 2 * (plain.height - 2), 2);  // rasterised twice as large
    EXPECT_NEAR(big.advanceX, 2 * plain.advanceX, 2);

    manager().Shutdown();
    ASSERT_TRUE(manager().Init(1.0f, 1.0f, 2, false));
    Font* rgba = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    GlyphImage dot;
    ASSERT_TRUE(rgba->RenderGlyph('.', 12, GlyphEffect(), &dot));
    EXPECT_EQ(dot.bytesPerPixel, 4);
    EXPECT_EQ(dot.pixels.size(), size_t(dot.width * dot.height * 4));
    EXPECT_EQ(dot.pixels[0], 255);
}

}  // namespace

namespace {

using namespace Gantry;

uint64_t KeyBits(const AtlasKey& key, int first, int count) {
    uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        const int bit = first + i;
        value |= uint64_t((key.bytes[bit >> 3] >> (bit & 7)) & 1) << i;
    }
    return value;
}

TEST_F(FontTest, GlyphKeysPackOnlyThePresentEffectsFields) {
    Font* font = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    manager().SetScale(2.0f);
    const AtlasKey stroke = font->MakeGlyphKey('A', 12.5f, GlyphEffect::Stroke(1.7f));
    EXPECT_EQ(KeyBits(stroke, 0, 21), uint64_t('A'));
    EXPECT_EQ(KeyBits(stroke, 21, 8), uint64_t(font->GetId()));
    EXPECT_EQ(KeyBits(stroke, 29, 16), 800u);
    EXPECT_EQ(KeyBits(stroke, 45, 3), 1u);
    EXPECT_EQ(KeyBits(stroke, 48, 32), 3u);  // 1.7 x scale 2, truncated
    EXPECT_EQ(KeyBits(stroke, 80, 16), 128u);
    // Bevel: size 6, softness 6, azimuth 4, elevation 2, then the scale.
    const AtlasKey bevel = font->MakeGlyphKey('A', 12, GlyphEffect::Bevel(40, 5, 3.14159f, 9));
    EXPECT_EQ(KeyBits(bevel, 45, 3), 4u);
    EXPECT_EQ(KeyBits(bevel, 48, 6), 63u);  // 80 clamps
    EXPECT_EQ(KeyBits(bevel, 54, 6), 32u);  // 0.5 x 63 rounded
    EXPECT_EQ(KeyBits(bevel, 60, 4), 8u);   // half a turn x 15 rounded
    EXPECT_EQ(KeyBits(bevel, 64, 2), 3u);   // clamped to 1
    EXPECT_EQ(KeyBits(bevel, 66, 16), 128u);
    EXPECT_EQ(KeyBits(bevel, 82, 14), 0u);
    EXPECT_NE(font->MakeGlyphKey('A', 12, GlyphEffect()), font->MakeGlyphKey('A', 12, GlyphEffect::Glow(0)));
}

// A screen file's font size or stroke may be below 0 or past 32 bits: the
// size in 64ths is truncated as an int (the nearest end past the range), the
// stroke to unsigned with 0 below and the largest above, and a later glyph at
// a sound size is as before.
TEST_F(FontTest, SizesNoUnsignedHoldsStopAtItsEnds) {
    Font* font = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    std::unique_ptr<Glyph> before = font->GetGlyphMetrics('W', 20);
    ASSERT_NE(before, nullptr);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float size;
        uint64_t sizeBits, strokeBits;
    } cases[] = {{12.5f, 800, 12},
                 {-12.0f, 0xFD00, 0},  // -768 as an int, its low 16 bits
                 {1e30f, 0xFFFF, 0xFFFFFFFF},
                 {-inf, 0, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0, 0}};
    for (const auto& c : cases) {
        const AtlasKey key = font->MakeGlyphKey('A', c.size, GlyphEffect::Stroke(c.size));
        EXPECT_EQ(KeyBits(key, 29, 16), c.sizeBits) << c.size;
        EXPECT_EQ(KeyBits(key, 48, 32), c.strokeBits) << c.size;
        font->GetGlyphMetrics('W', c.size);
    }
    std::unique_ptr<Glyph> after = font->GetGlyphMetrics('W', 20);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->advanceX, before->advanceX);
}

// A glyph image no glyph page can hold is not made (a radius from a screen
// file could ask for terabytes), nor one whose margin is negative (the glyph
// would be copied outside it), nor a glow of a radius no int holds; the glyph
// has no image and a sound one still renders. A glow adds no margin and its
// kernel reaches no further than the image, so a glow wider than a page, even
// of a radius of 10^9, renders without a kernel of terabytes.
TEST_F(FontTest, EffectsNoGlyphPageCanHoldMakeNoImage) {
    Font* font = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    const struct {
        GlyphEffect effect;
        bool made;
    } cases[] = {{GlyphEffect::Stroke(1e30f), false},
                 {GlyphEffect::Glow(1e30f), false},
                 {GlyphEffect::Glow(3e9f), false},
                 {GlyphEffect::Glow(1e9f), true},
                 {GlyphEffect::Glow(300.0f), true},
                 {GlyphEffect::Glow(513.0f), true},
                 {GlyphEffect::Glow(1000.0f), true},
                 {GlyphEffect::Glow(5000.0f), true},
                 {GlyphEffect::Blur(1e6f), false},
                 {GlyphEffect::Stroke(1e6f), false},
                 {GlyphEffect::Stroke(std::numeric_limits<float>::quiet_NaN()), false},
                 {GlyphEffect::Stroke(-3.0f), false},
                 {GlyphEffect::Blur(-1.5f), true},  // margins 0 and 0
                 {GlyphEffect::Stroke(200.0f), true}};
    for (const auto& c : cases) {
        GlyphImage image;
        EXPECT_EQ(font->RenderGlyph('H', 24, c.effect, &image), c.made)
            << int(c.effect.kind) << " " << c.effect.parameters[0];
        EXPECT_EQ(font->GetGlyph('H', 24, c.effect) != nullptr, c.made)
            << int(c.effect.kind) << " " << c.effect.parameters[0];
        if (c.made) {
            EXPECT_LE(image.width, 512);
            EXPECT_EQ(image.pixels.size(), size_t(image.width * image.height * 2));
        }
    }
    EXPECT_NE(font->GetGlyph('H', 24, GlyphEffect::Stroke(2)), nullptr);
}

TEST_F(FontTest, GlyphsAreCachedInTheAtlas) {
    Font* font = manager().GetOrCreateFont("fontstruetype/default-font.ttf");
    std::unique_ptr<Glyph> space = font->GetGlyph(' ', 24, GlyphEffect());
    ASSERT_TRUE(space);
    EXPECT_EQ(space->width, 1.0f);  // one transparent pixel that still advances
    EXPECT_EQ(space->height, 1.0f);
    EXPECT_EQ(space->marginY, 0.0f);
    EXPECT_GT(space->advanceX, 0.0f);
    ASSERT_NE(space->page, nullptr);

    std::unique_ptr<Glyph> h1 = font->GetGlyph('H', 24, GlyphEffect::Stroke(2));
    std::unique_ptr<Glyph> h2 = font->GetGlyph('H', 24, GlyphEffect::Stroke(2));
    ASSERT_TRUE(h1 && h2);
    EXPECT_EQ(h1->region, h2->region);  // rendered once
    EXPECT_EQ(h1->marginX, 3.0f);
    EXPECT_EQ(h1->page, space->page);
    EXPECT_LT(h1->u0, h1->u1);
    EXPECT_NEAR(h1->u1 - h1->u0, h1->width / 512.0f, 1e-5);

    manager().SetScale(2.0f);  // a new atlas; sizes still come back at scale 1
    std::unique_ptr<Glyph> big = font->GetGlyph('H', 24, GlyphEffect::Stroke(2));
    ASSERT_TRUE(big);
    EXPECT_NE(big->region, h1->region);
    // The stroke's margin is in raster pixels, so compare the glyph inside it.
    EXPECT_NEAR(big->height - 2 * big->marginY, h1->height - 2 * h1->marginY, 1.5f);
    EXPECT_NEAR(big->advanceX, h1->advanceX, 1.0f);
    EXPECT_EQ(big->marginX, 1.5f);  // effect radii are in raster pixels: (2 + 1) / 2
    EXPECT_NEAR((big->v1 - big->v0) * 512.0f, big->height * 2.0f, 1e-3);

    // Larger than a 512 x 512 page: no glyph rather than one without a bitmap.
    manager().SetScale(4.0f);
    EXPECT_EQ(font->GetGlyph('M', 200, GlyphEffect()), nullptr);
    EXPECT_TRUE(font->GetGlyph('M', 20, GlyphEffect()));
}

}  // namespace
