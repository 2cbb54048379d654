/*
 * Checks how the atlas packs images into pages, turns pages into GL textures, and reads and writes
 * atlas files. The packing tests call AddImage and then look at the node tree, the page's pixels
 * and the calls logged by a recording GL, while AtlasGL uploads to a software GL device and reads
 * the texture back. AtlasFile builds small binary files whose fields can be spoiled one at a time,
 * and the AtlasFiles tests load them from a mounted scratch folder. The last tests read files that
 * the project's tools produced. The fixtures reset the renderer before and after a test that runs.
 */
#include "engine/render/TextureAtlas.h"

#include <GLES2/gl2.h>
#include "GLTestContext.h"
#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/core/Debug.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureReaders.h"
#include "engine/render/TextureWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

using namespace Gantry;
using namespace TextureFixtures;

// The sink is handed nothing but the text, so what it gathers has to live at file scope. Messages
// are appended, so a test that looks for its own message must clear the string first.
std::string g_atlasDebug;
void CaptureAtlasDebug(const char* text) {
    g_atlasDebug += text;
}

// Short keys for tests that care about packing and not about naming. Key(0) gives the zero key,
// which AddImage refuses, so real images here are numbered from 1.
AtlasKey Key(uint32_t n) {
    return AtlasKey::FromWords(n);
}

TEST(AtlasKeyBuilder, AppendsBitsInOrderAndDropsBitsPast96) {
    AtlasKeyBuilder b;
    // The widths are chosen to cross byte borders: the 21 bits of the first value end inside byte
    // 2, the next 8 run on into byte 3, and the total is 21 + 8 + 16 + 3 = 48. A builder that
    // worked in whole bytes would misplace the later values.
    const uint32_t values[] = {0x1A2B3Cu, 0xC5u, 0xBEEFu, 0x5u};
    const uint32_t counts[] = {21, 8, 16, 3};
    // Reference: the low bits of each value, least significant first.
    bool expected[96] = {};
    uint32_t at = 0;
    for (int i = 0; i < 4; ++i) {
        b.AppendBits(&values[i], counts[i]);
        for (uint32_t k = 0; k < counts[i]; ++k) expected[at++] = (values[i] >> k) & 1;
    }
    EXPECT_EQ(b.bitCount, 48u);
    // All 96 bits are compared, not just the 48 appended, so stray bits past the end would show up
    // too. Bit i sits in byte i / 8 at position i % 8, lowest first: bit 21 is bit 5 of byte 2.
    for (uint32_t i = 0; i < 96; ++i)
        EXPECT_EQ((b.GetKey().bytes[i / 8] >> (i % 8)) & 1, expected[i] ? 1 : 0) << "bit " << i;

    b.Clear();
    EXPECT_TRUE(b.GetKey().IsZero());
    // 60 + 30 = 90 bits are used up, so 16 more would reach 106. Bits 90 to 95 take the low six
    // ones of 0xFFFF and the count stops at 96. Byte 11 holds bits 88 to 95, so its two lowest
    // bits stay 0 and it reads 0xFC.
    b.AppendValue(0, 60);
    b.AppendValue(0, 30);
    b.AppendValue(0xFFFF, 16);  // only six bits still fit
    EXPECT_EQ(b.bitCount, 96u);
    EXPECT_EQ(b.GetKey().bytes[11], 0xFC);
    EXPECT_EQ(b.GetKey().bytes[10], 0x00);
}

// The recording GL is a member, so it is built before SetUp runs and destroyed after TearDown.
// Both renderer resets therefore happen while it is in place.
class AtlasPacking : public ::testing::Test {
protected:
    void SetUp() override { RenderTest::ResetRenderer(); }
    void TearDown() override { RenderTest::ResetRenderer(); }
    RecordingGL::Scope gl_;
};

// Gives the first byte of the pixel, which is the whole pixel on a one-byte page. Nothing is
// checked: x and y must lie inside the page and the page must still own its pixels, which a closed
// page gives up on Upload.
uint8_t PixelAt(TextureAtlasPage* page, int x, int y) {
    return page->pixels[size_t(y) * size_t(page->width) * size_t(page->bytesPerPixel) +
                        size_t(x) * size_t(page->bytesPerPixel)];
}

