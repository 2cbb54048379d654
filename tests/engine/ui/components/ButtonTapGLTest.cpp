// A compiled one-button screen driven the game's way: input passes through
// the manager, then Update and the layer draws with the UI camera into the
// real sprite batch on the software GL device. The button's body shows its
// state colour while the finger is down on it, and only then.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/platform/input/InputEvent.h"
#include "engine/platform/input/InputManager.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentButton.h"
#include "engine/ui/components/WidgetRegistration.h"
#include "tests/engine/render/GLTestContext.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/ScreenFileSupport.h"
#include "tests/engine/ui/UIGLFixture.h"
#include "tests/engine/ui/UIInputSupport.h"

namespace {

using namespace Gantry;

constexpr int kWidth = 240;
constexpr int kHeight = 160;

class ButtonTapGL : public UITest::GLFixture {
protected:
    int Width() const override { return kWidth; }
    int Height() const override { return kHeight; }

    void Start() {
        RenderTest::ResetRenderer();
        RenderTest::MountData();
        auto* compiled = new StdioFileSource;
        compiled->SetBasePath((std::string(TUNEMOOR_TEST_BINARY_DIR) + "/tapscreen").c_str(), true);
        FileSystem::GetInstance().AddSource(compiled, 0, 4);

        RenderDevice& device = RenderDevice::GetInstance();
        device.SetViewSize(kWidth, kHeight);
        device.SetClearColour(kColourBlack);
        device.Init(0, "test", nullptr);
        SpriteBatch::GetInstance().Init(2, nullptr);
        InputManager::GetInstance().SetPointerRange(0.0f, 0.0f, 1.0f, 1.0f);

        UIManager& ui = UIManager::GetInstance();
        ui.ResetForTests();
        RegisterWidgetComponents();
        // The screen compiler keys the screen's values to the game's SKU.
        UISettings settings = UITest::CompilerUISettings(kWidth, kHeight);
        settings.useSpriteBatch = 0;
        settings.loadDefaultTextures = 0;
        ui.Init(settings, "~iPhone");
    }

    // One input pass with the pointer at (x, y) in surface pixels.
    static void Pass(float x, float y, uint32_t kind) {
        UIManager& ui = UIManager::GetInstance();
        ui.BeginInput();
        ui.HandleInputEvent(UITest::AxisEvent(kInputMouseAxisX, x / kWidth));
        ui.HandleInputEvent(UITest::AxisEvent(kInputMouseAxisY, y / kHeight));
        ui.HandleInputEvent(UITest::ButtonEvent(kInputMouseButton1, kind));
        ui.EndInput();
    }

    // A game frame: the UI update, then the UI layers as the game draws them.
    static GLTest::Image Frame() {
        UIManager& ui = UIManager::GetInstance();
        RenderDevice& device = RenderDevice::GetInstance();
        ui.Update(1.0f / 60.0f);
        device.BeginFrame();
        device.SetDepthTestEnabled(0);
        device.SetDepthWrite(0);
        for (int32_t layer : {0, 1, 2, 1337}) ui.Draw(layer, 0, 1, 0);
        device.FinishFrame();
        device.EndFrame();
        return GLTest::Context::ReadBack();
    }
};

// Points inside the body, clear of the texture's one-pixel frame and of the
// middle where a caption would sit, and points just outside the button.
struct Sample {
    int x, y;
    bool body;
};
constexpr Sample kSamples[] = {
    {44, 28, true},  {131, 28, true}, {44, 83, true},   {131, 83, true},  {88, 30, true},
    {36, 28, false}, {44, 20, false}, {140, 83, false}, {131, 92, false}, {44, 136, false},
};

std::string Describe(const GLTest::Image& image, int x, int y) {
    const uint8_t* p = image.At(x, y);
    return "(" + std::to_string(x) + "," + std::to_string(y) + ") = " + std::to_string(p[0]) + "," +
           std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Body pixels are the white page tinted by the state colour; the rest stays
// the cleared black.
void ExpectButton(const GLTest::Image& image, int body, const char* when) {
    for (const Sample& s : kSamples) {
        const uint8_t* p = image.At(s.x, s.y);
        int expected = s.body ? body : 0;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(p[channel], expected, 2) << when << ": " << Describe(image, s.x, s.y);
    }
}

TEST_F(ButtonTapGL, TheBodyDarkensWhilePressedAndOnlyOnTheButton) {
    if (IsSkipped()) return;
    Start();
    UIManager& ui = UIManager::GetInstance();
    Component* screen = ui.DisplayScreen("tapbutton");
    ASSERT_NE(screen, nullptr) << "the build compiles the tap screen";
    auto* button = dynamic_cast<ComponentButton*>(screen->FindComponent("ok"));
    ASSERT_NE(button, nullptr);
    int fired = 0;
    struct Counter {
        int* count;
        void Pressed(Component*, bool&) { ++*count; }
    } counter{&fired};
    button->OnButtonPressed.AddListener(&counter, &Counter::Pressed);

    const GLTest::Image released = Frame();
    ExpectButton(released, 255, "before the tap");

    Pass(60.0f, 40.0f, kInputPressed);
    ExpectButton(Frame(), 127, "finger down on the button");
    ExpectButton(Frame(), 127, "finger still down");
    EXPECT_EQ(fired, 0);

    Pass(60.0f, 40.0f, kInputReleased);
    EXPECT_EQ(GLTest::Compare(Frame(), released, 0), "") << "after the release";
    EXPECT_EQ(fired, 1);

    // A finger down beside the button, and its release, leave every pixel alone.
    Pass(200.0f, 130.0f, kInputPressed);
    EXPECT_EQ(GLTest::Compare(Frame(), released, 0), "") << "finger down outside";
    Pass(200.0f, 130.0f, kInputReleased);
    EXPECT_EQ(GLTest::Compare(Frame(), released, 0), "") << "after the release outside";
    EXPECT_EQ(fired, 1);
    button->OnButtonPressed.RemoveListener(&counter, &Counter::Pressed);
}

}  // namespace
