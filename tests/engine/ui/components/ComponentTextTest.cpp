/*
 * Checks text labels against a fake that takes the place of the real text objects, so no glyphs
 * are needed. A label is added from property texts, loaded and stepped once; the update builds or
 * changes a text block or arc, and the fake keeps the last one with its flags, colour and wrap
 * box, along with counts of the calls. The tests then read both sides, the label's own state and
 * what reached the fake. The counts tell a rebuild from a cheaper change to an existing block.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/StringTable.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentText.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"
#include "tests/testing/FakeTextObjects.h"

using namespace Gantry;
using Gantry::Testing::FakeTextObjects;

namespace {

class TextTest : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, as it starts the UI that the font path and the screen
        // are given to.
        WidgetFixture::SetUp();
        ui().SetDefaultFontPath("fontstruetype/default-font.ttf");
        screen = tree.Add<ComponentScreen>("ComponentScreen", "screen");
    }
    // Without a parent the label goes under the fixture's screen. It comes back unloaded: the
    // caller finishes it with tree.Load() or, when added to a running tree, with FinishLoading().
    ComponentText* Text(Testing::PropertyTexts properties, Component* parent = nullptr) {
        auto* t = tree.Add<ComponentText>("ComponentText", "label", parent ? parent : screen, properties);
        return t;
    }
    // Holds the set of fonts that count as present, the width that text measures, the last objects
    // made and the number of calls by name.
    FakeTextObjects fake;
    ComponentScreen* screen = nullptr;
};

}  // namespace

TEST_F(TextTest, AlignmentKeywords) {
    struct Case {
        const char* text;
        int32_t flags;
    } cases[] = {
        {"topleft", 5}, {"TopLeft", 5},     {"left", 1},          {"top", 4},          {"", 15},
        {"middle", 15}, {"textbox", 0x20},  {"toptextbox", 0x24}, {"bottomRIGHT", 10}, {"centrecenter", 15},
        {"center", 12}, {"centreright", 14}};
    // The values add up from bits: left 1, right 2, top 4, bottom 8. So "topleft" is 1 + 4 = 5 and
    // "bottomRIGHT" 2 + 8 = 10, in any letter case. A single "center" sets the vertical pair, 12,
    // and a second one adds the horizontal pair for 15, the same as an empty text.
    for (const Case& c : cases) EXPECT_EQ(ComponentText::ParseAlignment(c.text), c.flags) << c.text;

    // Unless aligned by the glyph meshes, the block stacks lines and this component aligns them.
    ComponentText* t = Text({{"text", "Hi"}, {"alignment", "bottomright"}});
    tree.Load();
    tree.Update(0);
    ASSERT_TRUE(fake.lastBlock);
    // The block receives just the horizontal bit, 2 for right. The bottom bit stays with the
    // component, which turns it into the offset checked below.
    EXPECT_EQ(fake.lastBlock->flags, 0x40 | 2);
    EXPECT_EQ(t->GetAlignFlags(), 10);
    // Bottom: one line of height 20 in a 100 high box.
    EXPECT_FLOAT_EQ(t->GetTextOffset().y, 80);
    // With this on, the block gets all the flags and aligns itself, so the component's own offset
    // must drop to 0 or the text would be moved twice.
    Testing::SetPropertyText(t, "alignToFontMeshBounds", "true");
    tree.Update(0);
    EXPECT_EQ(fake.lastBlock->flags, 10);
    EXPECT_FLOAT_EQ(t->GetTextOffset().y, 0);
}

TEST_F(TextTest, FontFallsBackToTheDefault) {
    fake.fonts.insert("fonts/other.ttf");
    struct Case {
        const char* font;
        // A name of blanks counts as no name, and a font that is not present falls back in the
        // same way; GetFontName reports the font in use, not the one asked for.
        const char* used;
    } cases[] = {{" \t ", "fontstruetype/default-font.ttf"},
                 {"fonts/missing.ttf", "fontstruetype/default-font.ttf"},
                 {"fonts/other.ttf", "fonts/other.ttf"}};
    for (const Case& c : cases) {
        ComponentText* t = Text({{"text", "Hi"}, {"fontName", c.font}});
        t->FinishLoading();
        tree.Update(0);
        EXPECT_EQ(t->GetFontName(), c.used) << c.font;
        Component* doomed = t;
        ui().DestroyComponent(doomed);
    }
    // No font at all: nothing is built or drawn.
    fake.fonts.clear();
    Testing::RecordingSpriteBatch batch;
    ComponentText* t = Text({{"text", "Hi"}});
    t->FinishLoading();
    tree.Frame(0);
    EXPECT_FALSE(t->GetTextBlock());
    EXPECT_FALSE(t->IsDrawable());
}

TEST_F(TextTest, StringTableLookups) {
    // The file system is one shared instance, so it is emptied before the test's own source goes
    // in and again at the end, to keep other tests unaffected.
    FileSystem::GetInstance().Clear();
    auto* source = new StdioFileSource;
    source->SetBasePath(TUNEMOOR_TEST_BINARY_DIR, false);
    FileSystem::GetInstance().AddSource(source, 0, 5);
    UISettings settings;
    settings.fallbackLanguage = "english_us";
    // Starts the UI anew with a fallback language, so the default font and the screen made in
    // SetUp have to be set up again.
    Start(960, 640, settings);
    ui().SetDefaultFontPath("fontstruetype/default-font.ttf");
    screen = tree.Add<ComponentScreen>("ComponentScreen", "screen");
    StringTable* defaultTable = nullptr;
    ASSERT_EQ(ui().LoadStringTable("test", &defaultTable), 0);
    ui().SetDefaultStringTable(defaultTable);
    ASSERT_EQ(defaultTable->Lookup("greeting"), "Hello");
    ui().AddStringTable("other", new StringTable(), true);  // has no keys

    ComponentScreen* other =
        tree.Add<ComponentScreen>("ComponentScreen", "other", nullptr, {{"stringtable", "other"}});
    struct Case {
        Component* parent;
        const char* text;
        const char* localise;
        bool upper;
        const char* shown;
    } cases[] = {
        {screen, "greeting", "true", false, "Hello"},
        {screen, "greeting", "true", true, "HELLO"},
        {screen, "greeting", "false", true, "greeting"},
        {other, "greeting", "true", false, "!! WRONG TABLE !!"},
        {screen, "nothing", "true", true, "*nothing"},
        {screen, "", "true", false, ""},
    };
    for (const Case& c : cases) {
        ComponentText* t = Text({{"text", c.text}, {"localiseText", c.localise}}, c.parent);
        t->SetUpperCase(c.upper);
        // The shown text is read without loading or stepping the label first.
        EXPECT_EQ(t->GetDisplayText(), c.shown) << c.text;
    }
    ui().SetDefaultStringTable(nullptr);
    ComponentText* bare = Text({{"text", "greeting"}, {"localiseText", "true"}});
    EXPECT_EQ(bare->GetDisplayText(), "greeting");  // no table at all: the key
    FileSystem::GetInstance().Clear();
}

// The wrap box is the size less the margins, in floats, cut to whole pixels;
// a screen file's size past the int range gives the nearest end.
TEST_F(TextTest, WrapBoxIsTheSizeLessTheMarginsCutToWholePixels) {
    const struct {
        const char *width, *height;
        // The margins take 4 + 6 = 10 off the width and 3 + 7 = 10 off the height. 50.9 leaves
        // 40.9, cut to 40, and 30.7 leaves 20.7, cut to 20. Floats just below 2^31 are 128 apart,
        // so 2147483520 less 10 rounds back to itself and still fits an int.
        int32_t wrapWidth, wrapHeight;
    } cases[] = {{"100", "50.9", 90, 40},
                 {"30.7", "10", 20, 0},
                 {"1e30", "50", INT32_MAX, 40},
                 {"3e9", "1e30", INT32_MAX, INT32_MAX},
                 {"100", "2147483520", 90, 2147483520}};
    for (const auto& c : cases) {
        ComponentText* t = Text({{"text", "Hi"},
                                 {"width", c.width},
                                 {"height", c.height},
                                 {"marginsLeft", "4"},
                                 {"marginsRight", "6"},
                                 {"marginsTop", "3"},
                                 {"marginsBottom", "7"}});
        t->FinishLoading();
        tree.Update(0);
        ASSERT_TRUE(t->GetTextBlock()) << c.width;
        EXPECT_EQ(fake.lastWrap[0], c.wrapWidth) << c.width;
        EXPECT_EQ(fake.lastWrap[1], c.wrapHeight) << c.height;
        Component* doomed = t;
        ui().DestroyComponent(doomed);
    }
}

TEST_F(TextTest, AlphaThirteenIsNotDrawnFourteenIs) {
    Testing::RecordingSpriteBatch batch;
    ComponentText* t = Text({{"text", "Hi"}, {"colour", "255,255,255,13"}});
    tree.Load();
    tree.Frame(0);
    // The label counts as drawable at alpha 13 as well; the limit is applied when drawing, so the
    // number of Draw calls has to be checked.
    ASSERT_TRUE(t->IsDrawable());
    EXPECT_EQ(fake.calls["Draw"], 0);
    Testing::SetPropertyText(t, "colour", "255,255,255,14");
    tree.Frame(0);
    EXPECT_EQ(fake.calls["Draw"], 1);
    // Drawn in the block's y-up space: mirrored on both sides, the offset point at -y.
    EXPECT_FLOAT_EQ(fake.lastBlock->model.m[5], 1);
    EXPECT_FLOAT_EQ(fake.lastBlock->model.m[12], 0);
    EXPECT_FLOAT_EQ(fake.lastBlock->model.m[13], -40);  // centred: (100 - 20) / 2
}

TEST_F(TextTest, ArcTextShrinksToItsLongestArc) {
    fake.measuredWidth = 400;
    ComponentText* t = Text({{"text", "A long arc"}, {"radius", "100"}, {"fontSize", "20"}});
    tree.Load();
    tree.Update(0);
    ASSERT_TRUE(fake.lastArc);
    // 153 degrees is the limit when none is set. In radians times the radius of 100 that is an arc
    // of about 267, too short for the measured 400, so k is about 1.498.
    float longest = 153 * 0.017453292f * 100;
    float k = 400 / longest;
    EXPECT_NEAR(fake.lastArc->size, 20 / k, 1e-3);
    // The size shrinks to about 13.35, and the 6.65 lost is added to the radius, giving about
    // 106.65.
    EXPECT_NEAR(fake.lastArc->radius, 100 + (20 - 20 / k), 1e-3);
    EXPECT_TRUE(t->IsDrawable());

    int created = fake.calls["CreateArcText"];
    Testing::SetPropertyText(t, "MaxArcDegrees", "90");
    tree.Update(0);
    // A new limit alone rebuilds nothing; the radius change below causes the rebuild, which then
    // uses 90 degrees.
    EXPECT_EQ(fake.calls["CreateArcText"], created);  // waits for another change
    Testing::SetPropertyText(t, "radius", "-100");
    tree.Update(0);
    EXPECT_EQ(fake.calls["CreateArcText"], created + 1);
    float shorter = 90 * 0.017453292f * 100;
    // A negative radius grows away from zero too: the arc of about 157 shrinks the size to 7.85,
    // and the 12.15 lost makes the radius about -112.15.
    EXPECT_NEAR(fake.lastArc->radius, -100 - (20 - 20 / (400 / shorter)), 1e-3);
}

TEST_F(TextTest, ColourChangesRecolourUnlessTagsAreColourised) {
    ComponentText* plain = Text({{"text", "Hi"}});
    tree.Load();
    tree.Update(0);
    // The counts are noted first, since the checks are about how much each change adds to them.
    int created = fake.calls["CreateTextBlock"], coloured = fake.calls["SetColour"];
    Testing::SetPropertyText(plain, "colour", "255,0,0,255");
    tree.Update(0);
    EXPECT_EQ(fake.calls["CreateTextBlock"], created);
    EXPECT_EQ(fake.calls["SetColour"], coloured + 1);
    EXPECT_EQ(fake.lastBlock->colour.g, 0);

    // A text change lays the same block out again.
    int texts = fake.calls["SetText"];
    Testing::SetPropertyText(plain, "text", "Hello");
    tree.Update(0);
    EXPECT_EQ(fake.calls["CreateTextBlock"], created);
    EXPECT_EQ(fake.calls["SetText"], texts + 1);
    EXPECT_EQ(fake.lastBlock->text, "Hello");

    ui().SetNamedColour("Gold", Colour(255, 200, 0, 255));
    ComponentText* tagged = Text({{"text", "[Gold]Hi"}, {"colourisation", "Colourise"}});
    tagged->FinishLoading();
    tree.Update(0);
    EXPECT_EQ(fake.lastBlock->markup, 1);
    EXPECT_EQ(fake.lastBlock->tags, std::vector<std::string>{"Gold"});
    // Counted afresh, because building the tagged label has itself created a block.
    created = fake.calls["CreateTextBlock"];
    Testing::SetPropertyText(tagged, "colour", "0,0,255,255");
    tree.Update(0);
    // Here the colour goes into the tagged parts of the text as well, so recolouring the finished
    // block would not do and a new one is made.
    EXPECT_EQ(fake.calls["CreateTextBlock"], created + 1);
}

TEST_F(TextTest, ClipClassesAgainstThePolygon) {
    ComponentText* t = Text({{"text", "Hi"}, {"alignment", "topleft"}, {"softShadowSize", "0"}});
    tree.Load();
    struct Case {
        UIRect bounds;
        int32_t cls;
        bool drawable, clipped;
    } cases[] = {
        {{10, 10, 40, 20}, 1, true, false},
        {{-50, 10, 40, 20}, 0, true, true},
        {{200, 10, 240, 20}, 2, false, false},
    };
    for (const Case& c : cases) {
        fake.lastBlock = nullptr;
        // Going to 99 and back leaves the size as it was but marks the label as changed, so the
        // update fills lastBlock again after it was cleared.
        Testing::SetPropertyText(t, "width", "99");
        Testing::SetPropertyText(t, "width", "100");  // a rebuild, then a placement
        tree.Update(0);
        ASSERT_TRUE(fake.lastBlock);
        // The bounds are planted by hand after the build. The label looks at them when it is next
        // placed, hence the small move and the move back.
        fake.lastBlock->bounds = c.bounds;
        Testing::SetPropertyText(t, "position", "0,0,1");  // a new placement
        tree.Update(0);
        Testing::SetPropertyText(t, "position", "0,0,0");
        tree.Update(0);
        EXPECT_EQ(t->GetClipClass(), c.cls) << c.bounds.x0;
        EXPECT_EQ(t->IsDrawable(), c.drawable) << c.bounds.x0;
        // The clipped flag has a meaning just for a block that is drawn.
        if (c.drawable) {
            EXPECT_EQ(fake.lastBlock->clipped, c.clipped) << c.bounds.x0;
        }
    }
}
