// The launch image goes where the view holds the picture: at the corner of
// a window of the picture's shape, centred between black margins in a
// window of another shape; a portrait image for a landscape picture turned.
#include "engine/render/LaunchImageQuad.h"
#include "engine/render/MemoryBlockTextureSource.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "engine/render/Texture.h"

namespace {

using namespace Gantry;

constexpr int kSurface = 64;

// A 4 x `height` image of four plain quarters: red top left, green top
// right, blue bottom left, white bottom right (its first row is its top).
std::vector<uint8_t> QuarterColours(int height = 4) {
    const uint8_t quarters[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> px(static_cast<size_t>(4 * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t* q = quarters[(y * 2 / height) * 2 + x / 2];
            std::copy(q, q + 4, &px[static_cast<size_t>(y * 4 + x) * 4]);
        }
    }
    return px;
}

SmartPtr<Texture> MakeImage(const std::vector<uint8_t>& px, int width, int height) {
    TextureFormat f;
    f.pixelFormat = PixelFormats::kRGBA8888;
    f.width = static_cast<uint16_t>(width);
    f.height = static_cast<uint16_t>(height);
    SmartPtr<TextureSource> src(new MemoryBlockTextureSource(f, px.data(), px.size()));
    return Texture2D::Create(src.Get(), 0, 1);
}

class LaunchImageQuadGL : public GLTest::Fixture {
protected:
    int Width() const override { return kSurface; }
    int Height() const override { return kSurface; }
    void SetUp() override {
        GLTest::Fixture::SetUp();
        if (IsSkipped()) return;
        RenderTest::StartDevice(kSurface, kSurface);
    }
    void TearDown() override {
        if (IsSkipped()) return;
        image_.Reset();
        portrait_.Reset();
        RenderTest::ResetRenderer();
    }
    SmartPtr<Texture> image_, portrait_;
};

// Colours of the picture's quarters: top left, top right, bottom left, bottom right.
constexpr uint8_t kRed[3] = {255, 0, 0}, kGreen[3] = {0, 255, 0}, kBlue[3] = {0, 0, 255},
                  kWhite[3] = {255, 255, 255};

TEST_F(LaunchImageQuadGL, TheImageFillsThePictureWhereItSitsAndTheRestIsBlack) {
    image_ = RenderTest::MakeRgbaTexture(QuarterColours(), 4);
    ASSERT_TRUE(image_);
    // A portrait image (4 x 8) for a landscape picture.
    portrait_ = MakeImage(QuarterColours(8), 4, 8);
    ASSERT_TRUE(portrait_);
    using Quarters = std::array<const uint8_t*, 4>;
    const Quarters straight{kRed, kGreen, kBlue, kWhite};
    // Three quarters of a turn clockwise: the image's top row runs up the
    // picture's left side, its left column along the bottom.
    const Quarters turned{kGreen, kWhite, kRed, kBlue};
    struct Case {
        const char* name;
        Texture* image;
        bool turned;
        int left, bottom, width, height;
        Quarters quarters;
    };
    const Case cases[] = {
        {"the picture is the surface", image_.Get(), false, 0, 0, kSurface, kSurface, straight},
        {"held in from the left and the bottom", image_.Get(), false, 16, 8, 32, 40, straight},
        {"margins left and right only", image_.Get(), false, 12, 0, 40, kSurface, straight},
        {"a portrait image turned into a landscape picture", portrait_.Get(), true, 8, 16, 48, 32, turned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What a frame left behind.
        glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(
            LaunchImageQuad::Draw(c.image->GetGLName(), c.left, c.bottom, c.width, c.height, c.turned));
        const GLTest::Image shown = GLTest::Context::ReadBack();
        ASSERT_EQ(shown.width, kSurface);
        // Rows top first: the picture's top row.
        const int top = kSurface - c.bottom - c.height;
        int wrongMargin = 0;
        for (int y = 0; y < kSurface; ++y) {
            for (int x = 0; x < kSurface; ++x) {
                if (x >= c.left && x < c.left + c.width && y >= top && y < top + c.height) continue;
                const uint8_t* p = shown.At(x, y);
                if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++wrongMargin;
            }
        }
        EXPECT_EQ(wrongMargin, 0) << "pixels outside the picture are not black";
        for (int q = 0; q < 4; ++q) {
            // The middle of each quarter of the picture.
            const int x = c.left + (q % 2 == 0 ? c.width / 4 : 3 * c.width / 4);
            const int y = top + (q < 2 ? c.height / 4 : 3 * c.height / 4);
            const uint8_t* p = shown.At(x, y);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(p[ch], c.quarters[q][ch], 8) << "quarter " << q << " at " << x << "," << y;
        }
    }
}

// The clear colour, viewport and scissor box are the renderer's: a frame
// after the image clears and draws as before. A box left on does not cut
// the image's clear.
TEST_F(LaunchImageQuadGL, LeavesTheRenderersStateAsItFoundIt) {
    image_ = RenderTest::MakeRgbaTexture(QuarterColours(), 4);
    ASSERT_TRUE(image_);
    for (const uint32_t texture : {image_->GetGLName(), 0u}) {
        SCOPED_TRACE(texture == 0 ? "no image" : "an image");
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(2, 4, 30, 20);
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 2, 10, 12);
        EXPECT_EQ(LaunchImageQuad::Draw(texture, 16, 16, 32, 32, false), texture != 0);
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0], 1.0f);
        EXPECT_EQ(clear[1], 0.0f);
        EXPECT_EQ(clear[2], 0.0f);
        EXPECT_EQ(clear[3], 1.0f);
        GLint viewport[4] = {}, box[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{2, 4, 30, 20}));
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 10, 12}));
        glDisable(GL_SCISSOR_TEST);
        // The corner far from the box is a margin: black.
        const GLTest::Image shown = GLTest::Context::ReadBack();
        const uint8_t* corner = shown.At(kSurface - 1, 0);
        EXPECT_EQ(corner[0] + corner[1] + corner[2], 0) << "the box cut the clear";
    }
}

}  // namespace
