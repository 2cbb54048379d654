/*
 * Checks how a window is cut into nine patches: where the patches lie, which part of the texture
 * they show, how they are gathered into draw batches, and how a segmentation file changes the cut.
 * The fixture writes two small textures and adds a screen, and a helper adds the window under it.
 * Patches are read after an update or a frame, while the batch recorder needs a full frame, which
 * also draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/components/ComponentWindow.h"
#include "tests/engine/render/TextureFixtures.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;
using Seg = NinePatchSegmentation;

namespace {

// The texture is 2 x 2, one byte a pixel. Its size has no part in the cut, which is measured
// against the segmentation's own whole rectangle: the default corner ends at 15/32 of the image,
// not at 15/2.
std::vector<uint8_t> WindowSmallTex() {
    TextureFixtures::TexLayout layout;
    layout.format = PixelFormats::kA8;
    layout.width = layout.height = 2;
    layout.blocks = {{1, 2, 3, 4}};
    return TextureFixtures::WriteTex(layout);
}

// An empty list gives back the inside-out starting box, with x0 at 1e9 and x1 at -1e9, so an
// expected box fails to match a patch that has no vertices.
UIRect BoundsOf(const UIVertexList& list) {
    UIRect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const UIVertex& v : list) {
        r.x0 = std::min(r.x0, v.x), r.y0 = std::min(r.y0, v.y);
        r.x1 = std::max(r.x1, v.x), r.y1 = std::max(r.y1, v.y);
    }
    return r;
}

class WindowTest : public WidgetTest::TexturedFixture {
protected:
    // The base goes first because the lines after it use its dir and tree. The textures are on
    // disk before a window names them.
    void SetUp() override {
        TexturedFixture::SetUp();
        RenderTest::WriteFile(dir + "/textures/a.tex", WindowSmallTex());
        RenderTest::WriteFile(dir + "/textures/body.tex", WindowSmallTex());
        screen = tree.Add("ComponentScreen", "screen");
    }
    // Windows share the id "w", so a test that needs several destroys one before it adds the next.
    // The texture is set as text once the component exists, after the given properties.
    ComponentWindow* Window(Testing::PropertyTexts properties) {
        auto* w = tree.Add<ComponentWindow>("ComponentWindow", "w", screen, properties);
        Testing::SetPropertyText(w, "texture", "textures/a.tex");
        return w;
    }
    Component* screen = nullptr;
};

struct PatchCase {
    int patch;
    UIRect box;
};

// Patches left out of the list are not checked. The label tells the calls apart in a failure
// message, since the expectations sit in this helper.
void ExpectPatches(ComponentWindow* w, std::initializer_list<PatchCase> cases, const char* what) {
    for (const PatchCase& c : cases) {
        UIRect r = BoundsOf(w->GetPatch(c.patch));
        EXPECT_NEAR(r.x0, c.box.x0, 1e-3) << what << " patch " << c.patch;
        EXPECT_NEAR(r.y0, c.box.y0, 1e-3) << what << " patch " << c.patch;
        EXPECT_NEAR(r.x1, c.box.x1, 1e-3) << what << " patch " << c.patch;
        EXPECT_NEAR(r.y1, c.box.y1, 1e-3) << what << " patch " << c.patch;
    }
}

}  // namespace

// The default cut is 32 x 32 with lines at 15 and 16. Left and top keep 15 units, right and bottom
// keep 32 - 16 = 16, and the middle takes the rest. On 100 x 40 the right column starts at 100 -
// 16 = 84 and the bottom row at 40 - 16 = 24.
TEST_F(WindowTest, DefaultCutOnAHundredByForty) {
    ComponentWindow* w = Window({{"width", "100"}, {"height", "40"}});
    tree.Load();
    tree.Frame(0);
    ExpectPatches(w,
                  {{Seg::kTL, {0, 0, 15, 15}},
                   {Seg::kT, {15, 0, 84, 15}},
                   {Seg::kTR, {84, 0, 100, 15}},
                   {Seg::kM, {15, 15, 84, 24}},
                   {Seg::kBR, {84, 24, 100, 40}}},
                  "default");
    // Texture coordinates of the corner: pixels 0..15 of 32.
    UIRect uv{1e9f, 1e9f, -1e9f, -1e9f};
    for (const UIVertex& v : w->GetPatch(Seg::kTL))
        uv.x1 = std::max(uv.x1, v.u), uv.x0 = std::min(uv.x0, v.u);
    EXPECT_FLOAT_EQ(uv.x0, 0);
    EXPECT_FLOAT_EQ(uv.x1, 15.0f / 32.0f);
    // All nine patches share texture and blend mode: one batch of triangles.
    ASSERT_EQ(w->GetPatchBatches().size(), 1u);
    // A patch is two triangles of three vertices, so nine patches make 54, and the one batch
    // reaches the recorder as one submitted call.
    EXPECT_EQ(w->GetPatchBatches()[0].count, 9 * 6);
    ASSERT_EQ(batch.calls.size(), 1u);
    EXPECT_EQ(batch.calls[0].kind, Testing::RecordingSpriteBatch::Kind::Submit);
    EXPECT_EQ(batch.calls[0].primitiveType, 3);
    EXPECT_EQ(batch.calls[0].vertices.size(), 54u);
    EXPECT_EQ(batch.calls[0].blend, 0);
}

TEST_F(WindowTest, ScaledAndShrunkCuts) {
    // At scale 2 the fixed corners double: 15 becomes 30 and 16 becomes 32, so the last patch
    // starts at 100 - 32 = 68 and 40 - 32 = 8. The rows overlap here, because 30 + 32 is more than
    // the height of 40; without scaleIfTooSmall the corners keep their size.
    ComponentWindow* doubled = Window({{"width", "100"}, {"height", "40"}, {"componentscale", "2"}});
    tree.Load();
    tree.Update(0);
    ExpectPatches(doubled, {{Seg::kTL, {0, 0, 30, 30}}, {Seg::kBR, {68, 8, 100, 40}}}, "scale 2");
    Component* doomed = doubled;
    ui().DestroyComponent(doomed);

    ComponentWindow* small = Window({{"width", "20"}, {"height", "20"}, {"scaleIfTooSmall", "true"}});
    small->FinishLoading();
    tree.Update(0);
    // The window is 20 and the cut 32, so the corners shrink by 20/32 = 0.625. The first ends at
    // 15 x 0.625 = 9.375 and the last starts at 20 - 16 x 0.625 = 10, so they no longer overlap.
    float k = 20.0f / 32.0f;
    ExpectPatches(small, {{Seg::kTL, {0, 0, 15 * k, 15 * k}}, {Seg::kBR, {20 - 16 * k, 20 - 16 * k, 20, 20}}},
                  "shrunk");
    doomed = small;
    ui().DestroyComponent(doomed);

    // Narrower than its fixed columns: the middle column closes, never inverts.
    ComponentWindow* narrow = Window({{"width", "20"}, {"height", "40"}});
    narrow->FinishLoading();
    tree.Update(0);
    // The fixed columns need 15 + 16 = 31 of the 20 units. A closed middle may come out as no
    // vertices or as a patch without width, and both are accepted.
    EXPECT_TRUE(narrow->GetPatch(Seg::kT).empty() ||
                BoundsOf(narrow->GetPatch(Seg::kT)).x1 - BoundsOf(narrow->GetPatch(Seg::kT)).x0 < 1e-3);
}

// A texture of its own splits the middle patch from the rest. It comes first with 6 vertices, and
// the other eight follow in one batch of 48.
TEST_F(WindowTest, MainBodyStartsItsOwnBatchAndPlainDrawing) {
    ComponentWindow* w = Window({{"width", "100"}, {"height", "40"}, {"mainbody", "textures/body.tex"}});
    tree.Load();
    tree.Frame(0);
    // Asserted first, so that the comparison of textures below cannot pass on two null pointers.
    ASSERT_TRUE(w->GetMainBodyTexture());
    ASSERT_EQ(w->GetPatchBatches().size(), 2u);
    EXPECT_EQ(w->GetPatchBatches()[0].texture.Get(), w->GetMainBodyTexture());
    EXPECT_EQ(w->GetPatchBatches()[0].count, 6);
    EXPECT_EQ(w->GetPatchBatches()[1].count, 8 * 6);
    // The middle patch shows the whole image.
    UIRect uv{1e9f, 1e9f, -1e9f, -1e9f};
    for (const UIVertex& v : w->GetPatch(Seg::kM)) uv.x0 = std::min(uv.x0, v.u), uv.x1 = std::max(uv.x1, v.u);
    EXPECT_FLOAT_EQ(uv.x0, 0);
    EXPECT_FLOAT_EQ(uv.x1, 1);

    // The recorder still holds the calls of the first frame, which would spoil the count of one.
    batch.Clear();
    // With the nine patches switched off the window goes out in a single DrawPrimitives call
    // instead of the two batches.
    Testing::SetPropertyText(w, "drawninepatch", "false");
    tree.Frame(0);
    ASSERT_EQ(batch.calls.size(), 1u);
    EXPECT_EQ(batch.calls[0].kind, Testing::RecordingSpriteBatch::Kind::DrawPrimitives);
    EXPECT_EQ(batch.calls[0].primitiveType, 5);
}

TEST_F(WindowTest, SegmentationFiles) {
    // This file lists just part of a cut. The unknown "junk" element is passed over, and the
    // texture section gives the whole rectangle alone.
    RenderTest::WriteFile(dir + "/ui/good.xml",
                          "<segmentationmeta><segmentation>"
                          "<w l=\"0\" t=\"0\" r=\"64\" b=\"64\"/><tl l=\"0\" t=\"0\" r=\"20\" b=\"10\"/>"
                          "<junk l=\"1\"/></segmentation>"
                          "<segmentationuv><w l=\"0\" t=\"0\" r=\"128\" b=\"128\"/></segmentationuv>"
                          "</segmentationmeta>");
    // The whole rectangle has its left and right edges both at 5, so its width is zero, and the
    // file has no texture section.
    RenderTest::WriteFile(
        dir + "/ui/flat.xml",
        "<segmentationmeta><segmentation><w l=\"5\" t=\"0\" r=\"5\" b=\"32\"/></segmentation>"
        "</segmentationmeta>");
    // Here the image rectangle is sound, and the texture rectangle has no height, with top and
    // bottom both at 3.
    RenderTest::WriteFile(
        dir + "/ui/flatuv.xml",
        "<segmentationmeta><segmentation><w l=\"0\" t=\"0\" r=\"32\" b=\"32\"/></segmentation>"
        "<segmentationuv><w l=\"0\" t=\"3\" r=\"32\" b=\"3\"/></segmentationuv></segmentationmeta>");
    // The reverse case: a flat image rectangle beside a sound 32 x 32 texture rectangle.
    RenderTest::WriteFile(
        dir + "/ui/flatimage.xml",
        "<segmentationmeta><segmentation><w l=\"5\" t=\"0\" r=\"5\" b=\"32\"/></segmentation>"
        "<segmentationuv><w l=\"0\" t=\"0\" r=\"32\" b=\"32\"/></segmentationuv></segmentationmeta>");
    RenderTest::WriteFile(dir + "/ui/broken.xml", "<segmentationmeta><segmentation>");
    RenderTest::WriteFile(dir + "/ui/other.xml", "<something/>");
    ComponentWindow* w = Window({{"width", "100"}, {"height", "40"}, {"smetafile", "ui/good.xml"}});
    tree.Load();
    const Seg& image = w->GetSegmentation();
    // The four numbers of a rectangle run left, top, right, bottom, so index 2 is the right edge
    // and index 3 the bottom.
    EXPECT_EQ(image.rects[Seg::kW][2], 64);
    EXPECT_EQ(image.rects[Seg::kTL][2], 20);
    EXPECT_EQ(image.rects[Seg::kT][0], 15);  // not listed: default
    EXPECT_EQ(w->GetSegmentationUV().rects[Seg::kW][2], 128);
    EXPECT_EQ(w->GetSegmentationUV().rects[Seg::kTL][2], 20);  // copied from the image rectangles

    // Flat rectangles are taken as they stand. A flat texture rectangle maps
    // its pixels to no texture coordinate, but the patches keep their places
    // and the window lays out and draws.
    for (const char* file : {"ui/flatimage.xml", "ui/flat.xml", "ui/flatuv.xml"}) {
        // Changing the property reads the new file at once. The checks further down look at the
        // segmentation straight after such a change, before an update has run.
        Testing::SetPropertyText(w, "smetafile", file);
        tree.Frame(0);
        for (const UIVertex& v : w->GetPatch(Seg::kM))
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << file;
    }
    // This holds for the last file of the loop, flatuv.xml, so the order of the list matters.
    EXPECT_EQ(w->GetSegmentationUV().rects[Seg::kW][3], 3);
    Testing::SetPropertyText(w, "smetafile", "ui/flatimage.xml");
    EXPECT_EQ(w->GetSegmentation().rects[Seg::kW][2], 5);
    tree.Update(0);
    // The texture rectangle of this file is not flat, so u must be finite as well. The loop above
    // checks positions alone.
    for (const UIVertex& v : w->GetPatch(Seg::kM)) EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.x));

    // A file that cannot be read or has no segmentation leaves the default cut.
    for (const char* file : {"ui/broken.xml", "ui/other.xml", "ui/missing.xml"}) {
        Testing::SetPropertyText(w, "smetafile", file);
        // When the first file of the list is set, the window still holds the flat cut, whose right
        // edge is 5. Reading 32 shows that a failed load puts the default back rather than keeping
        // the previous cut.
        EXPECT_EQ(w->GetSegmentation().rects[Seg::kW][2], 32) << file;
        EXPECT_EQ(w->GetSegmentationUV().rects[Seg::kW][3], 32) << file;
        tree.Update(0);
        for (const UIVertex& v : w->GetPatch(Seg::kM)) {
            EXPECT_TRUE(std::isfinite(v.u) && std::isfinite(v.x)) << file;
        }
    }
}
