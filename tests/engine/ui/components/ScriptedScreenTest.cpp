// The fixture screen compiled at build time, run through the UI manager with
// the real widgets: synthetic taps and frames stepped by hand run the
// commands its file gives, play its animations and keep one radio checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/ui/UIMessage.h"
#include "engine/ui/components/ComponentButton.h"
#include "tests/engine/ui/ScreenFileSupport.h"
#include "tests/engine/ui/UIInputSupport.h"
#include "tests/engine/ui/components/WidgetTestSupport.h"

using namespace Gantry;
using Log = std::vector<std::string>;

namespace {

class ScriptedScreen : public WidgetTest::WidgetFixture {
protected:
    void SetUp() override {
        // The game's type files, and the screen compiled beside them.
        for (const char* folder : {TUNEMOOR_SOURCE_DIR "/data", TUNEMOOR_TEST_BINARY_DIR "/uifixture"}) {
            auto* source = new StdioFileSource();
            source->SetBasePath(folder, true);
            FileSystem::GetInstance().AddSource(source, 0, 900);
            mounts.push_back(source);
        }
        // Set up as the screen compiler's UI, whose SKU holds the values.
        ui().ResetForTests();
        RegisterWidgetComponents();
        RenderDevice::GetInstance().SetViewSize(960, 640);
        UISettings settings = UITest::CompilerUISettings();
        settings.loadDefaultTextures = 0;
        ui().Init(settings, "~iPhone");
        InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);
        commands.exactType = kUIMessageCommand;
        commands.listeners.AddListener(this, &ScriptedScreen::OnCommand);
        AddUIMessageListenerGroup(&commands);
    }
    void TearDown() override {
        RemoveUIMessageListenerGroup(&commands);
        WidgetFixture::TearDown();
        for (FileSource* source : mounts) FileSystem::GetInstance().RemoveSource(source);
    }
    void OnCommand(const UIMessage& message, int32_t&, bool&) {
        messages.push_back(static_cast<const UIMessageDataText*>(message.data)->text.CStr());
    }

    void Pass(float x, float y, uint32_t type, uint32_t code, float value) {
        ui().BeginInput();
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisX, x / 960.0f));
        ui().HandleInputEvent(UITest::MakeEvent(kInputAxis | kInputMoved, kInputMouseAxisY, y / 640.0f));
        ui().HandleInputEvent(UITest::MakeEvent(type, code, value));
        ui().EndInput();
    }
    void Down(float x, float y) { Pass(x, y, kInputButton | kInputPressed, kInputMouseButton1, 1.0f); }
    void Up(float x, float y) { Pass(x, y, kInputButton | kInputReleased, kInputMouseButton1, 0.0f); }
    void Tap(float x, float y) {
        Down(x, y);
        Up(x, y);
    }
    void Step(int frames, float dt) {
        for (int i = 0; i < frames; ++i) ui().Update(dt);
    }

    Component* Find(const char* id) {
        Component* c = screen->FindComponent(id);
        EXPECT_NE(c, nullptr) << id;
        return c;
    }
    Colour ColourOf(const char* id) { return Find(id)->FindProperty<Colour>("colour")->GetValue(); }
    std::string Checked() {
        std::string out;
        for (const char* id : {"red", "green", "blue"})
            if (static_cast<ComponentButtonRadio*>(Find(id))->IsChecked())
                out += out.empty() ? id : std::string("+") + id;
        return out;
    }

    std::vector<FileSource*> mounts;
    UIMessageListenerGroup commands;
    Log messages;
    Component* screen = nullptr;
};

TEST_F(ScriptedScreen, TapsAndStepsRunItsCommandsAnimationsAndRadioGroup) {
    screen = ui().DisplayScreen("scriptedpanel");
    ASSERT_NE(screen, nullptr) << "the build compiles the fixture screen";
    ASSERT_EQ(screen->GetParent(), ui().GetRoot());
    Step(1, 0.0f);  // radios join their group at their first update
    ASSERT_EQ(ui().GetRadioGroup(1).size(), 3u);
    EXPECT_EQ(Checked(), "red");

    // The push button: its pressed animation runs while held; the tap reports
    // and starts the banner's flash, whose last keyframe reports in turn.
    Down(140, 80);
    Step(2, 0.1f);
    EXPECT_NEAR(Find("play")->FindProperty<Vector3>("scale")->GetValue().x, 0.9f, 1e-4f);
    EXPECT_TRUE(messages.empty());
    Up(140, 80);
    EXPECT_EQ(messages, Log{"play"});
    EXPECT_EQ(ColourOf("banner").a, 0);
    Step(1, 0.25f);
    EXPECT_NEAR(ColourOf("banner").a, 127, 1);
    Step(1, 0.25f);
    EXPECT_EQ(ColourOf("banner").a, 255);
    EXPECT_EQ(messages, (Log{"play", "flashed"}));

    // The radios: each tap on another checks it alone and paints the swatch.
    struct Case {
        float x;
        const char* checked;
        Colour swatch;
    };
    const Case cases[] = {{260, "green", Colour(0, 255, 0, 255)},
                          {420, "blue", Colour(0, 0, 255, 255)},
                          {100, "red", Colour(255, 0, 0, 255)},
                          {260, "green", Colour(0, 255, 0, 255)}};
    for (const Case& c : cases) {
        Tap(c.x, 230);
        Step(1, 0.1f);
        EXPECT_EQ(Checked(), c.checked) << c.x;
        EXPECT_EQ(ColourOf("swatch"), c.swatch) << c.x;
    }
    // A press dragged off a radio and released elsewhere changes nothing.
    Down(100, 230);
    Up(700, 600);
    Step(1, 0.1f);
    EXPECT_EQ(Checked(), "green");

    // The expanding item: a tap reports, grows it to three rows and fades in
    // its hidden part; a second tap folds it back.
    messages.clear();
    EXPECT_FLOAT_EQ(Find("details")->FindProperty<float>("height")->GetValue(), 60.0f);
    EXPECT_EQ(ColourOf("details.more").a, 0);
    Tap(240, 350);
    EXPECT_EQ(messages, Log{"details"});
    Step(4, 0.1f);
    EXPECT_FLOAT_EQ(Find("details")->FindProperty<float>("height")->GetValue(), 180.0f);
    EXPECT_EQ(ColourOf("details.more").a, 255);
    Tap(240, 350);
    Step(4, 0.1f);
    EXPECT_FLOAT_EQ(Find("details")->FindProperty<float>("height")->GetValue(), 60.0f);
    EXPECT_EQ(ColourOf("details.more").a, 0);
    EXPECT_EQ(messages, (Log{"details", "details"}));
    EXPECT_EQ(Checked(), "green");
}

}  // namespace
