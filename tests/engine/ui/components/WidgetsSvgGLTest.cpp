// An SVG shown by a textured quad, rasterised and drawn through the real
// sprite batch on the software GL device.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/SpriteBatch.h"
#include "engine/render/Texture.h"
#include "engine/render/VectorImageQuad.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/UIGLFixture.h"
#include "tests/engine/ui/components/WidgetGLSupport.h"
#include "tests/testing/ComponentTreeBuilder.h"

namespace {

using namespace Gantry;

// Shows a two-colour SVG in a textured quad and checks both the raster made for it and the pixels
// that reach the screen. The drawing is written to a scratch folder, loaded through the widget
// tree and drawn in one frame. The raster's size is checked after that frame, and then single
// pixels of the image read back show that red is on top, blue is below and nothing spills outside
// the quad.
class WidgetsSvgGL : public UITest::GLFixture {};

TEST_F(WidgetsSvgGL, TexturedQuadShowsAnSvgUpright) {
    if (IsSkipped()) return;
    RenderTest::ResetRenderer();
    RenderTest::MountData();
    std::string dir = RenderTest::MountScratch("art", 4);
    // Red over blue, each half of the drawing.
    RenderTest::WriteFile(dir + "/badge.svg",
                          std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'>"
                                      "<rect x='0' y='0' width='4' height='2' fill='#ff0000'/>"
                                      "<rect x='0' y='2' width='4' height='2' fill='#0000ff'/></svg>"));

    WidgetGL::StartDeviceAndUI(64, 64);

    Testing::ComponentTreeBuilder tree;
    Component* screen = tree.Add("ComponentScreen", "screen");
    // The quad covers x 16 to 48 and y 8 to 56, so the colours meet at y = 32. The square drawing
    // is stretched to fill it, not fitted inside.
    auto* badge = tree.Add<ComponentTexture>(
        "ComponentTexture", "badge", screen,
        {{"position", "16,8,0"}, {"width", "32"}, {"height", "48"}, {"texture", "badge.svg"}});
    tree.Load();
    tree.Update(0);

    WidgetGL::DrawTreeInOneFrame(tree, 64, 64);

    // Rasterised at the quad's size in pixels, into a texture that holds it.
    ASSERT_TRUE(badge->GetVectorImage());
    const VectorImageParams& params = badge->GetVectorImage()->GetRasterParameters();
    EXPECT_EQ(params.width, 32u);
    EXPECT_EQ(params.height, 48u);
    Texture* raster = badge->GetVectorImage()->GetTexture();
    ASSERT_TRUE(raster);
    // At least, not exactly: the texture may be larger than the raster it holds.
    EXPECT_GE(raster->GetWidth(), 32);
    EXPECT_GE(raster->GetHeight(), 48);

    GLTest::Image image = GLTest::Context::ReadBack();
    // The first four points lie inside the quad, two on each side of y = 32. The last two lie left
    // of x = 16 and below y = 56, where the black background must remain.
    struct Probe {
        int x, y;
        uint8_t r, g, b;
    } probes[] = {{32, 14, 255, 0, 0}, {20, 28, 255, 0, 0}, {32, 46, 0, 0, 255},
                  {44, 52, 0, 0, 255}, {8, 32, 0, 0, 0},    {32, 60, 0, 0, 0}};
    for (const Probe& p : probes) {
        const uint8_t* px = image.At(p.x, p.y);
        // A difference of up to 8 per channel is accepted, far less than the gap between any two
        // of the expected colours.
        EXPECT_NEAR(px[0], p.r, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[1], p.g, 8) << p.x << "," << p.y;
        EXPECT_NEAR(px[2], p.b, 8) << p.x << "," << p.y;
    }
}

}  // namespace