TEST_F(AtlasPacking, PaddingPlacementAndTextureCoordinates) {
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(512, 512, 1, 0, false));
    std::vector<uint8_t> ten(100, 7);
    // The node's rectangle includes the padding: 10 + 2 * 1 = 12 on each axis. Its width and its
    // texture coordinates describe the image alone, so u starts at 1/512 and v ends at 11/512.
    TextureAtlasNode* n = atlas->AddImage(ten.data(), 10, 10, Key(1));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->x0, 0);
    EXPECT_EQ(n->y0, 0);
    EXPECT_EQ(n->x1, 12);
    EXPECT_EQ(n->y1, 12);
    EXPECT_EQ(n->width, 10);
    EXPECT_FLOAT_EQ(n->uMin, 1.0f / 512);
    EXPECT_FLOAT_EQ(n->vMax, 11.0f / 512);
    TextureAtlasPage* page = atlas->GetPage(0);
    // Both corners of the image and the padding pixels just outside them are probed, so an image
    // copied one pixel off on either axis is caught.
    EXPECT_EQ(PixelAt(page, 0, 0), 0);
    EXPECT_EQ(PixelAt(page, 1, 1), 7);
    EXPECT_EQ(PixelAt(page, 10, 10), 7);
    EXPECT_EQ(PixelAt(page, 11, 11), 0);
    EXPECT_EQ(PixelAt(page, 11, 1), 0);

    // As wide as the page: no horizontal padding, from column 0.
    std::vector<uint8_t> wide(512 * 2, 9);
    TextureAtlasNode* w = atlas->AddImage(wide.data(), 512, 2, Key(2));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x0, 0);
    EXPECT_FLOAT_EQ(w->uMin, 0.0f);
    EXPECT_FLOAT_EQ(w->uMax, 1.0f);
    // Vertical padding stays even when the horizontal one is dropped: the node's first row is
    // empty and the image starts one row below, in column 0.
    EXPECT_EQ(PixelAt(page, 0, w->y0 + 1), 9);
    EXPECT_EQ(PixelAt(page, 0, w->y0), 0);
    EXPECT_EQ(atlas->FindImage(Key(1)), n);
    EXPECT_EQ(atlas->FindImage(Key(2)), w);
    EXPECT_EQ(atlas->FindImage(Key(3)), nullptr);
}

TEST_F(AtlasPacking, EqualSpareSplitsAFullWidthStripOnTop) {
    // An 8x8 image in a 16x16 page leaves 8 spare columns and 8 spare rows. The tie goes to the
    // horizontal cut: child0 becomes the strip 0,0-16,8, which is cut again at column 8 to give
    // the image its own node, and child1 keeps the lower half.
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(16, 16, 0, 0, false));
    TextureAtlasNode* n = atlas->AddImage(nullptr, 8, 8, Key(1));
    ASSERT_NE(n, nullptr);
    TextureAtlasNode* root = atlas->GetPage(0)->root;
    ASSERT_NE(root->child0, nullptr);
    EXPECT_EQ(std::vector<int>({root->child0->x0, root->child0->y0, root->child0->x1, root->child0->y1}),
              std::vector<int>({0, 0, 16, 8}));
    EXPECT_EQ(std::vector<int>({root->child1->x0, root->child1->y0, root->child1->x1, root->child1->y1}),
              std::vector<int>({0, 8, 16, 16}));
    EXPECT_EQ(root->child0->child0, n);
    EXPECT_EQ(n->x1, 8);
    // Wider spare than tall: a column on the left.
    SmartPtr<TextureAtlas> other(new TextureAtlas(16, 16, 0, 0, false));
    // Here 12 columns but just 2 rows are spare, so the first cut is vertical at x = 4. The 4x16
    // column is then cut at row 14 for the image, and child1 keeps the 12 columns to the right at
    // full height.
    TextureAtlasNode* m = other->AddImage(nullptr, 4, 14, Key(1));
    TextureAtlasNode* r = other->GetPage(0)->root;
    EXPECT_EQ(r->child0->x1, 4);
    EXPECT_EQ(r->child0->child0, m);
    EXPECT_EQ(r->child1->x0, 4);
    EXPECT_EQ(r->child1->y1, 16);
}

TEST_F(AtlasPacking, RefusalsChangeNothing) {
    // The atlas is made with page closing on, and one image is added first so that a page exists.
    // A refused image must be turned away before that page is tried, or the page would count as
    // full and be closed for good.
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(64, 64, 1, 2, true));
    ASSERT_NE(atlas->AddImage(nullptr, 8, 8, Key(9)), nullptr);
    struct Case {
        int w, h;
        uint32_t key;
    } cases[] = {
        {8, 8, 0},   // zero key
        {0, 8, 1},   // no width
        {8, -1, 1},  // negative height
        {65, 8, 1},  // beyond the page
        {63, 8, 1},  // fits the page, not with its padding
    };
    for (const Case& c : cases) {
        EXPECT_EQ(atlas->AddImage(nullptr, c.w, c.h, Key(c.key)), nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(atlas->GetPageCount(), 1u);
        EXPECT_FALSE(atlas->GetPage(0)->closed) << c.w << "x" << c.h;
    }
}

TEST_F(AtlasPacking, FullPagesAddPagesAndClosedPagesTakeNoMore) {
    // The last constructor argument decides what happens to a page that could not take an image.
    // With false, page 0 stays open and the later 4x4 image goes back into its free part. With
    // true, the failed 16x16 image closes page 0, page 1 is full, and the 4x4 image needs page 2.
    for (bool close : {false, true}) {
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(16, 16, 0, 0, close));
        TextureAtlasNode* a = atlas->AddImage(nullptr, 8, 8, Key(1));
        TextureAtlasNode* b = atlas->AddImage(nullptr, 16, 16, Key(2));
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b->page, a->page);
        EXPECT_EQ(atlas->GetPage(0)->closed, close);
        TextureAtlasNode* c = atlas->AddImage(nullptr, 4, 4, Key(3));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->page, close ? atlas->GetPage(2) : atlas->GetPage(0)) << close;
        EXPECT_EQ(atlas->GetPageCount(), close ? 3u : 2u);
    }
}

