/*
 * Reduces textures by a whole factor and checks both the pixels and the choice of texture to hand
 * out. The first tests wrap an in-memory source in a loader and read the bytes of the image it
 * builds, pairing acquires with releases. The others load by path from scratch data and cache
 * mounts and look at whether the result is full size, reduced, already registered or read from the
 * cache. The registry is shared between loads, so the order of the loads within a test decides
 * what they find.
 */
#include "engine/render/DownScaleTextureLoader.h"

#include "RecordingGL.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/core/text/HashName.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/TextureRegistry.h"

#include <gtest/gtest.h>

namespace {

using namespace Gantry;
using namespace TextureFixtures;

// The byte count comes from the vector and not from the width and height, so a test can pass fewer
// bytes than the pixels need. The content size is set to the full size, which lets a test see that
// reducing leaves it alone.
SmartPtr<TextureSource> Memory(const PixelFormat& pf, int w, int h, const std::vector<uint8_t>& px) {
    TextureFormat f;
    f.pixelFormat = pf;
    f.width = static_cast<uint16_t>(w);
    f.height = static_cast<uint16_t>(h);
    f.contentWidth = static_cast<uint32_t>(w);
    f.contentHeight = static_cast<uint32_t>(h);
    return SmartPtr<TextureSource>(new MemoryBlockTextureSource(f, px.data(), px.size()));
}

TEST(DownScaleTexture, BoxFilterAveragesColourAndKeepsMaximumAlpha) {
    // 5 x 3 pixels; pixel (x, y) has red = 10x + y, alpha = 40x + y.
    std::vector<uint8_t> px;
    for (int y = 0; y < 3; ++y) {
        // The largest values, at (4, 2), are red 42 and alpha 162, so nothing wraps in a byte.
        for (int x = 0; x < 5; ++x) px.insert(px.end(), {uint8_t(10 * x + y), 7, 0, uint8_t(40 * x + y)});
    }
    SmartPtr<TextureSource> src = Memory(PixelFormats::kRGBA8888, 5, 3, px);
    SmartPtr<DownScaleTextureLoader> loader(new DownScaleTextureLoader(src.Get(), 2, AsciiString("c")));
    TextureImage* img = loader->AcquireImage();
    ASSERT_NE(img, nullptr);
    // This second acquire has to be matched by a second release below.
    EXPECT_EQ(loader->AcquireImage(), img);  // counted: the same image
    // 5 / 2 and 3 / 2 round down, so the last column and the last row have no pixel of their own
    // in the result.
    EXPECT_EQ(img->Format.width, 2);
    EXPECT_EQ(img->Format.height, 1);
    EXPECT_EQ(img->Format.contentWidth, 5u);  // layout still sees the full size
    size_t n = 0;
    const uint8_t* d = img->GetLevelData(0, 0, &n);
    // 2 x 1 pixels of 4 bytes, so the second pixel starts at byte 4.
    ASSERT_EQ(n, 8u);
    // Pixel (1, 0) averages (2,0), (3,0), (2,1), (3,1): red (20+30+21+31)/4.
    EXPECT_EQ(d[4], (20 + 30 + 21 + 31) / 4);
    EXPECT_EQ(d[5], 7);
    // The four alphas are 80, 120, 81 and 121. The largest is kept, where an average would give
    // 100.
    EXPECT_EQ(d[7], 40 * 3 + 1);
    loader->ReleaseImage(nullptr);  // not the current image: nothing
    loader->ReleaseImage(img);
    loader->ReleaseImage(img);
    // Both acquires have been released by now, so the loader must be able to make an image afresh.
    EXPECT_NE(loader->AcquireImage(), nullptr);  // built again
}

TEST(DownScaleTexture, TooSmallAndUnreducibleSources) {
    SmartPtr<TextureSource> tiny = Memory(PixelFormats::kRGBA8888, 2, 2, SolidRgba(2, 2, 1, 2, 3, 4));
    SmartPtr<DownScaleTextureLoader> four(new DownScaleTextureLoader(tiny.Get(), 4, AsciiString("c")));
    TextureImage* img = four->AcquireImage();
    ASSERT_NE(img, nullptr);
    // 2 / 4 rounds down to 0: the result is an image with no pixels, not a null pointer.
    EXPECT_EQ(img->Format.width, 0);
    // Starts at a value that cannot be the answer, so the zero below must have been written by the
    // call.
    size_t n = 99;
    img->GetLevelData(0, 0, &n);
    EXPECT_EQ(n, 0u);
    four->ReleaseImage(img);

    // 2 x 2 pixels of 2 bytes make 8, so the level is complete, and it is the format that keeps
    // the image from being reduced.
    SmartPtr<TextureSource> rgb = Memory(PixelFormats::kRGB565, 2, 2, std::vector<uint8_t>(8, 5));
    SmartPtr<DownScaleTextureLoader> pass(new DownScaleTextureLoader(rgb.Get(), 2, AsciiString("c")));
    img = pass->AcquireImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Format.width, 2);
    EXPECT_EQ(img->Format.levelCount, 1);
    EXPECT_EQ(img->Format.pixelFormat, PixelFormats::kRGB565);
    EXPECT_EQ(pass->GetDebugName().CStr(), std::string("(DownScaleTextureLoader)<MemoryBlockTextureSource>"));
    pass->ReleaseImage(img);

