// Text components on the renderer's own text blocks: what reaches the block
// and where its glyphs land in the UI's y-down world.
#include <gtest/gtest.h>

#include "tests/testing/SystemFonts.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/SpriteBatch.h"
#include "engine/render/TextBlock.h"
#include "engine/ui/components/ComponentScreen.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/TextObjectsRenderer.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;

namespace {

const char* kDejaVu = Gantry::Testing::kDejaVuSans;

// Starts inside out, so the first point added sets all four edges. With no vertices the edges mean
// nothing, so check the count before reading them.
struct RendererBox {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    size_t vertices = 0;
    void Add(float x, float y) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
        ++vertices;
    }
};

// Runs text components through the real font manager, text blocks and sprite batch while GL calls
// go to a recorder. A test adds labels, loads the tree and draws a frame, then reads the vertices
// waiting in the batch instead of any pixels.
class RendererTextTest : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override {
        TUNEMOOR_REQUIRE_FONTS(kDejaVu);
        RenderTest::ResetRenderer();
        gl_ = std::make_unique<RecordingGL::Scope>();
        // The system font is copied to the path that the UI is later given as its default, so
        // labels that name no font find it there.
        base = RenderTest::MountScratch("base");
        std::filesystem::create_directories(base + "/fontstruetype");
        std::filesystem::copy_file(kDejaVu, base + "/fontstruetype/default-font.ttf");
        const std::string shaders = RenderTest::MountScratch("shaders", 8);
        for (const char* n :
             {"gles1_vertex_unlit", "gles1_vertex_unlit_notexture", "gles1_vertex_simple2d"}) {
            // Both files of each shader must exist before the device starts. Their content hardly
            // matters, as GL is only recorded.
            RenderTest::WriteFile(shaders + "/shaders/gles2/" + n + ".vs", std::string("x\n"));
            RenderTest::WriteFile(shaders + "/shaders/gles2/" + n + ".fs", std::string("x\n"));
        }
        RenderDevice::GetInstance().Init(0, "test", nullptr);
        ASSERT_TRUE(FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
        WidgetFixture::SetUp();
        // Block casts to the renderer's own block type, so the tests need this factory and not a
        // fake one.
        ASSERT_EQ(GetTextObjectFactory(), &RendererTextObjects::GetInstance());
        ui().SetDefaultFontPath("fontstruetype/default-font.ttf");
        screen = tree.Add<ComponentScreen>("ComponentScreen", "screen");
        SpriteBatch::GetInstance().Init(2, nullptr);
        // The batch must be open before a frame draws, since Drawn reads what has gathered in it.
        SpriteBatch::GetInstance().Begin();
    }
    void TearDown() override {
        // gl_ is null only when SetUp stopped before creating it. Nothing below was started then,
        // so there is nothing to shut down.
        if (!gl_) return;
        // The UI goes first because its components hold text blocks, then the batch and the fonts.
        // The GL scope goes last, so calls made during shutdown still reach the recorder.
        WidgetFixture::TearDown();
        SpriteBatch::GetInstance().Shutdown();
        FontManager::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
        gl_.reset();
    }

