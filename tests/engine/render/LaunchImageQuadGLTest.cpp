// The launch image goes where the view holds the picture: at the corner of
// a window of the picture's shape, centred between black margins in a
// window of another shape.
#include "engine/render/LaunchImageQuad.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "engine/render/Texture.h"

namespace {

using namespace Gantry;

constexpr int kSurface = 64;

// A 4 x 4 image of four plain quarters: red top left, green top right,
// blue bottom left, white bottom right (its first row is its top).
std::vector<uint8_t> QuarterColours() {
    const uint8_t quarters[4][4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<uint8_t> px(4 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t* q = quarters[(y / 2) * 2 + x / 2];
            std::copy(q, q + 4, &px[static_cast<size_t>(y * 4 + x) * 4]);
        }
    }
    return px;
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
        RenderTest::ResetRenderer();
    }
    SmartPtr<Texture> image_;
};

TEST_F(LaunchImageQuadGL, TheImageFillsThePictureWhereItSitsAndTheRestIsBlack) {
    image_ = RenderTest::MakeRgbaTexture(QuarterColours(), 4);
    ASSERT_TRUE(image_);
    struct Case {
        const char* name;
        int left, bottom, width, height;
    };
    const Case cases[] = {
        {"the picture is the surface", 0, 0, kSurface, kSurface},
        {"held in from the left and the bottom", 16, 8, 32, 40},
        {"margins left and right only", 12, 0, 40, kSurface},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What a frame left behind.
        glClearColor(0.2f, 0.6f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(LaunchImageQuad::Draw(image_->GetGLName(), c.left, c.bottom, c.width, c.height));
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
        const uint8_t expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int q = 0; q < 4; ++q) {
            // The middle of each quarter of the picture.
            const int x = c.left + (q % 2 == 0 ? c.width / 4 : 3 * c.width / 4);
            const int y = top + (q < 2 ? c.height / 4 : 3 * c.height / 4);
            const uint8_t* p = shown.At(x, y);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(p[ch], expected[q][ch], 8) << "quarter " << q << " at " << x << "," << y;
        }
    }
}

}  // namespace
