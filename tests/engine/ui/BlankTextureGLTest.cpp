// The blank texture the UI makes at start-up, drawn on the software GL device.
#include <GLES2/gl2.h>

#include <vector>

#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/UIGLFixture.h"

#include "engine/render/MatrixStack.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/ui/UIManager.h"

namespace {

using namespace Gantry;

class BlankTextureGL : public UITest::GLFixture {};

TEST_F(BlankTextureGL, DrawsWhite) {
    if (IsSkipped()) return;
    RenderTest::ResetRenderer();
    RenderTest::MountData();
    RenderDevice& device = RenderDevice::GetInstance();
    device.SetViewSize(64, 64);
    // Black makes a pixel that was only cleared differ in its colour channels from one covered by
    // the white texture.
    device.SetClearColour(kColourBlack);
    device.Init(0, "test", nullptr);
    UIManager& ui = UIManager::GetInstance();
    // The manager is one shared instance for the whole process, so whatever an earlier test set up
    // is cleared before Init runs with these settings.
    ui.ResetForTests();
    UISettings settings;
    settings.useSpriteBatch = 0;
    ui.Init(settings, "~base");
    // The pixels it was made from are long gone by the time it uploads.
    SmartPtr<Texture> blank = ui.GetDefaultTexture(kBlankTexture);
    ASSERT_NE(blank.Get(), nullptr);

    SpriteBatch& batch = SpriteBatch::GetInstance();
    batch.Init(2, nullptr);
    device.BeginFrame();
    device.SetDepthTestEnabled(0);
    device.SetDepthWrite(0);
    batch.Begin();
    float ortho[16];
    // The layer spans 64 units across a view of 64 pixels, so the sprite's width and height of 32
    // are pixels on screen.
    BuildOrthoMatrix(64, 0, 0, 64, -1, 1, ortho);
    batch.SetLayerTransform(0, ortho);
    batch.SetCurrentLayer(0);
    batch.AddSprite(
        {.texture = blank.Get(), .x = 32, .y = 32, .width = 32, .height = 32, .blendMode = kBlendWhenAlpha});
    batch.Flush(0, nullptr);
    device.FinishFrame();
    device.EndFrame();
    GLTest::Image image = GLTest::Context::ReadBack();
    // Copies the four channels into a vector, so that the checks compare values, not addresses,
    // and a failure prints them.
    auto px = [&](int x, int y) { return std::vector<int>(image.At(x, y), image.At(x, y) + 4); };
    EXPECT_EQ(px(32, 32), (std::vector<int>{255, 255, 255, 255}));
    // This point lies outside the sprite. Black here shows that the white at (32, 32) comes from
    // the sprite and not from the clear.
    EXPECT_EQ(px(2, 2), (std::vector<int>{0, 0, 0, 255}));
}

}  // namespace
