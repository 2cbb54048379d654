// The split of a textured quad into an interior that reads only opaque texels
// and a band around it: where it lies, when there is none, and that the batch
// draws the same pixels with it as one blended draw gives.
#include "engine/render/OpaqueInterior.h"

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/MemoryBlockTextureSource.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/TextureOpacity.h"

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace Gantry;

constexpr int kAtlasSize = 16;
constexpr int kFrameFirst = 4, kFrameLast = 11;  // the opaque frame's texels, both axes

// A 16 x 16 atlas page, clear but for an opaque 8 x 8 frame at texels 4..11,
// with a coloured gradient so that filtering shows; `hole` makes one texel
// inside the frame clear.
std::vector<uint8_t> AtlasPixels(bool hole) {
    std::vector<uint8_t> px(size_t(kAtlasSize) * kAtlasSize * 4, 0);
    for (int y = kFrameFirst; y <= kFrameLast; ++y) {
        for (int x = kFrameFirst; x <= kFrameLast; ++x) {
            uint8_t* p = &px[size_t(y * kAtlasSize + x) * 4];
            p[0] = static_cast<uint8_t>(x * 20), p[1] = static_cast<uint8_t>(y * 20), p[2] = 90, p[3] = 255;
        }
    }
    if (hole) px[size_t(7 * kAtlasSize + 7) * 4 + 3] = 0;
    return px;
}

// A strip over the window's pixels x0..x1, y0..y1 showing the frame, all of
// it or without `inset` texels along each edge.
std::array<UIVertex, 4> FrameStrip(float x0, float y0, float x1, float y1, int inset = 0) {
    const float u0 = float(kFrameFirst + inset) / kAtlasSize, u1 = float(kFrameLast + 1 - inset) / kAtlasSize;
    std::array<UIVertex, 4> v;
    const float corners[4][4] = {{x0, y0, u0, u0}, {x1, y0, u1, u0}, {x0, y1, u0, u1}, {x1, y1, u1, u1}};
    for (int i = 0; i < 4; ++i)
        v[i].x = corners[i][0], v[i].y = corners[i][1], v[i].u = corners[i][2], v[i].v = corners[i][3];
    return v;
}

// Window pixels to clip space, row vectors, for a size x size viewport.
std::array<float, 16> PixelsToClip(float size) {
    std::array<float, 16> m{};
    m[0] = m[5] = 2.0f / size;
    m[10] = m[15] = 1.0f;
    m[12] = m[13] = -1.0f;
    return m;
}