    // Plain white text without the default stroke and shadow.
    ComponentText* Text(Testing::PropertyTexts properties, Component* parent = nullptr) {
        // Properties passed in are set after these defaults and override them. The tree is not
        // loaded here; the caller does that once all its components are in place.
        auto* t = tree.Add<ComponentText>("ComponentText", "label", parent ? parent : screen,
                                          {{"strokeSize", "0"}, {"softShadowSize", "0"}, {"fontSize", "20"}});
        for (auto& [name, text] : properties) Testing::SetPropertyText(t, name, text);
        return t;
    }
    // The label must already have a block, so load the tree first. Ask again after a change that
    // may rebuild the text instead of keeping the reference.
    static TextBlock& Block(ComponentText* t) {
        auto* object = dynamic_cast<TextBlockObject*>(t->GetTextBlock());
        EXPECT_NE(object, nullptr);
        return object->GetBlock();
    }
    // Every vertex drawn since the batch opened, in the UI world.
    RendererBox Drawn() {
        // Walks the blended and the opaque entries of layer 0 and moves each vertex by its item's
        // world matrix, so the box is in screen coordinates and not the label's own.
        RendererBox box;
        SpriteBatchLayer* layer = SpriteBatch::GetInstance().GetLayer(0);
        auto add = [&](const SpriteBatchEntry& e) {
            // The cast is unchecked: these tests must put nothing but vertex lists into layer 0.
            auto* item = static_cast<VertexListItem*>(e.item);
            for (int32_t i = 0; i < item->count; ++i) {
                float p[4];
                Matrix4::TransformPoint(item->vertices[i].x, item->vertices[i].y, item->vertices[i].z,
                                        item->world, p);
                box.Add(p[0], p[1]);
            }
        };
        for (uint32_t i = 0; i < layer->blendedCount; ++i) add(layer->blendedEntries[i]);
        for (uint32_t i = 0; i < layer->opaqueCount; ++i) add(layer->opaqueEntries[i]);
        return box;
    }
    // Flushing first empties the batch, so the next Drawn sees this frame alone and not the
    // vertices of earlier ones. The frame takes no time, so only property changes can alter the
    // picture.
    void Redraw() {
        SpriteBatch::GetInstance().Flush(0, nullptr);
        SpriteBatch::GetInstance().Begin();
        tree.Frame(0);
    }

    std::unique_ptr<RecordingGL::Scope> gl_;
    std::string base;
    ComponentScreen* screen = nullptr;
};

TEST_F(RendererTextTest, AlignmentPlacesTheGlyphsInTheBoxUpright) {
    // A 200 x 100 box at (100, 50); caps of size 20 are about 20 pixels high.
    struct Case {
        const char* alignment;
        // The box spans x 100 to 300 and y 50 to 150. Centred caps 20 high around y 100 give 90
        // and 110.
        float left, right, top, bottom;  // expected ink edges, or -1 when free
    } cases[] = {
        {"topleft", 100, -1, 50, -1},
        {"bottomright", -1, 300, -1, 150},
        {"centrecentre", -1, -1, 90, 110},
    };
    ComponentText* t = Text({{"text", "HI"}, {"position", "100,50,0"}, {"width", "200"}, {"height", "100"}});
    tree.Load();
    for (const Case& c : cases) {
        Testing::SetPropertyText(t, "alignment", c.alignment);
        Redraw();
        ASSERT_TRUE(t->IsDrawable()) << c.alignment;
        const RendererBox ink = Drawn();
        ASSERT_GT(ink.vertices, 0u) << c.alignment;
        const float free = -1;
        // A free edge is compared with itself and so passes.
        EXPECT_NEAR(c.left == free ? ink.x0 : c.left, ink.x0, 3) << c.alignment;
        EXPECT_NEAR(c.right == free ? ink.x1 : c.right, ink.x1, 3) << c.alignment;
        EXPECT_NEAR(c.top == free ? ink.y0 : c.top, ink.y0, 3) << c.alignment;
        EXPECT_NEAR(c.bottom == free ? ink.y1 : c.bottom, ink.y1, 3) << c.alignment;
        // Only the centred case leaves both sides free; its ink must then sit around x = 100 + 200
        // / 2 = 200.
        const bool centred = c.left == free && c.right == free;
        EXPECT_NEAR(centred ? 200 : (ink.x0 + ink.x1) / 2, (ink.x0 + ink.x1) / 2, 2) << c.alignment;
        // The component's idea of the text's box is where the glyphs went.
        const UIRect& bounds = t->GetTextBounds();
        // The bounds are relative to the component, so its position (100, 50) is added before
        // comparing them with the drawn ink.
        EXPECT_NEAR(bounds.x0 + 100, ink.x0, 1) << c.alignment;
        EXPECT_NEAR(bounds.y0 + 50, ink.y0, 1) << c.alignment;
        EXPECT_NEAR(bounds.y1 + 50, ink.y1, 1) << c.alignment;
    }
    // Upright: a glyph's top texture row lies above its bottom row on screen.
    const GlyphBatch& batch = Block(t).GetLine(0).GetLayer(TextLine::kText)->GetBatches()[0];
    // The label is the only thing drawn, so the first blended entry carries its world matrix.
    const float* world =
        static_cast<VertexListItem*>(SpriteBatch::GetInstance().GetLayer(0)->blendedEntries[0].item)->world;
    float bottomLeft[4], topLeft[4];
    Matrix4::TransformPoint(batch.vertices[0].x, batch.vertices[0].y, 0, world, bottomLeft);
    Matrix4::TransformPoint(batch.vertices[5].x, batch.vertices[5].y, 0, world, topLeft);
    // Vertices 0 and 5 are the bottom and top of the first glyph's left side. A smaller v is a
    // higher texture row and a smaller y is higher on screen, so both must shrink together; a
    // flipped glyph would fail one of the checks.
    EXPECT_LT(batch.vertices[5].v, batch.vertices[0].v);
    EXPECT_LT(topLeft[1], bottomLeft[1] - 10);
}

