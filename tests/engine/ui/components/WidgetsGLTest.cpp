// A screen of widgets drawn through the real sprite batch on the software GL
// device and held against a golden image.
#include <gtest/gtest.h>

#include "tests/testing/SystemFonts.h"

#include <filesystem>
#include <string>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/ComponentWindow.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/components/WidgetGLSupport.h"
#include "tests/testing/ComponentTreeBuilder.h"

namespace {

using namespace Gantry;

// Draws a small screen with a sprite-sheet quad, a half-transparent quad and a clipping window
// with text, then compares the pixels with a stored image. The fixture skips the test when the
// system font is not there, and otherwise clears the shared managers afterwards. The test mounts
// its data and copies the font into a scratch folder before the UI starts, because the widgets
// find both by relative path. The tree is then loaded, updated once and drawn in a single frame,
// which is read back for the comparison.
const char* kWidgetsFont = Gantry::Testing::kDejaVuSans;

class WidgetsGL : public GLTest::Fixture {
protected:
    int Width() const override { return 128; }
    int Height() const override { return 64; }
    // The font check comes before the GL set-up, and TearDown returns early for a skipped test, so
    // it does not clean up what was never started.
    void SetUp() override {
        TUNEMOOR_REQUIRE_FONTS(kWidgetsFont);
        GLTest::Fixture::SetUp();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        UIManager::GetInstance().ResetForTests();
        FontManager::GetInstance().Shutdown();
        SpriteFrameCache::GetInstance().Clear();
        SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
};

TEST_F(WidgetsGL, TexturedQuadNinePatchWindowAndText) {
    if (IsSkipped()) return;
    RenderTest::ResetRenderer();
    RenderTest::MountData();
    const std::string base = RenderTest::MountScratch("base");
    std::filesystem::create_directories(base + "/fontstruetype");
    // The copy's name must match the path given to SetDefaultFontPath below, since the label names
    // no font of its own.
    std::filesystem::copy_file(kWidgetsFont, base + "/fontstruetype/default-font.ttf");
    ASSERT_TRUE(FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
    auto* fixtures = new StdioFileSource;
    fixtures->SetBasePath((std::string(TUNEMOOR_TEST_BINARY_DIR) + "/widgets").c_str(), true);
    FileSystem::GetInstance().AddSource(fixtures, 0, 4);
    SpriteFrameCache::GetInstance().Clear();

    // The same size as the fixture's Width and Height, so one design unit is one pixel of the
    // image read back.
    WidgetGL::StartDeviceAndUI(128, 64);
    UIManager& ui = UIManager::GetInstance();
    ui.SetDefaultFontPath("fontstruetype/default-font.ttf");

    Testing::ComponentTreeBuilder tree;
    Component* screen = tree.Add("ComponentScreen", "screen");
    tree.Add("ComponentTexture", "coin", screen,
             {{"position", "8,8,0"},
              {"width", "32"},
              {"height", "32"},
              {"SpriteSheet", "placeholder.plist"},
              {"SpriteFrameName", "coin"}});
    // Alpha 128 of 255 is about half, so blending over the black background is part of the golden
    // image.
    tree.Add("ComponentTexture", "faded", screen,
             {{"position", "8,44,0"},
              {"width", "40"},
              {"height", "12"},
              {"texture", "textures/panel.tex"},
              {"colour", "255,255,255,128"}});
    // The window covers x 56 to 120. Its label starts at 56 + 8 = 64 and is 90 wide, so it would
    // reach 154 without the clipping.
    Component* panel = tree.Add("ComponentWindow", "panel", screen,
                                {{"position", "56,12,0"},
                                 {"width", "64"},
                                 {"height", "40"},
                                 {"texture", "textures/panel.tex"},
                                 {"clipsChildren", "true"}});
    // Wider than the window that clips it: cut at the window's right edge.
    tree.Add("ComponentText", "label", panel,
             {{"position", "8,4,0"},
              {"width", "90"},
              {"height", "32"},
              {"text", "Tunemoor"},
              {"fontSize", "14"},
              {"alignment", "centreleft"},
              {"colour", "255,220,60,255"},
              {"strokeColour", "20,20,20,255"},
              {"softShadowSize", "0"}});
    tree.Load();
    tree.Update(0);

    WidgetGL::DrawTreeInOneFrame(tree, 128, 64);
    GLTest::Image image = GLTest::Context::ReadBack();
    // An empty string means the image matched; otherwise the text returned is shown as the
    // failure. The 3 is the tolerance passed to the comparison.
    EXPECT_EQ(GLTest::CompareWithGolden(image, "widgets_screen", 3), "");
}

}  // namespace