TEST_F(AtlasPacking, FindImageAnswersFromTheFirstPageHoldingTheKey) {
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(8, 8, 0, 0, false));
    TextureAtlasNode* first = atlas->AddImage(nullptr, 8, 8, Key(5));
    // AddImage does not look for the key first: the same key is accepted twice and takes up room
    // twice. A caller who wants one copy per key has to ask FindImage before adding.
    TextureAtlasNode* second = atlas->AddImage(nullptr, 8, 8, Key(5));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->page, second->page);
    EXPECT_EQ(atlas->FindImage(Key(5)), first);
}

TEST_F(AtlasPacking, UploadOnlyChangedPagesAndClosedPagesGiveTheirPixelsBack) {
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(16, 16, 0, 2, true));
    atlas->AddImage(nullptr, 16, 16, Key(1));
    atlas->Upload();
    TextureAtlasPage* p0 = atlas->GetPage(0);
    SmartPtr<Texture> t0 = atlas->GetPageTexture(p0);
    ASSERT_TRUE(t0);
    EXPECT_FALSE(p0->dirty);
    atlas->Upload();
    // The textures are compared by address. t0 still holds a reference, so the old texture cannot
    // be freed and a new one cannot turn up at the same address and pass as unchanged.
    EXPECT_EQ(atlas->GetPageTexture(p0).Get(), t0.Get());  // nothing changed, nothing made

    atlas->AddImage(nullptr, 4, 4, Key(2));  // closes page 0
    EXPECT_TRUE(p0->closed);
    // Page 0 closed after its texture was made, so its pixels are still there. Dropping the
    // texture forces the next Upload to build it from them, and after that upload the closed page
    // lets the buffer go.
    atlas->ReleaseTextures();
    EXPECT_FALSE(p0->GetTexture());
    atlas->Upload();
    EXPECT_TRUE(p0->GetTexture());
    EXPECT_EQ(p0->pixels, nullptr);
    // The page's source no longer points at the freed buffer.
    size_t size = 1;
    // size was set to 1 so that the 0 checked below proves the call wrote it. A null pointer alone
    // would leave a caller with a stale size.
    EXPECT_EQ(p0->source->AcquireImage()->GetLevelData(0, 0, &size), nullptr);
    EXPECT_EQ(size, 0u);
    // Page 1 is still open and can take more images, so its pixels have to outlive the upload.
    EXPECT_NE(atlas->GetPage(1)->pixels, nullptr);
}

TEST_F(AtlasPacking, ImagesAddedAfterTheFirstUploadGoUpAsTheirRowsOnly) {
    // The glyph page format (luminance and alpha) and the RGBA one go up as
    // they are, so their rows can be put up in place.
    for (int format : {1, 2}) {
        // The log is shared by both rounds of the loop, so it is emptied before each step whose
        // calls are counted.
        gl_.state().Clear();
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(64, 64, 1, format, false));
        TextureAtlasNode* first = atlas->AddImage(nullptr, 10, 6, Key(1));
        ASSERT_NE(first, nullptr);
        atlas->Upload();
        TextureAtlasPage* page = first->page;
        // Holding the reference keeps the texture alive, which makes the address comparison after
        // the second Upload meaningful.
        SmartPtr<Texture> made = page->GetTexture();
        ASSERT_TRUE(made);
        EXPECT_EQ(gl_.state().Count("TexImage2D("), 1u) << format;

        gl_.state().Clear();
        // Two images are added before the next Upload to show that their rows are merged into one
        // call instead of one call for each image.
        TextureAtlasNode* second = atlas->AddImage(nullptr, 30, 9, Key(2));
        TextureAtlasNode* third = atlas->AddImage(nullptr, 5, 20, Key(3));
        ASSERT_TRUE(second && third);
        ASSERT_EQ(second->page, page);
        ASSERT_EQ(third->page, page);
        atlas->Upload();
        EXPECT_EQ(page->GetTexture().Get(), made.Get()) << format;
        EXPECT_EQ(gl_.state().Count("TexImage2D("), 0u) << format;
        ASSERT_EQ(gl_.state().Count("TexSubImage2D("), 1u) << format;
        // The band runs from the higher node's top to the lower node's bottom, padding rows
        // included. Rows between the two nodes would be sent as well, since one call covers a
        // single rectangle.
        const int32_t top = std::min(second->y0, third->y0), bottom = std::max(second->y1, third->y1);
        const std::string call = gl_.state().calls[size_t(gl_.state().Find("TexSubImage2D("))];
        // rfind with position 0 matches at the start of the string or not at all, so this is a
        // prefix test. 3553 is GL_TEXTURE_2D, followed by level 0, x offset 0, the first row, the
        // full page width of 64 and the number of rows. The remaining arguments are left
        // unchecked.
        EXPECT_EQ(call.rfind("TexSubImage2D(3553,0,0," + std::to_string(top) + ",64," +
                                 std::to_string(bottom - top) + ",",
                             0),
                  0u)
            << call;
        EXPECT_LT(bottom - top, 64) << "not the whole page";

        gl_.state().Clear();
        atlas->Upload();
        EXPECT_EQ(gl_.state().Count("TexSubImage2D("), 0u) << "nothing new, nothing sent";
    }
}

