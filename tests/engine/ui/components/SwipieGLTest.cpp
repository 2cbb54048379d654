// A swipie with dimmed pages and its scrollbar drawn through the real sprite
// batch on the software GL device and held against a golden image.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentSwipie.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/components/WidgetGLSupport.h"
#include "tests/testing/ComponentTreeBuilder.h"

namespace {

using namespace Gantry;

// The surface is 128 x 64, the size that the UI, the swipie and the draw call are given too;
// change them together, and the golden image with them.
class SwipieGL : public GLTest::Fixture {
protected:
    int Width() const override { return 128; }
    int Height() const override { return 64; }
    // A skipped test never started the UI or the batch. Otherwise the users go first: the UI, then
    // the batch, then the renderer.
    void TearDown() override {
        if (IsSkipped()) return;
        UIManager::GetInstance().ResetForTests();
        SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
};

TEST_F(SwipieGL, DimmedPagesAndTheScrollbar) {
    if (IsSkipped()) return;
    RenderTest::ResetRenderer();
    RenderTest::MountData();
    // The generated plain page (a flat blue) textures pages and bar.
    auto* fixtures = new StdioFileSource;
    fixtures->SetBasePath((std::string(TUNEMOOR_TEST_BINARY_DIR) + "/widgets").c_str(), true);
    FileSystem::GetInstance().AddSource(fixtures, 0, 4);
    WidgetGL::StartDeviceAndUI(128, 64);

    Testing::ComponentTreeBuilder tree;
    Component* screen = tree.Add("ComponentScreen", "screen");
    // Six pages of 32 make 192 pixels in a pane of 128, so there is something to scroll. The
    // fade-out rate of 0 keeps the bar visible at rest.
    auto* swipie = tree.Add<ComponentSwipie>("ComponentSwipie", "swipie", screen,
                                             {{"width", "128"},
                                              {"height", "64"},
                                              {"pageDimmingEnabled", "True"},
                                              {"pageDimmingRange", "2"},
                                              {"minDimmedColour", "40,40,40,255"},
                                              {"maxDimmedColour", "160,160,160,255"},
                                              {"highlightedColour", "255,255,255,255"},
                                              {"scrollbarFadeOutRate", "0"},
                                              {"scrollbarBaseAlpha", "200"},
                                              {"numPages", "6"}});
    Component* pageTemplate =
        tree.Add("ComponentSwipiePage", "SwipiePageTemplate", swipie, {{"width", "32"}, {"height", "52"}});
    // Leaves a margin of 2 at the sides and 4 above and below: 2 + 28 + 2 = 32 and 4 + 44 + 4 =
    // 52.
    tree.Add("ComponentTexture", "fill", pageTemplate,
             {{"position", "2,4,0"}, {"width", "28"}, {"height", "44"}, {"texture", "textures/panel.tex"}});
    tree.Add("ComponentTexture", "scrollbar", swipie,
             {{"position", "0,58,0"}, {"width", "10"}, {"height", "4"}, {"texture", "textures/panel.tex"}});
    // The layout clones the template into the pages, so its fill has to be in place by now.
    swipie->InvalidateLayout();
    tree.Load();
    // Set after loading, because the first layout starts at page 0 whatever this property says.
    Testing::SetPropertyText(swipie, "currentPage", "2");
    // Runs 1.5 seconds: the scroll must end, and dimming moves each colour only part of the way
    // per update.
    for (int i = 0; i < 90; ++i) tree.Update(1.0f / 60.0f);
    ASSERT_EQ(swipie->GetState(), kSwipieIdle);

    WidgetGL::DrawTreeInOneFrame(tree, 128, 64);
    GLTest::Image image = GLTest::Context::ReadBack();
    EXPECT_EQ(GLTest::CompareWithGolden(image, "swipie_dimmed_pages", 3), "");
}

}  // namespace