TEST_F(RendererTextTest, ColoursReachTheGlyphsWithoutANewBlock) {
    ComponentText* t = Text({{"text", "Hi"}});
    tree.Load();
    tree.Frame(0);
    ITextBlock* object = t->GetTextBlock();
    ASSERT_TRUE(object);
    Testing::SetPropertyText(t, "colour", "255,0,0,128");
    Redraw();
    // A colour change must recolour the existing block in place: the same object, with no
    // rebuilding left to do after the frame.
    EXPECT_EQ(t->GetTextBlock(), object);
    EXPECT_FALSE(Block(t).IsDirty());
    const GlyphBatch& batch = Block(t).GetLine(0).GetLayer(TextLine::kText)->GetBatches()[0];
    EXPECT_EQ(batch.vertices[0].r, 255);
    EXPECT_EQ(batch.vertices[0].g, 0);
    EXPECT_EQ(batch.vertices[0].a, 128);

    // Gradients: outside on top, inside below; the metallic one takes four colours.
    Testing::SetPropertyText(t, "colour", "255,255,255,255");
    Testing::SetPropertyText(t, "outsideColour", "255,0,0,255");
    Testing::SetPropertyText(t, "insideColour", "0,0,255,255");
    Testing::SetPropertyText(t, "useGradient", "true");
    Redraw();
    const std::vector<ColourStop>* stops = &Block(t).GetLine(0).GetLayer(TextLine::kText)->GetColourStops();
    ASSERT_EQ(stops->size(), 2u);
    EXPECT_EQ((*stops)[0].colour.r, 255);
    EXPECT_EQ((*stops)[1].colour.b, 255);
    // The plain gradient is switched off first, so the four stops can come only from the metallic
    // one.
    Testing::SetPropertyText(t, "useGradient", "false");
    Testing::SetPropertyText(t, "useMetallicGradient", "true");
    Redraw();
    // Fetched again because the redraw may have replaced the list that the pointer referred to.
    stops = &Block(t).GetLine(0).GetLayer(TextLine::kText)->GetColourStops();
    EXPECT_EQ(stops->size(), 4u);
}