TEST_F(AtlasPacking, APageWhoseTextureWasDroppedOrConvertedGoesUpWhole) {
    // Format 4 is converted before it goes up: its rows cannot be sent as they are.
    SmartPtr<TextureAtlas> converted(new TextureAtlas(32, 32, 0, 4, false));
    converted->AddImage(nullptr, 4, 4, Key(1));
    converted->Upload();
    // Keeps the first texture alive, so that the new texture must have a different address for the
    // check below to hold.
    SmartPtr<Texture> before = converted->GetPage(0)->GetTexture();
    gl_.state().Clear();
    converted->AddImage(nullptr, 4, 4, Key(2));
    converted->Upload();
    EXPECT_EQ(gl_.state().Count("TexSubImage2D("), 0u);
    EXPECT_EQ(gl_.state().Count("TexImage2D("), 1u);
    EXPECT_NE(converted->GetPage(0)->GetTexture().Get(), before.Get());

    SmartPtr<TextureAtlas> atlas(new TextureAtlas(32, 32, 0, 1, false));
    atlas->AddImage(nullptr, 4, 4, Key(1));
    atlas->Upload();
    // The page's pixels stay but its texture is gone, so there is nothing to update in place. The
    // new 4x4 image therefore costs a full TexImage2D, even though this format can otherwise be
    // sent by rows.
    atlas->ReleaseTextures();
    atlas->AddImage(nullptr, 4, 4, Key(2));
    gl_.state().Clear();
    atlas->Upload();
    EXPECT_EQ(gl_.state().Count("TexSubImage2D("), 0u);
    EXPECT_EQ(gl_.state().Count("TexImage2D("), 1u);
}

// ---------------------------------------------------------------------------
// Pages on the software GL device, read back through a framebuffer object.

class AtlasGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one carries on
        // and has to check for itself before it touches the renderer. TearDown runs after a skip
        // too and needs the same check.
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
    }
    // GLES2 cannot read a texture directly, so it is attached to a temporary framebuffer and read
    // from there. Row 0 of the result is the first row uploaded, so page coordinates index it
    // without a flip. If the framebuffer is incomplete, the 0xAA fill comes back and the colour
    // checks fail.
    static std::vector<uint8_t> ReadTexture(GLuint name, int w, int h) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        std::vector<uint8_t> out(size_t(w) * h * 4, 0xAA);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        return out;
    }
};

