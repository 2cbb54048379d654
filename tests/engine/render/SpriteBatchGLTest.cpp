// Sprites drawn through the batch on the real (software) GL device.
#include "engine/render/SpriteBatch.h"

#include <GLES2/gl2.h>
#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count of live heap bytes (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "TextureFixtures.h"
#include "engine/render/GLResource.h"
#include "engine/render/HeadlessGLContext.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/ShaderManager.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureRegistry.h"

namespace {

using namespace Gantry;

class SpriteBatchGL : public GLTest::Fixture {
protected:
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::StartDevice(64, 64);
        RenderDevice& device = RenderDevice::GetInstance();
        batch().Init(2, nullptr);
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        device.SetDepthWrite(0);
        batch().Begin();
        // Layer 0 in pixels: x right, y up, 0..64.
        float ortho[16];
        BuildOrthoMatrix(64, 0, 0, 64, -1, 1, ortho);
        batch().SetLayerTransform(0, ortho);
        batch().SetCurrentLayer(0);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        RenderDevice& device = RenderDevice::GetInstance();
        if (device.IsFrameOpen()) {
            device.FinishFrame();
            device.EndFrame();
        }
        batch().Shutdown();
        RenderTest::ResetRenderer();
    }
    static SpriteBatch& batch() { return SpriteBatch::GetInstance(); }
    GLTest::Image Finish() {
        batch().Flush(0, nullptr);
        RenderDevice::GetInstance().FinishFrame();
        RenderDevice::GetInstance().EndFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return GLTest::Context::ReadBack();
    }
    SmartPtr<Texture> Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        TextureFormat f;
        f.pixelFormat = PixelFormats::kRGBA8888;
        f.width = f.height = 4;
        const std::vector<uint8_t> px = TextureFixtures::SolidRgba(4, 4, r, g, b, a);
        SmartPtr<TextureSource> src(new MemoryBlockTextureSource(f, px.data(), px.size()));
        return Texture2D::Create(src.Get(), 0, 1);
    }
};

