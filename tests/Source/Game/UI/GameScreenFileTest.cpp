/*
 * Runs the game's UI components the way a screen uses them: a gallery written in XML is compiled,
 * put into an in-memory file source, displayed by name, updated, drawn and touched. A second check
 * creates each game type by name and compares its type id. The fixture mounts the data directory
 * and the memory files before it starts the UI, and registers the game's types after that. The
 * compiled gallery has to be stored before the screen is asked for, because the display call looks
 * it up by name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Game/UI/ComponentButtonHover.h"
#include "Source/Game/UI/ComponentParticleEmitter.h"
#include "Source/Game/UI/GameComponents.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "tests/Source/Game/UI/GameWidgetFixture.h"
#include "tests/engine/ui/ScreenFileSupport.h"
#include "tests/engine/ui/UIFileSupport.h"

namespace Tunemoor {

using Gantry::Component;

namespace {

// The game types with the ids the screens and the engine know them by; the
// particle emitter's id is counted at start-up.
const struct {
    const char* name;
    // Zero marks a type without a fixed id; for it the test asks only that the id is not below
    // kFirstCountedComponentTypeId.
    uint32_t typeId;
} kGameTypes[] = {
    {"ComponentBorderedBox", 29},
    {"ComponentButtonHover", 30},
    {"ComponentButtonHoverMasked", 31},
    {"ComponentButtonPush", 32},
    {"ComponentRollingText", 33},
    {"ComponentPicker", 34},
    {"ComponentAbilityRating", 35},
    {"ComponentMusicianDragDropArea", 36},
    {"ComponentSpinner", 37},
    {"ComponentTab", 38},
    {"ComponentTabSet", 39},
    {"ComponentVEKList", 40},
    {"ComponentVEKListItem", 41},
    {"ComponentVEKListScrollbar", 42},
    {"ComponentVEKProgressBar2", 45},
    {"ComponentTilingTexture", 46},
    {"ComponentCappedSprite", 47},
    {"ComponentPostToFaceBookButton", 48},
    {"ComponentParticleEmitter", 0},
};

class GameScreenFile : public GameWidgetFixture {
protected:
    // Does the whole set-up itself and does not call the base SetUp, although TearDown does call
    // the base one. A step added to the base SetUp therefore does not reach these tests.
    void SetUp() override {
        source = new Gantry::StdioFileSource();
        source->SetBasePath(TUNEMOOR_SOURCE_DIR "/data", true);
        Gantry::FileSystem::GetInstance().AddSource(source, 0, 900);
        files = &UITest::MemoryFiles::Mount();
        ui().ResetForTests();
        Gantry::RenderDevice::GetInstance().SetViewSize(960, 640);
        Gantry::RegisterWidgetComponents();
        Gantry::UISettings settings = UITest::CompilerUISettings();
        settings.loadDefaultTextures = 0;
        ui().Init(settings, "~iPhone");
        RegisterGameComponents();
        Gantry::InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
    }
    // The UI goes first, while both file sources are still mounted; the sources are then removed
    // in the reverse of the order they were added.
    void TearDown() override {
        GameWidgetFixture::TearDown();
        UITest::MemoryFiles::Unmount(*files);
        Gantry::FileSystem::GetInstance().RemoveSource(source);
    }
    Component* ShowGallery() {
        std::ifstream in(TUNEMOOR_SOURCE_DIR "/tests/data/ui/screens/gamegallery.xml");
        std::stringstream xml;
        xml << in.rdbuf();
        std::string bytes = UITest::CompileScreenXml(xml.str());
        // A gtest ASSERT cannot be used in a function that returns a value, so a failed compile is
        // only reported here and the caller must check the returned screen for null.
        EXPECT_FALSE(bytes.empty());
        // DisplayScreen gets only the bare name, so the directory and extension here must be the
        // ones the UI adds when it looks for a screen.
        files->Put("xml/ui/screens/gamegallery.uiscreen", bytes);
        return ui().DisplayScreen("gamegallery");
    }

    Gantry::StdioFileSource* source = nullptr;
    UITest::MemoryFiles* files = nullptr;
};

TEST_F(GameScreenFile, EveryGameTypeNameResolvesToItsFactory) {
    for (const auto& type : kGameTypes) {
        SCOPED_TRACE(type.name);
        Component* c = ui().CreateComponent(type.name);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(c->GetTypeInfo().name.CStr(), type.name);
        if (type.typeId)
            EXPECT_EQ(c->GetTypeInfo().typeId, type.typeId);
        else
            EXPECT_GE(c->GetTypeInfo().typeId, Gantry::kFirstCountedComponentTypeId);
        // The component was never added to a tree, so the test owns it and deletes it itself.
        delete c;
    }
}

TEST_F(GameScreenFile, GalleryWithBrokenDataLoadsRunsAndDraws) {
    Component* gallery = ShowGallery();
    ASSERT_NE(gallery, nullptr);
    for (const char* id : {"hover", "maskedThreeFields", "push", "cash", "badge", "slot", "reel", "tabs",
                           "list", "bar", "progress", "tiles", "capped", "box", "login", "sparks"})
        EXPECT_NE(gallery->FindComponent(id), nullptr) << id;
    Gantry::Testing::RecordingSpriteBatch batch;
    // Thirty frames of 1/60 make half a second, so that faults which need several updates and
    // draws to show also have a chance to appear.
    for (int i = 0; i < 30; ++i) {
        ui().Update(1.0f / 60.0f);
        ui().Draw(0, 0, 0, 0);
    }
    // Broken masks fall back to the rectangle, edges inclusive.
    auto* three = static_cast<ComponentButtonHoverMasked*>(gallery->FindComponent("maskedThreeFields"));
    auto* few = static_cast<ComponentButtonHoverMasked*>(gallery->FindComponent("maskedFewCorners"));
    Gantry::UIRect r = three->GetWorldBounds();
    EXPECT_TRUE(three->ContainsPoint(220, 50)) << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1;
    // No mask points means that the hit above was decided by the component's bounds and not by a
    // polygon.
    EXPECT_EQ(three->GetMaskPointCount(), 0);
    EXPECT_TRUE(few->ContainsPoint(231, 49));
    EXPECT_EQ(few->GetMaskPointCount(), 0);
    // Values from the screen file reach the components.
    auto* sparks = static_cast<ComponentParticleEmitter*>(gallery->FindComponent("sparks"));
    EXPECT_STREQ(sparks->GetEmitterName().CStr(), "confetti");
    EXPECT_EQ(sparks->GetParticleLayer(), 2);
    // The dotted id finds ValueLabel beneath the badge. Its text is the level that the badge works
    // out from its rating, so this also shows the badge reaching its label.
    EXPECT_STREQ(PropertyOf<Gantry::AsciiString>(gallery->FindComponent("badge.ValueLabel"), "text").CStr(),
                 "2");
    // A tap on a tab and a push through the whole input path.
    Down(150, 140);
    Up(150, 140);
    Down(390, 30);
    Up(390, 30);
    ui().Update(1.0f / 60.0f);
    // The tab set keeps the selected tab as its last child, so the last child's id tells which tab
    // the tap chose.
    EXPECT_EQ(gallery->FindComponent("tabs")->GetLastChild()->GetId(), "second");
}

}  // namespace
}  // namespace Tunemoor