TEST_F(AtlasGL, PagesUploadTheirPixels) {
    // Format 2 goes up as it is; format 4 (units reversed) is converted first.
    struct Case {
        int format;
        std::vector<uint8_t> red, green;
    } cases[] = {
        {2, {255, 0, 0, 255}, {0, 255, 0, 128}},
        {4, {255, 0, 0}, {0, 255, 0}},
    };
    for (const Case& c : cases) {
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(32, 32, 1, c.format, false));
        std::vector<uint8_t> red, green;
        for (int i = 0; i < 6 * 4; ++i) red.insert(red.end(), c.red.begin(), c.red.end());
        for (int i = 0; i < 3 * 5; ++i) green.insert(green.end(), c.green.begin(), c.green.end());
        TextureAtlasNode* r = atlas->AddImage(red.data(), 6, 4, Key(1));
        TextureAtlasNode* g = atlas->AddImage(green.data(), 3, 5, Key(2));
        ASSERT_TRUE(r && g);
        atlas->Upload();
        SmartPtr<Texture> t = atlas->GetPageTexture(r->page);
        ASSERT_TRUE(t);
        ASSERT_NE(t->GetGLName(), 0u);
        std::vector<uint8_t> px = ReadTexture(t->GetGLName(), 32, 32);
        auto at = [&](int x, int y) {
            return std::vector<int>(px.begin() + (y * 32 + x) * 4, px.begin() + (y * 32 + x) * 4 + 4);
        };
        // Format 4 images are given with three bytes per pixel and carry no alpha, so the texture
        // reads back opaque. Format 2 keeps the 128 stored in the green image.
        const int alpha = c.format == 2 ? 128 : 255;
        // With a padding of 1, the first pixel of the 6x4 image is at x0 + 1, y0 + 1 and its last
        // at x0 + 6, y0 + 4. The green image is probed at its last pixel, 3 and 5 in from its
        // node's corner.
        EXPECT_EQ(at(r->x0 + 1, r->y0 + 1), std::vector<int>({255, 0, 0, 255})) << c.format;
        EXPECT_EQ(at(r->x0 + 6, r->y0 + 4), std::vector<int>({255, 0, 0, 255})) << c.format;
        EXPECT_EQ(at(g->x0 + 3, g->y0 + 5), std::vector<int>({0, 255, 0, alpha})) << c.format;
        // Red is the one channel compared, because alpha in the padding depends on the format: a
        // page without alpha reads back 255 there.
        EXPECT_EQ(at(r->x0, r->y0)[0], 0) << "padding stays empty";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(AtlasGL, RowsPutUpInPlaceReadBackAsAWholeUploadWould) {
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(32, 32, 1, 2, false));
    std::vector<uint8_t> red, green;
    for (int i = 0; i < 6 * 4; ++i) red.insert(red.end(), {255, 0, 0, 255});
    for (int i = 0; i < 3 * 5; ++i) green.insert(green.end(), {0, 255, 0, 128});
    TextureAtlasNode* r = atlas->AddImage(red.data(), 6, 4, Key(1));
    ASSERT_NE(r, nullptr);
    atlas->Upload();
    SmartPtr<Texture> t = atlas->GetPageTexture(r->page);
    ASSERT_TRUE(t);
    const GLuint name = t->GetGLName();
    TextureAtlasNode* g = atlas->AddImage(green.data(), 3, 5, Key(2));
    ASSERT_NE(g, nullptr);
    atlas->Upload();
    // The object and its GL name must both be unchanged, otherwise the comparison below would set
    // one whole upload against another and prove nothing about rows.
    ASSERT_EQ(atlas->GetPageTexture(r->page).Get(), t.Get());
    EXPECT_EQ(t->GetGLName(), name);
    // This has to be read before ReleaseTextures, after which the page gets a new texture.
    const std::vector<uint8_t> inPlace = ReadTexture(name, 32, 32);

    // The same page made again whole.
    atlas->ReleaseTextures();
    atlas->Upload();
    SmartPtr<Texture> whole = atlas->GetPageTexture(r->page);
    ASSERT_TRUE(whole);
    EXPECT_EQ(inPlace, ReadTexture(whole->GetGLName(), 32, 32));
    // Two equal but wrong pages would pass the comparison above, so the green byte of the second
    // image's first pixel is checked as well.
    EXPECT_EQ(inPlace[size_t((g->y0 + 1) * 32 + g->x0 + 1) * 4 + 1], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------------------
// Atlas files

// A one-page atlas file, field by field, with knobs for the lies bad files tell.
struct AtlasFile {
    int32_t pageSide = 16, padding = 0, format = 0;
    uint32_t nodeCount = 3;
    int32_t rootChild0 = 1, rootChild1 = 2, lastIndex = 2;
    int32_t keyLength = 4, keyNode = 1;
    int imageSide = 16;
    bool embedded = true;
    std::string name = "page.tex";

    Bytes Build() const {
        Bytes b;
        // The order of the writes is the file format: page width and height, padding, format, the
        // embedded flag, then the number of pages, and for the page its nodes, its keys and its
        // image. A field moved here would shift all that follow it.
        b.U32(pageSide), b.U32(pageSide), b.U32(padding), b.U32(format);
        b.U8(embedded ? 1 : 0);
        b.U32(1);
        b.U32(nodeCount);
        // Root split into an 8-row image strip on top and the free rest.
        const int32_t rects[3][4] = {
            {0, 0, pageSide, pageSide}, {0, 0, pageSide, 8}, {0, 8, pageSide, pageSide}};
        for (uint32_t i = 0; i < nodeCount; ++i) {
            const int r = i < 3 ? int(i) : 2;
            // Node 1 alone has an image size. The root and the free rest write 0 by 0, and zero
            // texture coordinates below. For node 1 the v range ends at 8 / 16 = 0.5.
            b.U32(i == 1 ? pageSide : 0), b.U32(i == 1 ? 8 : 0);
            for (int k = 0; k < 4; ++k) b.U32(uint32_t(rects[r][k]));
            const float uv[8] = {0, 0, 1, 0.5f, 0, 0, 0, 0};
            for (float f : uv) b.F32(i == 1 ? f : 0.0f);
            // Each node carries its own index and the last one takes lastIndex instead. Setting
            // that to 1 gives the indices 0, 1, 1, so node 1 appears twice and node 2 never.
            b.U32(i + 1 == nodeCount ? uint32_t(lastIndex) : i);
            // -1 means no child. The root alone names children, so spoiling rootChild0 or
            // rootChild1 is enough to break the tree.
            b.U32(uint32_t(i == 0 ? rootChild0 : -1));
            b.U32(uint32_t(i == 0 ? rootChild1 : -1));
        }
        b.U32(1);
        b.U8(uint32_t(keyLength));
        // The key is 0x42 followed by zeros, the same bytes as AtlasKey::FromWords(0x42), which is
        // how the tests find the image again.
        for (int i = 0; i < keyLength; ++i) b.U8(i == 0 ? 0x42 : 0);
        b.U32(uint32_t(keyNode));
        // A separate page is a length and a file name in place of the image's size and bytes, and
        // the file ends there.
        if (!embedded) {
            b.U32(uint32_t(name.size()));
            b.Raw(name.data(), name.size());
            return b;
        }
        const Bytes tex = PageTex(imageSide);
        b.U32(uint32_t(tex.size()));
        b.Raw(tex.data(), tex.size());
        return b;
    }
    // Makes a square one-byte image whose pixels tell their position: y * 16 + x. At side 16 this
    // equals the byte's offset, from 0 to 255. At side 32 the sum can pass 255 and wraps to eight
    // bits.
    static Bytes PageTex(int side) {
        TexLayout layout;
        layout.format = PixelFormats::kA8;
        layout.width = layout.height = uint16_t(side);
        layout.contentWidth = layout.contentHeight = uint32_t(side);
        std::vector<uint8_t> px(size_t(side) * side, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) px[size_t(y) * side + x] = uint8_t(y * 16 + x);
        layout.blocks = {px};
        return WriteTex(layout);
    }
};

class AtlasFiles : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        dir_ = RenderTest::MountScratch("data", 6);
        // The sink is shared by the whole program, so the previous one is kept and put back in
        // TearDown. Otherwise later tests would write into this string.
        oldSink_ = SetDebugSink(&CaptureAtlasDebug);
        g_atlasDebug.clear();
    }
    void TearDown() override {
        SetDebugSink(oldSink_);
        RenderTest::ResetRenderer();
    }
    bool Load(TextureAtlas& atlas, const char* path) {
        File file(path);
        // The atlas may already have been loaded once, as when a test loads twice into the same
        // object, so the page size left from then is cleared before the file supplies its own.
        atlas.ResetPageSize();
        return atlas.LoadFromFile(file);
    }
    // The same file is overwritten on each call, so a load sees just the bytes passed here and the
    // path in the debug messages is always ui/test.atlas.
    bool LoadBytes(TextureAtlas& atlas, const Bytes& bytes) {
        RenderTest::WriteFile(dir_ + "/ui/test.atlas", bytes);
        return Load(atlas, "ui/test.atlas");
    }
    RecordingGL::Scope gl_;
    std::string dir_;
    DebugSink oldSink_ = nullptr;
};