    // A level shorter than its pixels passes through instead of being read past.
    SmartPtr<TextureSource> shortLevel = Memory(PixelFormats::kRGBA8888, 4, 4, std::vector<uint8_t>(20, 1));
    SmartPtr<DownScaleTextureLoader> guarded(
        new DownScaleTextureLoader(shortLevel.Get(), 2, AsciiString("c")));
    img = guarded->AcquireImage();
    ASSERT_NE(img, nullptr);
    img->GetLevelData(0, 0, &n);
    // 4 x 4 RGBA pixels need 64 bytes and the source has 20; these come back as they are.
    EXPECT_EQ(n, 20u);
    guarded->ReleaseImage(img);
}

// Writes two files with the same pixels under different names, so a difference in how they load
// can come only from the path.
class DownScaleLoad : public ::testing::Test {
protected:
    void SetUp() override {
        RenderTest::ResetRenderer();
        data_ = RenderTest::MountScratch("data", 6);
        cache_ = RenderTest::MountScratch("cache", 1);
        TexLayout layout;
        layout.format = PixelFormats::kRGBA8888;
        layout.width = layout.height = 4;
        layout.contentWidth = layout.contentHeight = 4;
        layout.blocks = {SolidRgba(4, 4, 10, 20, 30, 255)};
        RenderTest::WriteFile(data_ + "/textures/a.tex", WriteTex(layout));
        RenderTest::WriteFile(data_ + "/textures/UI_TM_LOGO_big.tex", WriteTex(layout));
    }
    void TearDown() override { RenderTest::ResetRenderer(); }
    // As a member it is made before SetUp and destroyed after TearDown, so the renderer is reset
    // both times while it is in place.
    RecordingGL::Scope gl_;
    std::string data_, cache_;
};

TEST_F(DownScaleLoad, FullSizeWhenNotAskedOrForTheLogo) {
    SmartPtr<Texture> t = DownScaleTextureLoader::LoadTexture("textures/a.tex", 1, 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetWidth(), 4);
    // The middle argument is 0, so the factor 2 is ignored and the texture loaded above is shared.
    EXPECT_EQ(DownScaleTextureLoader::LoadTexture("textures/a.tex", 0, 2).Get(), t.Get());
    SmartPtr<Texture> logo = DownScaleTextureLoader::LoadTexture("textures/UI_TM_LOGO_big.tex", 1, 2);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->GetWidth(), 4);
    // A full-size texture already registered wins over making a reduced one.
    EXPECT_EQ(DownScaleTextureLoader::LoadTexture("textures/a.tex", 1, 2).Get(), t.Get());
    // A file that does not exist gives an empty pointer.
    EXPECT_FALSE(DownScaleTextureLoader::LoadTexture("textures/none.tex", 1, 2));
}

TEST_F(DownScaleLoad, ReducedCopiesRoundTripThroughTheCacheMount) {
    // No full-size copy has been loaded in this test, which is why a reduced one is made: 4 / 2 =
    // 2 pixels wide.
    SmartPtr<Texture> reduced = DownScaleTextureLoader::LoadTexture("textures/a.tex", 1, 2);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->GetWidth(), 2);
    EXPECT_EQ(reduced->GetFormat().contentWidth, 4u);
    // The reduced copy is registered under a name that starts with its factor, apart from the
    // full-size name.
    EXPECT_EQ(TextureRegistry::GetInstance().Find("downscaled_textures_2/textures/a.tex").Get(),
              reduced.Get());

    // What the scene's cache would store: the reduced image as a TEX file.
    SmartPtr<TextureSource> full = TextureLoader::Open("textures/a.tex");
    SmartPtr<DownScaleTextureLoader> loader(new DownScaleTextureLoader(full.Get(), 2, AsciiString("x")));
    TextureImage* img = loader->AcquireImage();
    ASSERT_NE(img, nullptr);
    TexLayout layout;
    layout.format = img->Format.pixelFormat;
    layout.width = img->Format.width;
    layout.height = img->Format.height;
    layout.contentWidth = img->Format.contentWidth;
    layout.contentHeight = img->Format.contentHeight;
    size_t n = 0;
    const uint8_t* d = img->GetLevelData(0, 0, &n);
    // Copies the bytes while the image is still held, since d points into it and the release
    // follows.
    layout.blocks = {std::vector<uint8_t>(d, d + n)};
    loader->ReleaseImage(img);
    RenderTest::WriteFile(cache_ + "/downscaled_textures_2/textures/a.tex", WriteTex(layout));

    // Otherwise the load below would find the reduced texture in the registry and the cached file
    // would not be needed.
    TextureRegistry::GetInstance().Clear();
    SmartPtr<Texture> cached = DownScaleTextureLoader::LoadTexture("textures/a.tex", 1, 2);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->GetWidth(), 2);
    // The hash is that of the prefixed path, not of the path asked for.
    EXPECT_EQ(cached->GetSourceHash(), HashName("downscaled_textures_2/textures/a.tex"));
}

}  // namespace