TEST(OpaqueInterior, WhereTheInteriorLies) {
    constexpr TextureOpacity::Wrap kClamp = TextureOpacity::Wrap::ClampToEdge;
    const std::vector<uint8_t> plain = AtlasPixels(false), holed = AtlasPixels(true);
    auto map = TextureOpacity::FromRGBA8(plain.data(), plain.size(), kAtlasSize, kAtlasSize, kClamp, kClamp);
    auto holedMap =
        TextureOpacity::FromRGBA8(holed.data(), holed.size(), kAtlasSize, kAtlasSize, kClamp, kClamp);
    ASSERT_TRUE(map && holedMap);
    using Kind = OpaqueInterior::Kind;
    const std::array<float, 16> clip = PixelsToClip(64);
    std::array<float, 16> perspective = clip;
    perspective[7] = 0.01f;  // w grows with y
    std::array<UIVertex, 4> translucent = FrameStrip(8, 8, 24, 24);
    translucent[2].a = 254;
    std::array<UIVertex, 4> bent = FrameStrip(8, 8, 24, 24);
    bent[3].u += 0.01f;  // the two triangles map pixels to texels differently
    struct Case {
        const char* what;
        std::array<UIVertex, 4> vertices;
        const TextureOpacity* opacity;
        const float* toClip;
        int minimumPixels;
        Kind kind;
        PixelRect interior;
    };
    const Case cases[] = {
        // Twice magnified: the outer pixel on each side reads the clear neighbours.
        {"magnified", FrameStrip(8, 8, 24, 24), map.get(), clip.data(), 16, Kind::Interior, {9, 9, 14, 14}},
        // The frame's inner texels magnified: no sample reaches past the frame.
        {"inside the frame", FrameStrip(8, 8, 20, 20, 1), map.get(), clip.data(), 16, Kind::Whole, {}},
        // Texel for pixel: the edge pixels' samples lie on texel centres, a
        // rounding away from their clear neighbours, so they still blend.
        {"one to one", FrameStrip(8, 8, 16, 16), map.get(), clip.data(), 16, Kind::Interior, {9, 9, 6, 6}},
        {"clear texel inside", FrameStrip(8, 8, 24, 24), holedMap.get(), clip.data(), 16, Kind::None, {}},
        {"translucent vertex", translucent, map.get(), clip.data(), 16, Kind::None, {}},
        {"too small to split", FrameStrip(8, 8, 24, 24), map.get(), clip.data(), 200, Kind::None, {}},
        {"perspective", FrameStrip(8, 8, 24, 24), map.get(), perspective.data(), 16, Kind::None, {}},
        {"two mappings", bent, map.get(), clip.data(), 16, Kind::None, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpaqueInteriorQuery q;
        q.opacity = c.opacity;
        q.vertices = c.vertices.data();
        q.count = 4;
        q.toClip = c.toClip;
        q.viewport[2] = q.viewport[3] = 64;
        q.minimumPixels = c.minimumPixels;
        const OpaqueInterior split = FindOpaqueInterior(q);
        EXPECT_EQ(split.kind, c.kind);
        if (c.kind != Kind::Interior) continue;
        EXPECT_EQ(std::vector<int>(
                      {split.interior.x, split.interior.y, split.interior.width, split.interior.height}),
                  std::vector<int>({c.interior.x, c.interior.y, c.interior.width, c.interior.height}));
        // The band and the interior tile the quad's pixels.
        const int side = static_cast<int>(c.vertices[3].x - c.vertices[0].x);
        int pixels = split.interior.width * split.interior.height;
        for (int i = 0; i < split.bandCount; ++i) pixels += split.band[i].width * split.band[i].height;
        EXPECT_EQ(pixels, side * side);
    }
}

class OpaqueInteriorGL : public GLTest::Fixture {
protected:
    static constexpr int kSize = 320;
    int Width() const override { return kSize; }
    int Height() const override { return kSize; }
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::StartDevice(kSize, kSize);
        SpriteBatch::GetInstance().Init(2, nullptr);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
    SmartPtr<Texture> Atlas() {
        TextureFormat f;
        f.pixelFormat = PixelFormats::kRGBA8888;
        f.width = f.height = kAtlasSize;
        const std::vector<uint8_t> px = AtlasPixels(false);
        SmartPtr<TextureSource> src(new MemoryBlockTextureSource(f, px.data(), px.size()));
        return Texture2D::Create(src.Get(), 0, 1);
    }
    // A frame of a grey backdrop with the atlas frame stretched 37.5 times over
    // it (enough pixels for the batch to split it), as a strip or as the same two triangles in a list.
    GLTest::Image Draw(Texture* atlas, bool asStrip, uint32_t* drawCalls) {
        RenderDevice& device = RenderDevice::GetInstance();
        SpriteBatch& batch = SpriteBatch::GetInstance();
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        device.SetDepthWrite(0);
        device.SetBlendFunc(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
        batch.Begin();
        float ortho[16];
        BuildOrthoMatrix(kSize, 0, 0, kSize, -1, 1, ortho);
        batch.SetLayerTransform(0, ortho);
        batch.SetCurrentLayer(0);
        MatrixStack::GetInstance().ResetWorld();
        std::array<UIVertex, 4> backdrop = FrameStrip(0, 0, kSize, kSize);
        for (UIVertex& v : backdrop) v.r = v.g = v.b = 128;  // grey, untextured
        batch.Submit(nullptr, backdrop.data(), 4, 4, kBlendNever, -1, -1);
        const std::array<UIVertex, 4> strip = FrameStrip(10, 10, 310, 310);
        const std::array<UIVertex, 6> triangles = {strip[0], strip[1], strip[2],
                                                   strip[2], strip[1], strip[3]};
        if (asStrip) {
            batch.Submit(atlas, strip.data(), 4, 4, kBlendWhenAlpha, -1, -1);
        } else {
            batch.Submit(atlas, triangles.data(), 6, 3, kBlendWhenAlpha, -1, -1);
        }
        batch.Flush(0, nullptr);
        *drawCalls = batch.GetDrawCallCount();
        device.FinishFrame();
        device.EndFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return GLTest::Context::ReadBack();
    }
};

TEST_F(OpaqueInteriorGL, TheSplitDrawsTheSamePixelsAsOneBlendedDraw) {
    SmartPtr<Texture> atlas = Atlas();
    ASSERT_NE(atlas->GetOpacity(), nullptr);
    uint32_t splitCalls = 0, wholeCalls = 0;
    const GLTest::Image split = Draw(atlas.Get(), true, &splitCalls);
    const GLTest::Image whole = Draw(atlas.Get(), false, &wholeCalls);
    // The strip went out as an unblended interior and four blended bands;
    // the triangle list, which is never split, as one blended draw.
    EXPECT_EQ(splitCalls, wholeCalls + 4);
    ASSERT_EQ(split.rgba.size(), whole.rgba.size());
    size_t differing = 0;
    for (size_t i = 0; i < split.rgba.size(); ++i) differing += split.rgba[i] != whole.rgba[i];
    EXPECT_EQ(differing, 0u);
    // The frame lies over the backdrop, its edge blended into it.
    const uint8_t* edge = split.At(10, kSize / 2);
    const uint8_t* middle = split.At(kSize / 2, kSize / 2);
    EXPECT_EQ(middle[2], 90);
    EXPECT_NE(edge[2], 90);
    EXPECT_NE(edge[2], 128);
}

}  // namespace