TEST_F(RendererTextTest, FontsThatCannotBeLoadedFallBackOrBuildNothing) {
    RenderTest::WriteFile(base + "/fontstruetype/broken.ttf", std::string("not a font"));
    ComponentText* t = Text({{"text", "Hi"}, {"fontName", "fontstruetype/broken.ttf"}});
    tree.Load();
    tree.Frame(0);
    // The component reports the font it really uses, not the one the property asked for.
    EXPECT_EQ(t->GetFontName(), "fontstruetype/default-font.ttf");
    ASSERT_TRUE(t->GetTextBlock());
    // Asked again, the broken file is still not a font.
    EXPECT_FALSE(RendererTextObjects::GetInstance().IsFontAvailable("fontstruetype/broken.ttf"));

    // Without the font manager nothing is built or drawn. The batch lets go of
    // the old block's vertices before the block goes.
    SpriteBatch::GetInstance().Flush(0, nullptr);
    SpriteBatch::GetInstance().Begin();
    // TearDown shuts the font manager down once more after this test, so a second Shutdown must do
    // no harm.
    FontManager::GetInstance().Shutdown();
    // Drops the old block and tries to make a new one, which fails without fonts and leaves the
    // label with none.
    t->RebuildText();
    EXPECT_FALSE(t->GetTextBlock());
    Redraw();
    EXPECT_EQ(Drawn().vertices, 0u);
}

TEST_F(RendererTextTest, ConfineToHeightShrinksAndGrowsBack) {
    ComponentText* t = Text({{"text", "one two three four five six"},
                             {"width", "80"},
                             {"height", "40"},
                             {"fontSize", "24"},
                             {"maxLines", "0"},
                             {"verticalSpacing", "0"},
                             {"confineToHeight", "true"}});
    tree.Load();
    tree.Frame(0);
    // Valid for the long text only; the block is asked for again after the text changes.
    TextBlock& block = Block(t);
    const float shrunk = block.GetRequestedSize();
    const float lines = float(block.GetLineCount());
    EXPECT_LT(shrunk, 24);
    // 6 is the smallest size that shrinking may reach, even if the text is still too tall there.
    EXPECT_GE(shrunk, 6);
    // With no extra spacing a line counts as its font size: 3 lines of 13 take 39 and fit below
    // 40, while 3 of 14 would take 42.
    EXPECT_TRUE(lines * shrunk < 40 || shrunk == 6) << lines << " lines of " << shrunk;

    Testing::SetPropertyText(t, "text", "Hi");
    Redraw();
    // Short text gets the full 24 back, so fitting has to start from the fontSize property and not
    // from the last shrunken size.
    EXPECT_EQ(Block(t).GetRequestedSize(), 24);
}