TEST_F(AtlasFiles, HandWrittenFileLoads) {
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
    ASSERT_TRUE(LoadBytes(*atlas, AtlasFile().Build())) << g_atlasDebug;
    EXPECT_EQ(atlas->GetPageWidth(), 16);
    EXPECT_EQ(atlas->GetName(), AsciiString("ui/test.atlas"));
    TextureAtlasNode* n = atlas->FindImage(AtlasKey::FromWords(0x42));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->height, 8);
    EXPECT_FLOAT_EQ(n->vMax, 0.5f);
    EXPECT_EQ(n->page->loadedNodeCount, 3u);
    // Column 3 of row 2 holds 2 * 16 + 3 = 35, which shows that rows and columns were not swapped.
    // The texture asked for next exists without a call to Upload.
    EXPECT_EQ(PixelAt(n->page, 3, 2), 2 * 16 + 3);
    EXPECT_TRUE(atlas->GetPageTexture(n->page));
    // The free half of a loaded page still takes images.
    TextureAtlasNode* added = atlas->AddImage(nullptr, 16, 8, Key(7));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->page, n->page);
    EXPECT_EQ(added->y0, 8);
}

TEST_F(AtlasFiles, LyingAndShortFilesFailCleanly) {
    struct Case {
        const char* what;
        AtlasFile file;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change) {
        AtlasFile f;
        change(f);
        cases.push_back({what, f});
    };
    add("key longer than 12", [](AtlasFile& f) { f.keyLength = 13; });
    add("key names node 3 of 3", [](AtlasFile& f) { f.keyNode = 3; });
    add("negative key node", [](AtlasFile& f) { f.keyNode = -1; });
    add("node count 0", [](AtlasFile& f) { f.nodeCount = 0; });
    add("child out of range", [](AtlasFile& f) { f.rootChild1 = 7; });
    add("single child", [](AtlasFile& f) { f.rootChild1 = -1; });
    add("root its own child", [](AtlasFile& f) { f.rootChild0 = 0; });
    add("node index out of range", [](AtlasFile& f) { f.lastIndex = 9; });
    add("duplicate node index", [](AtlasFile& f) { f.lastIndex = 1; });
    // With side 4 the image strip still ends at row 8, beyond a 4-row page, and the free rest
    // would run from row 8 back to row 4.
    add("page larger than the rectangles' page", [](AtlasFile& f) { f.pageSide = 4; });
    add("PVRTC pages", [](AtlasFile& f) { f.format = 5; });
    add("unknown format", [](AtlasFile& f) { f.format = 6; });
    // The file then names page.tex, which was never written to the scratch folder.
    add("missing page file", [](AtlasFile& f) { f.embedded = false; });
    for (const Case& c : cases) {
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
        // Cleared for each case, so the message found below comes from this load and not from an
        // earlier one. No page may be left behind either, even where the fault comes late in the
        // file, as with the keys.
        g_atlasDebug.clear();
        EXPECT_FALSE(LoadBytes(*atlas, c.file.Build())) << c.what;
        EXPECT_EQ(atlas->GetPageCount(), 0u) << c.what;
        EXPECT_NE(g_atlasDebug.find("texture atlas ui/test.atlas: "), std::string::npos) << c.what;
        if (c.file.format == 5) {
            EXPECT_NE(g_atlasDebug.find("PVRTC"), std::string::npos) << g_atlasDebug;
        }
    }

    // Every cut of a valid file fails, never reads past it.
    const Bytes whole = AtlasFile().Build();
    // The cuts start with an empty file and move 3 bytes at a time up to offset 120, which covers
    // the header, the root node and the start of the next. After that they are 41 bytes apart to
    // keep the test short.
    for (size_t cut = 0; cut < whole.size(); cut += (cut < 120 ? 3 : 41)) {
        Bytes part;
        part.Raw(whole.data(), cut);
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
        EXPECT_FALSE(LoadBytes(*atlas, part)) << "cut at " << cut;
    }
}

