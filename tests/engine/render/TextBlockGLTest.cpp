/*
 * Draws one block of text with stroke, shadow and gradient through a real GL context and compares
 * the pixels read back with a stored golden image. The fixture mounts a scratch folder holding a
 * system font, then starts the font manager, the render device and a pixel-sized projection, in
 * that order, before the test draws.
 */
#include "engine/render/TextBlock.h"

#include "GLTestContext.h"
#include "RenderTestSupport.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDevice.h"
#include "tests/testing/SystemFonts.h"

#include <GLES2/gl2.h>

#include <filesystem>

namespace {

using namespace Gantry;

const char* kTextBlockGLFont = Gantry::Testing::kDejaVuSans;

class TextBlockGL : public GLTest::Fixture {
protected:
    int Width() const override { return 128; }
    int Height() const override { return 40; }
    void SetUp() override {
        TUNEMOOR_REQUIRE_FONTS(kTextBlockGLFont);
        GLTest::Fixture::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be checked
        // again here before any GL work.
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
        RenderTest::MountData();
        const std::string scratch = RenderTest::MountScratch("base");
        std::filesystem::create_directories(scratch + "/fontstruetype");
        std::filesystem::copy_file(kTextBlockGLFont, scratch + "/fontstruetype/default-font.ttf");
        ASSERT_TRUE(FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
        RenderDevice& device = RenderDevice::GetInstance();
        device.SetViewSize(Width(), Height());
        device.SetClearColour(Colour(40, 40, 90, 255));
        device.Init(0, "test", nullptr);
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        float ortho[16];
        // One unit is one pixel and y grows upwards, from 0 to 40.
        BuildOrthoMatrix(float(Height()), 0, 0, float(Width()), -1, 1, ortho);
        MatrixStack& ms = MatrixStack::GetInstance();
        ms.Reset();
        ms.SetCurrent(MatrixStack::kProjection, ortho);
        ms.Upload(0);
    }
    void TearDown() override {
        // gtest calls TearDown even after a skipped SetUp, when the font manager was never
        // started.
        if (IsSkipped()) return;
        FontManager::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
};

// The 120 x 30 box hangs from (4, 35), covering x 4 to 124 and y 35 down to 5, which leaves a
// margin inside the 128 x 40 view.
TEST_F(TextBlockGL, StrokedShadowedGradientHelloWorld) {
    Font* font = FontManager::GetInstance().GetOrCreateFont("fontstruetype/default-font.ttf");
    ASSERT_TRUE(font->IsLoaded());
    TextBlock block(font, 14, 120, 30, 0x03 | 0x0C, 1, 0);
    block.SetText("Hello, world");
    block.SetStroke(1.5f, Colour(20, 20, 20, 255));
    block.SetShadow(2, Colour(0, 0, 0, 160), Vector3{2, -2, 0}, 0);
    block.SetGradient2(Colour(255, 230, 60, 255), Colour(230, 60, 30, 255), false);
    block.SetPosition(Vector3{4, 35, 0}, false);
    block.Draw(1, 1, 0, false);
    RenderDevice::GetInstance().FinishFrame();
    RenderDevice::GetInstance().EndFrame();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const GLTest::Image image = GLTest::Context::ReadBack();
    EXPECT_EQ(GLTest::CompareWithGolden(image, "text_hello_world", 8), "");
}

}  // namespace