TEST_F(RendererTextTest, ClippingCutsThePartOutsideTheParent) {
    // The parent clips; the text straddles one of its edges.
    struct Case {
        // Each place makes the ink cross one edge of the 100 x 100 parent. At y 85, for instance,
        // caps about 20 high would end near 105.
        const char* textPosition;
        float limit;
        int side;  // 0 right edge (x <= limit), 1 bottom (y <= limit), 2 top (y >= limit)
    } cases[] = {
        {"60,20,0", 100, 0},
        {"0,85,0", 100, 1},
        {"0,-15,0", 0, 2},
    };
    Component* parent = tree.Add("ComponentVisual", "clipper", screen,
                                 {{"width", "100"}, {"height", "100"}, {"clipsChildren", "true"}});
    ComponentText* t =
        Text({{"text", "HHHH"}, {"alignment", "topleft"}, {"width", "80"}, {"height", "30"}}, parent);
    tree.Load();
    for (const Case& c : cases) {
        Testing::SetPropertyText(t, "position", c.textPosition);
        Redraw();
        // Class 0 means the text crosses an edge and must be cut; further down, 2 goes with text
        // wholly outside and 1 with text wholly inside.
        EXPECT_EQ(t->GetClipClass(), 0) << c.textPosition;
        const RendererBox drawn = Drawn();
        ASSERT_GT(drawn.vertices, 0u) << c.textPosition;
        // Cut at the edge: the kept part reaches it and nothing lies beyond.
        if (c.side == 0) {
            // The outer limit allows only for rounding, while the inner one allows a pixel, so
            // cutting away too much fails as well.
            EXPECT_LE(drawn.x1, c.limit + 0.01f) << c.textPosition;
            EXPECT_GE(drawn.x1, c.limit - 1) << c.textPosition;
        } else if (c.side == 1) {
            EXPECT_LE(drawn.y1, c.limit + 0.01f) << c.textPosition;
            EXPECT_GE(drawn.y1, c.limit - 1) << c.textPosition;
        } else {
            EXPECT_GE(drawn.y0, c.limit - 0.01f) << c.textPosition;
            EXPECT_LE(drawn.y0, c.limit + 1) << c.textPosition;
        }
    }
    // Wholly outside (the box still reaches in): not drawn; wholly inside: drawn unclipped.
    Testing::SetPropertyText(t, "position", "0,95,0");
    // The box starts at 95, inside the parent, but the margin moves the text to 105, past the edge
    // at 100.
    Testing::SetPropertyText(t, "marginsTop", "10");
    Redraw();
    EXPECT_EQ(t->GetClipClass(), 2);
    EXPECT_FALSE(t->IsDrawable());
    EXPECT_EQ(Drawn().vertices, 0u);
    // Its shadow, raised by 20, reaches in: drawn, cut to the text's own box within the parent.
    Testing::SetPropertyText(t, "softShadowSize", "2");
    Testing::SetPropertyText(t, "softShadowOffset", "0,20,0");
    Redraw();
    EXPECT_EQ(t->GetClipClass(), 0);
    const RendererBox shadow = Drawn();
    ASSERT_GT(shadow.vertices, 0u);
    EXPECT_LE(shadow.y1, 100.01f);
    // Raised by 20, the shadow would begin near 85. Starting no higher than 95 shows that the
    // label's own box cuts it too, not just the parent.
    EXPECT_GE(shadow.y0, 95 - 0.01f);
    Testing::SetPropertyText(t, "softShadowSize", "0");
    // The box now spans x 10 to 90 and y 10 to 40, well within the parent.
    Testing::SetPropertyText(t, "position", "10,10,0");
    Redraw();
    EXPECT_EQ(t->GetClipClass(), 1);
    EXPECT_GT(Drawn().vertices, 0u);
}

TEST_F(RendererTextTest, ArcTextBendsAboveItsCentreAndClipsToItsBox) {
    // Centre (350, 320); a positive radius puts the text on the circle's top.
    ComponentText* t = Text(
        {{"text", "ARC"}, {"radius", "100"}, {"position", "250,180,0"}, {"width", "200"}, {"height", "280"}});
    tree.Load();
    tree.Frame(0);
    ASSERT_TRUE(t->GetArcText());
    RendererBox drawn = Drawn();
    ASSERT_GT(drawn.vertices, 0u);
    EXPECT_NEAR((drawn.x0 + drawn.x1) / 2, 350, 3);
    // The circle's top is at 320 - 100 = 220. The letters stand on it, so their lower edge stays
    // above 230 and their upper edge below 190.
    EXPECT_LT(drawn.y1, 320 - 90);
    EXPECT_GT(drawn.y0, 320 - 100 - 30);
    // Kept from the uncut drawing to prove later that the glyphs did reach above the new parent's
    // edge.
    const float top = drawn.y0;

    // A parent whose top edge runs through the glyphs.
    Component* parent = tree.Add("ComponentVisual", "clipper", screen,
                                 {{"position", "0,210,0"}, {"width", "960"}, {"height", "430"}});
    t->RemoveFromParent();
    parent->AddChild(t);
    // The parent starts at y 210, so -30 puts the label back at 180 and the arc where it was.
    Testing::SetPropertyText(t, "position", "250,-30,0");
    tree.Load();
    Redraw();
    drawn = Drawn();
    ASSERT_GT(drawn.vertices, 0u);
    // Without ink above the edge at 210 the two checks below would say nothing about clipping.
    ASSERT_LT(top, 209);
    EXPECT_GE(drawn.y0, 210 - 0.01f);
    EXPECT_LE(drawn.y0, 211);
}

}  // namespace