// A page image is its level 0 copied into the page byte for byte, whatever
// its size; one larger than the page gives only the page's bytes.
TEST_F(AtlasFiles, PageImagesOfAnotherSizeAreCopiedByteForByte) {
    for (const int side : {8, 32}) {
        SCOPED_TRACE(side);
        AtlasFile file;
        file.imageSide = side;
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
        ASSERT_TRUE(LoadBytes(*atlas, file.Build())) << g_atlasDebug;
        TextureAtlasPage* page = atlas->GetPage(0);
        ASSERT_NE(page, nullptr);
        // Byte 20 of the level is row 20 / side, column 20 % side of the image.
        EXPECT_EQ(PixelAt(page, 4, 1), uint8_t((20 / side) * 16 + 20 % side));
        // The last page byte is number 255. A side of 8 supplies 64 bytes, so it stays 0. A side
        // of 32 supplies its row 7, column 31, which is 7 * 16 + 31 = 143.
        EXPECT_EQ(PixelAt(page, 15, 15), side == 8 ? 0 : uint8_t((255 / side) * 16 + 255 % side));
    }
}

TEST_F(AtlasFiles, LoadingAgainReplacesOldPages) {
    SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
    ASSERT_TRUE(LoadBytes(*atlas, AtlasFile().Build()));
    ASSERT_TRUE(LoadBytes(*atlas, AtlasFile().Build()));
    EXPECT_EQ(atlas->GetPageCount(), 1u);
    AtlasFile bad;
    bad.keyLength = 20;
    // A failed load does not bring the old content back: the page and the key from the two good
    // loads are gone as well.
    EXPECT_FALSE(LoadBytes(*atlas, bad.Build()));
    EXPECT_EQ(atlas->GetPageCount(), 0u);
    EXPECT_EQ(atlas->FindImage(AtlasKey::FromWords(0x42)), nullptr);
}

TEST_F(AtlasFiles, WrittenFilesLoadEmbeddedAndSeparate) {
    // Two pages of RGBA frames keyed by name, as the atlas generator makes them.
    SmartPtr<TextureAtlas> made(new TextureAtlas(32, 32, 1, 2, false));
    // 30 + 2 * 1 = 32, so the big frame fills the first page exactly and the small one is forced
    // onto a second.
    std::vector<uint8_t> big(30 * 30 * 4, 200), small(5 * 3 * 4, 99);
    ASSERT_TRUE(made->AddImage(big.data(), 30, 30, AtlasKey::FromName("frames/big")));
    ASSERT_TRUE(made->AddImage(small.data(), 5, 3, AtlasKey::FromName("frames/small")));
    ASSERT_EQ(made->GetPageCount(), 2u);

    // Loads one file and compares it with the atlas it was written from. An ASSERT inside the
    // lambda leaves the lambda alone, so the test goes on to the next file after a failure.
    auto check = [&](const char* path) {
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
        ASSERT_TRUE(Load(*atlas, path)) << path << ": " << g_atlasDebug;
        ASSERT_EQ(atlas->GetPageCount(), 2u);
        EXPECT_EQ(atlas->GetPadding(), 1);
        for (const char* name : {"frames/big", "frames/small"}) {
            TextureAtlasNode* want = made->FindImage(AtlasKey::FromName(name));
            TextureAtlasNode* got = atlas->FindImage(AtlasKey::FromName(name));
            ASSERT_NE(got, nullptr) << name;
            EXPECT_EQ(got->x0, want->x0);
            EXPECT_EQ(got->y1, want->y1);
            EXPECT_FLOAT_EQ(got->uMax, want->uMax);
            // The pages belong to different atlases and cannot be compared directly, so what is
            // compared is whether each image sits on page 1.
            EXPECT_EQ(got->page == atlas->GetPage(1), want->page == made->GetPage(1));
            EXPECT_EQ(std::memcmp(got->page->pixels.get(), want->page->pixels.get(), 32 * 32 * 4), 0) << name;
        }
    };

    std::error_code ignored;
    // An error here is not reported at once, but the files opened for writing below would then
    // fail their own checks.
    std::filesystem::create_directories(dir_ + "/ui/atlas/pages", ignored);
    {
        File out("ui/embedded.atlas", kFileModeWrite);
        ASSERT_TRUE(out.Open());
        // A null list of names puts the page images inside the atlas file. Further down a list is
        // passed, one name per page in page order, and just the names are written, so those page
        // files must exist before the atlas is loaded.
        ASSERT_TRUE(WriteTextureAtlasFile(out, *made, nullptr));
        ASSERT_TRUE(out.Close());
    }
    check("ui/embedded.atlas");

    // Page names are relative to the atlas file's folder, a leading "/" too.
    std::vector<AsciiString> names{AsciiString("pages/p0.tex"), AsciiString("/p1.tex")};
    const char* pagePaths[] = {"ui/atlas/pages/p0.tex", "ui/atlas/p1.tex"};
    for (size_t i = 0; i < 2; ++i) {
        File page(pagePaths[i], kFileModeWrite);
        ASSERT_TRUE(page.Open());
        // The page file takes its format from the page's source and its bytes from the page's own
        // buffer, so it holds the same pixels the loaded atlas is compared with.
        ViewTextureImage image;
        image.Format = made->GetPage(i)->source->AcquireImage()->Format;
        image.Data = made->GetPage(i)->pixels.get();
        image.Size = made->GetPage(i)->PixelByteCount();
        ASSERT_TRUE(WriteTextureImage(page, image));
        ASSERT_TRUE(page.Close());
    }
    {
        File out("ui/atlas/separate.atlas", kFileModeWrite);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(WriteTextureAtlasFile(out, *made, &names));
        ASSERT_TRUE(out.Close());
    }
    check("ui/atlas/separate.atlas");
}

}  // namespace