TEST_F(SpriteBatchGL, OpaqueAndBlendedSpritesReadBack) {
    SmartPtr<Texture> red = Solid(255, 0, 0, 255);
    SmartPtr<Texture> green = Solid(0, 255, 0, 128);
    // An opaque red square on the left half, a half-transparent green one over its right part.
    batch().AddSprite({.texture = red.Get(), .x = 20, .y = 32, .width = 24, .height = 24, .blendMode = 0});
    batch().AddSprite({.texture = green.Get(), .x = 36, .y = 32, .width = 24, .height = 24, .blendMode = 0});
    // A white-textured sprite tinted blue by its colour.
    SmartPtr<Texture> white = Solid(255, 255, 255, 255);
    batch().AddSprite({.texture = white.Get(),
                       .x = 56,
                       .y = 56,
                       .width = 8,
                       .height = 8,
                       .colour = Colour(0, 0, 255, 255),
                       .blendMode = 0});
    GLTest::Image img = Finish();
    auto px = [&](int x, int y) { return std::vector<int>(img.At(x, y), img.At(x, y) + 4); };
    // Rows read top first: pixel y = 64 - 1 - world y.
    EXPECT_EQ(px(12, 31), (std::vector<int>{255, 0, 0, 255}));
    const auto mixed = px(30, 31);  // green at alpha 128 over red
    EXPECT_NEAR(mixed[0], 127, 2);
    EXPECT_NEAR(mixed[1], 128, 2);
    EXPECT_EQ(mixed[2], 0);
    const auto overBlack = px(46, 31);
    EXPECT_NEAR(overBlack[1], 128, 2);
    EXPECT_EQ(px(56, 7), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(px(2, 2), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(GLTest::CompareWithGolden(img, "sprite_batch_opaque_blended", 2), "");
}

// The heap's live bytes, allocations of the GL driver included.
size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// Frames presented on the headless context hand their commands to the driver,
// which then lets go of the vertices each frame streamed: the heap stays flat
// over many frames. (A pbuffer's swap alone ends nothing, and the driver kept
// every frame's buffers: some 16 KB a frame here.)
TEST_F(SpriteBatchGL, PresentedHeadlessFramesKeepTheHeapFlat) {
    constexpr int kWarmFrames = 50;
    constexpr int kFrames = 800;
    constexpr int kSprites = 300;
    constexpr size_t kAllowedGrowth = 4u << 20;
    SmartPtr<Texture> red = Solid(255, 0, 0, 255);
    SmartPtr<Texture> green = Solid(0, 255, 0, 128);
    RenderDevice& device = RenderDevice::GetInstance();
    auto frame = [&] {
        for (int i = 0; i < kSprites; ++i) {
            batch().AddSprite({.texture = (i % 2 == 0 ? red : green).Get(),
                               .x = static_cast<float>(i % 64),
                               .y = static_cast<float>(i / 8 % 64),
                               .width = 8,
                               .height = 8,
                               .blendMode = 0});
        }
        batch().Flush(0, nullptr);
        device.FinishFrame();
        device.EndFrame();
        ASSERT_TRUE(HeadlessGLContext::GetInstance().SwapBuffers());
        device.BeginFrame();
        batch().Begin();
    };
    // Both counts with the driver's queue drained: on a loaded machine its
    // raster threads lag by several MB of frames still to draw, which is not
    // growth (seen: 5.7 MB over 800 frames, 9 MB over 2,400).
    for (int i = 0; i < kWarmFrames; ++i) frame();
    glFinish();
    const size_t before = LiveHeapBytes();
    for (int i = 0; i < kFrames; ++i) frame();
    glFinish();
    const size_t after = LiveHeapBytes();
    EXPECT_LT(after, before + kAllowedGrowth)
        << "grew by " << (after - before) / 1024 << " KB over " << kFrames << " frames";
}

TEST_F(SpriteBatchGL, RotatedAndMirroredSprites) {
    // A 2x2 texture: red, green / blue, white (rows top first in memory).
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    f.width = f.height = 2;
    const std::vector<uint8_t> px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    SmartPtr<TextureSource> src(new MemoryBlockTextureSource(f, px.data(), px.size()));
    RenderDevice::GetInstance().SetMinFilterIndex(0);
    RenderDevice::GetInstance().SetMagFilterLinear(false);
    SmartPtr<Texture> quad = Texture2D::Create(src.Get(), 0, 1);
    // vt = 0 at the top edge: memory row 0 shows at the top.
    batch().AddSprite({.texture = quad.Get(),
                       .x = 16,
                       .y = 48,
                       .width = 32,
                       .height = 32,
                       .vt = 0,
                       .vb = 1,
                       .blendMode = kBlendNever});
    // Turned 90 degrees counter-clockwise: the top row now runs down the left side.
    batch().AddSprite({.texture = quad.Get(),
                       .x = 48,
                       .y = 48,
                       .width = 32,
                       .height = 32,
                       .rotation = 90,
                       .vt = 0,
                       .vb = 1,
                       .blendMode = kBlendNever});
    // Mirrored (ul > ur).
    batch().AddSprite({.texture = quad.Get(),
                       .x = 16,
                       .y = 16,
                       .width = 32,
                       .height = 32,
                       .ul = 1,
                       .ur = 0,
                       .vt = 0,
                       .vb = 1,
                       .blendMode = kBlendNever});
    GLTest::Image img = Finish();
    RenderDevice::GetInstance().SetMinFilterIndex(3);
    RenderDevice::GetInstance().SetMagFilterLinear(true);
    auto colour = [&](int x, int y) { return std::vector<int>(img.At(x, y), img.At(x, y) + 3); };
    const std::vector<int> R{255, 0, 0}, G{0, 255, 0}, B{0, 0, 255}, W{255, 255, 255};
    EXPECT_EQ(colour(4, 4), R);
    EXPECT_EQ(colour(28, 4), G);
    EXPECT_EQ(colour(4, 28), B);
    EXPECT_EQ(colour(28, 28), W);
    EXPECT_EQ(colour(36, 4), G);  // rotated: top-left shows the old top-right
    EXPECT_EQ(colour(36, 28), R);
    EXPECT_EQ(colour(4, 36), G);  // mirrored
    EXPECT_EQ(colour(28, 36), R);
    EXPECT_EQ(GLTest::CompareWithGolden(img, "sprite_batch_rotated_mirrored", 2), "");
}

// A source whose image carries an outline mesh, as TEX files do.
class OutlinedSource : public TextureSource {
public:
    BufferTextureImage image;
    TextureImage* AcquireImage() override { return &image; }
    void ReleaseImage(TextureImage*) override {}
    uint32_t GetNameHash() override { return 4242; }
};

TEST_F(SpriteBatchGL, OutlinedSpritesDrawOnlyTheirMesh) {
    auto* src = new OutlinedSource();
    SmartPtr<TextureSource> keep(src);
    src->image.Format.pixelFormat = PixelFormats::kRGBA8888;
    src->image.Format.width = src->image.Format.height = 4;
    src->image.Bytes = TextureFixtures::SolidRgba(4, 4, 255, 255, 255, 255);
    // The mesh covers the triangle below the diagonal from top-left to bottom-right.
    src->image.AuxPairs = {{0, 0}, {1, 1}, {0, 1}};
    src->image.AuxShorts = {0, 1, 2};
    src->image.AuxValue = 3;
    SmartPtr<Texture> t = Texture2D::Create(src, 0, 1);
    // Whole texture on the left; its left half (a clip edge at u = 0.5) on the right.
    batch().AddSprite({.texture = t.Get(),
                       .x = 16,
                       .y = 32,
                       .width = 32,
                       .height = 32,
                       .vt = 0,
                       .vb = 1,
                       .blendMode = kBlendNever});
    batch().AddSprite({.texture = t.Get(),
                       .x = 48,
                       .y = 32,
                       .width = 32,
                       .height = 32,
                       .ur = 0.5f,
                       .vt = 0,
                       .vb = 1,
                       .blendMode = kBlendNever});
    GLTest::Image img = Finish();
    auto red = [&](int x, int y) { return int(img.At(x, y)[0]); };
    EXPECT_EQ(red(4, 44), 255);   // below the diagonal
    EXPECT_EQ(red(28, 20), 0);    // above it
    EXPECT_EQ(red(36, 44), 255);  // the half-texture sprite is stretched twice as wide
    EXPECT_EQ(red(60, 20), 0);
    // The stretched diagonal runs from (32, 15) to (64, 31) in image rows.
    EXPECT_EQ(red(60, 25), 0);
    EXPECT_EQ(red(60, 40), 255);
    EXPECT_EQ(GLTest::CompareWithGolden(img, "sprite_batch_outlined", 2), "");
}

TEST_F(SpriteBatchGL, TextureFilesLoadAndDraw) {
    const std::string base = RenderTest::MountScratch("base");
    using namespace TextureFixtures;
    // DXT1 block of solid pure red (5-6-5 0xF800 both colours).
    const std::vector<uint8_t> dxt1 = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    RenderTest::WriteFile(base + "/textures/red.dds", WriteDdsCompressed("DXT1", 4, 4, 1, dxt1));
    RenderTest::WriteFile(base + "/textures/green.raw", WriteHeader12(2, 2, 17, std::vector<uint8_t>(32, 0)));
    TexLayout layout;
    layout.format = PixelFormats::kRGBA8888;
    layout.width = layout.height = 4;
    layout.blocks = {SolidRgba(4, 4, 0, 0, 255, 255)};
    RenderTest::WriteFile(base + "/textures/blue.tex", WriteTex(layout));
    // Green in 5-6-5 words: 0x07E0.
    std::vector<uint8_t> green(32);
    for (size_t i = 0; i < green.size(); i += 2) green[i] = 0xE0, green[i + 1] = 0x07;
    RenderTest::WriteFile(base + "/textures/green.raw", WriteHeader12(2, 2, 17, green));

    TextureRegistry& registry = TextureRegistry::GetInstance();
    SmartPtr<Texture> red = registry.LoadTexture("textures/red.dds");
    SmartPtr<Texture> grn = registry.LoadTexture("textures\\..\\textures/green.raw");
    SmartPtr<Texture> blue = registry.LoadTexture("textures/blue.tex");
    ASSERT_TRUE(red && grn && blue);
    EXPECT_EQ(registry.LoadTexture("textures/blue.tex").Get(), blue.Get());
    EXPECT_FALSE(registry.LoadTexture("textures/missing.tex"));
    EXPECT_FALSE(registry.LoadTexture(""));
    batch().AddSprite(
        {.texture = red.Get(), .x = 8, .y = 8, .width = 16, .height = 16, .blendMode = kBlendNever});
    batch().AddSprite(
        {.texture = grn.Get(), .x = 32, .y = 8, .width = 16, .height = 16, .blendMode = kBlendNever});
    batch().AddSprite(
        {.texture = blue.Get(), .x = 56, .y = 8, .width = 16, .height = 16, .blendMode = kBlendNever});
    GLTest::Image img = Finish();
    auto colour = [&](int x, int y) { return std::vector<int>(img.At(x, y), img.At(x, y) + 3); };
    EXPECT_EQ(colour(8, 56), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colour(32, 56), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(colour(56, 56), (std::vector<int>{0, 0, 255}));
}

TEST_F(SpriteBatchGL, AtlasTrianglesUseThePageTextureAtTheFlush) {
    TextureAtlasPage page(nullptr, 4, 4, 0, 0, false);
    page.texture = Solid(255, 0, 0, 255);
    // A square from two triangles, 8..40 on both axes.
    UIVertex v[6];
    const float corners[6][2] = {{8, 8}, {40, 8}, {40, 40}, {8, 8}, {40, 40}, {8, 40}};
    for (int i = 0; i < 6; ++i) {
        v[i].x = corners[i][0], v[i].y = corners[i][1];
        v[i].u = corners[i][0] > 8 ? 1.0f : 0.0f, v[i].v = corners[i][1] > 8 ? 1.0f : 0.0f;
    }
    MatrixStack::GetInstance().ResetWorld();
    DrawAtlasTriangles(v, 6, &page, 0);
    page.texture = Solid(0, 0, 255, 255);  // the page is rebuilt before the frame is drawn
    GLTest::Image img = Finish();
    auto colour = [&](int x, int y) { return std::vector<int>(img.At(x, y), img.At(x, y) + 4); };
    EXPECT_EQ(colour(24, 63 - 24), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(colour(9, 63 - 39), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(colour(50, 63 - 24), (std::vector<int>{0, 0, 0, 255}));
}

// The frames after a lost context draw the same pixels.
TEST_F(SpriteBatchGL, SpritesDrawTheSameAfterALostContext) {
    SmartPtr<Texture> white = Solid(255, 255, 255, 255);
    auto draw = [&] {
        for (int i = 0; i < 5; ++i) {
            batch().AddSprite({.texture = white.Get(),
                               .x = 8.0f + 12.0f * i,
                               .y = 20,
                               .width = 8,
                               .height = 8 + 4.0f * i,
                               .rotation = 15.0f * i,
                               .colour = Colour(uint8_t(50 * i), 255, uint8_t(255 - 50 * i), 255),
                               .blendMode = kBlendNever});
        }
        return Finish();
    };
    const GLTest::Image before = draw();
    GLResource::ReleaseAll();
    GLResource::RestoreAll();
    // What the device's start-up does on a new context.
    ShaderManager::GetInstance().Reset();
    RenderDeviceGLES::ResetStateCache();
    RenderDevice& device = RenderDevice::GetInstance();
    device.Init(0, "test", nullptr);
    device.BeginFrame();
    device.SetDepthTestEnabled(0);
    device.SetDepthWrite(0);
    batch().Begin();
    float ortho[16];
    BuildOrthoMatrix(64, 0, 0, 64, -1, 1, ortho);
    batch().SetLayerTransform(0, ortho);
    white = Solid(255, 255, 255, 255);
    const GLTest::Image after = draw();
    EXPECT_EQ(GLTest::Compare(after, before, 0), "");
    EXPECT_EQ(before.At(8, 63 - 20)[1], 255);  // something was drawn
}

}  // namespace
