// The sample widget gallery, one of each game widget over the bundle's
// placeholder art, drawn on llvmpipe at its design size (the screen file's
// 960 × 640, world scale 1) and held against a golden image.
#include <gtest/gtest.h>

#include "Source/Game/UI/ComponentPicker.h"
#include "Source/Game/UI/ComponentVEKList.h"
#include "Source/Game/UI/ComponentVEKListItem.h"
#include "Source/Game/UI/GameComponents.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetRegistration.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/ScreenFileSupport.h"

namespace Tunemoor {
namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr float kFrameSeconds = 1.0f / 60.0f;

class WidgetGalleryGL : public GLTest::Fixture {
protected:
    int Width() const override { return kWidth; }
    int Height() const override { return kHeight; }
    void SetUp() override {
        GLTest::Fixture::SetUp();
        // A skip inside the base SetUp returns from that function only, so this one has to stop by
        // itself before it touches the renderer.
        if (IsSkipped()) return;
        RenderTest::ResetRenderer();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        auto* stage = new Gantry::StdioFileSource;
        stage->SetBasePath(TUNEMOOR_GAMEUI_BUNDLE_STAGE, true);
        Gantry::FileSystem::GetInstance().AddSource(stage, Gantry::HashName("data"), 6);
    }
    void TearDown() override {
        // TearDown runs after a skipped SetUp too, when there is nothing here to undo.
        if (IsSkipped()) return;
        // Undone from the top down: the UI first, then the fonts, frames and batches it draws
        // with, and the renderer last.
        Gantry::UIManager::GetInstance().ResetForTests();
        Gantry::FontManager::GetInstance().Shutdown();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        Gantry::SpriteBatch::GetInstance().Shutdown();
        RenderTest::ResetRenderer();
    }
};

TEST_F(WidgetGalleryGL, OneOfEachGameWidget) {
    if (IsSkipped()) return;
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    device.SetViewSize(kWidth, kHeight);
    device.SetClearColour(Gantry::kColourBlack);
    device.Init(0, "test", nullptr);
    ASSERT_TRUE(Gantry::FontManager::GetInstance().Init(1.0f, 1.0f, 1, false));
    // A result of 0 ends the test here, before missing art could turn up as an unexplained
    // difference from the golden image.
    ASSERT_NE(Gantry::SpriteFrameCache::GetInstance().AddSpriteFramesWithFile(
                  "spritesheets/ui_generic_ios_hd.plist", nullptr, nullptr),
              0u);

    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.ResetForTests();
    Gantry::RegisterWidgetComponents();
    Gantry::UISettings settings = UITest::CompilerUISettings();
    settings.useSpriteBatch = 0;
    settings.loadDefaultTextures = 0;
    ui.Init(settings, "~iPhone");
    // Both sets of widget types are registered before DisplayScreen builds the gallery from them.
    RegisterGameComponents();
    ui.SetDefaultFontPath("fontstruetype/default-font.ttf");
    ui.SetViewportSize(kWidth, kHeight);
    // The 2 passed to Init is the length of this array, so the two must change together.
    const int capacities[2] = {512, 512};
    Gantry::SpriteBatch::GetInstance().Init(2, capacities);

    Gantry::Component* gallery = ui.DisplayScreen("widgetgallery");
    ASSERT_NE(gallery, nullptr);
    // The screen fills its lists, as the game's screens do.
    auto* list = static_cast<ComponentVEKList*>(gallery->FindComponent("list"));
    // This catches a missing component only; the static_cast does not check the type, so the names
    // in the screen file must belong to the widgets cast to here.
    ASSERT_NE(list, nullptr);
    list->AddItem(static_cast<Gantry::ComponentVisual*>(list->FindChild("row")));
    list->SetScrollbar(static_cast<ComponentVEKListScrollbar*>(gallery->FindComponent("bar")));
    list->LayoutItems();
    auto* picker = static_cast<ComponentPicker*>(gallery->FindComponent("picker"));
    ASSERT_NE(picker, nullptr);
    // Items are collected in sibling order, so an index in the picker is the position among its
    // children. They must all be in before LayoutItems places them.
    for (Gantry::Component* c = picker->GetFirstChild(); c; c = c->GetNextSibling())
        picker->Items().push_back(c);
    picker->LayoutItems();
    picker->ScrollBy(-40.0f);

    // One second at 1/60 s: the counter has rolled to its end.
    for (int i = 0; i < 60; ++i) ui.Update(kFrameSeconds);
    // The scroll by -40 must leave the second child selected once the updates have run.
    EXPECT_EQ(picker->GetSelectedIndex(), 1);

    device.BeginFrame();
    // With depth testing off, what is drawn later covers what was drawn before, so the drawing
    // order alone decides the overlaps.
    device.SetDepthTestEnabled(0);
    device.SetDepthWrite(0);
    ui.Draw(0, 0, 1, 0);
    device.FinishFrame();
    device.EndFrame();
    // The comparison answers with a text that is empty on a match; checking it against "" makes a
    // failure print that text.
    EXPECT_EQ(GLTest::CompareWithGolden(GLTest::Context::ReadBack(), "widget_gallery", 3), "");
}

}  // namespace
}  // namespace Tunemoor