namespace {

// Files made at build time by the project's tools.
class GeneratedFiles : public ::testing::Test {
protected:
    void SetUp() override { RenderTest::ResetRenderer(); }
    void TearDown() override { RenderTest::ResetRenderer(); }
    static void Mount(const char* folder) {
        auto* source = new StdioFileSource;
        source->SetBasePath(folder, true);
        FileSystem::GetInstance().AddSource(source, HashName("data"), 6);
    }
    RecordingGL::Scope gl_;
};

TEST_F(GeneratedFiles, AtlasGeneratorFilesLoadEmbeddedAndSeparate) {
    Mount(TUNEMOOR_ATLAS_FIXTURE_DIR);
    for (const char* path : {"embedded.atlas", "separate/frames.atlas"}) {
        // The atlas starts at 0x0 and takes its page size from the file. It is loaded for the
        // first time here, so the page size needs no reset beforehand.
        SmartPtr<TextureAtlas> atlas(new TextureAtlas(0, 0, 0, 0, false));
        File file(path);
        ASSERT_TRUE(atlas->LoadFromFile(file)) << path;
        EXPECT_EQ(atlas->GetPageCount(), 1u) << path;
        TextureAtlasNode* blue = atlas->FindImage(AtlasKey::FromName("BLUE"));
        TextureAtlasNode* red = atlas->FindImage(AtlasKey::FromName("red"));
        TextureAtlasNode* green = atlas->FindImage(AtlasKey::FromName("green"));
        ASSERT_TRUE(blue && red && green) << path;
        EXPECT_EQ(blue->x0, 0);
        EXPECT_FLOAT_EQ(blue->uMax, 1.0f);  // as wide as the page: no padding
        EXPECT_EQ(red->width, 20);
        EXPECT_EQ(green->height, 9);
        const uint8_t* page = red->page->pixels.get();
        // The page is 64 pixels wide with 4 bytes each. An offset of 2 from the node's corner
        // steps over the padding and lands inside the frame.
        const uint8_t* inside = page + (size_t(red->y0 + 2) * 64 + size_t(red->x0 + 2)) * 4;
        EXPECT_GT(inside[0], 200) << path;
        EXPECT_EQ(inside[1], 0);
        EXPECT_EQ(inside[3], 255);
        const uint8_t* g = page + (size_t(green->y0 + 3) * 64 + size_t(green->x0 + 3)) * 4;
        EXPECT_EQ(g[3], 0x80) << path;
        EXPECT_TRUE(atlas->GetPageTexture(red->page));
    }
}

TEST_F(GeneratedFiles, DefaultUITextures) {
    Mount(TUNEMOOR_GENERATED_DATA_DIR);
    struct Case {
        const char* path;
        int side;
        // The centre pixel must be 255 in both images, so the second one, with 128 at its corner,
        // also shows that its border differs from its middle.
        int edge;  // red of the corner pixel
    } cases[] = {{"textures/loomui/ludefault.tex", 16, 255}, {"textures/loomui/ludefaultbox.tex", 32, 128}};
    for (const Case& c : cases) {
        File file(c.path);
        ASSERT_TRUE(file.ReadAll()) << c.path;
        std::unique_ptr<TextureImage> image(ReadTexContainer(file.GetData(), file.GetSize()));
        ASSERT_TRUE(image) << c.path;
        EXPECT_EQ(image->Format.pixelFormat, PixelFormats::kRGBA8888);
        EXPECT_EQ(image->Format.width, c.side);
        size_t n = 0;
        const uint8_t* px = image->GetLevelData(0, 0, &n);
        // The size covers level 0 alone: 16 * 16 * 4 = 1024 bytes for the first file and 32 * 32 *
        // 4 = 4096 for the second. It is asserted before the pixels are indexed, so a short level
        // cannot be read past its end.
        ASSERT_EQ(n, size_t(c.side) * c.side * 4);
        EXPECT_EQ(px[0], c.edge) << c.path;
        EXPECT_EQ(px[(size_t(c.side / 2) * c.side + c.side / 2) * 4], 255) << c.path;
        EXPECT_EQ(px[3], 255);
    }
}

}  // namespace
