/*
 * Runs the game's UI start sequence with its steps replaced, fully or in part, and checks the
 * order and arguments of the calls. One subclass turns the steps into log lines and answers the
 * device queries with fixed values; another silences steps unrelated to fonts and lets the real UI
 * and font code run, so the resulting font scale can be read. Further tests call the late factory
 * step and the low-end model check directly. The UI manager and render device are shared
 * singletons, so the manager is reset around its use and a changed view size is put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Game/UI/GameUIStartup.h"
#include "engine/render/Font.h"
#include "engine/render/RenderDevice.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UISettings.h"

namespace Tunemoor {

namespace {

class RecordingSteps : public GameUIStartupSteps {
public:
    void SeedRandom(uint32_t) override { log.push_back("srand"); }
    void RegisterWidgetComponents() override { log.push_back("widgets"); }
    void InitUIManager(const Gantry::UISettings& s, const char* sku) override {
        log.push_back("ui " + std::string(s.projectFolder.CStr()) + " " + sku + " " +
                      std::to_string(s.designWidth) + "x" + std::to_string(s.designHeight) +
                      (s.useSpriteBatch ? " batch" : " no-batch"));
    }
    void SetDefaultFont(const char* path) override { log.push_back(std::string("font ") + path); }
    void RegisterLateComponentFactories() override { log.push_back("late"); }
    bool IsTablet() override { return tablet; }
    // The fractions show how the size is converted: 1136.7 by 640.2 must arrive as 1136x640, cut
    // off and not rounded to 1137.
    Gantry::Vector2 GetDisplaySize() override { return {1136.7f, 640.2f}; }
    void SetScreenSize(int32_t w, int32_t h) override {
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void InitSpriteBatch(int layers, const int* capacities) override {
        log.push_back("batch " + std::to_string(layers) + " " + std::to_string(capacities[0]) + " " +
                      std::to_string(capacities[1]));
    }
    void InitFonts() override { log.push_back("fonts"); }
    void SetLowEndDevice(bool) override { log.push_back("lowend"); }
    void StartUICallbacks() override { log.push_back("callbacks"); }
    void StartAnalytics() override { log.push_back("analytics"); }
    void InitParticles() override { log.push_back("particles"); }
    void BindPointerInput() override { log.push_back("pointer"); }

    bool tablet = false;
    std::vector<std::string> log;
};

TEST(GameUIStartupTest, StepsRunInOrderAndTabletsGet1024By768) {
    for (bool tablet : {false, true}) {
        RecordingSteps steps;
        steps.tablet = tablet;
        InitGameUI(steps);
        // A tablet gets the fixed size whatever GetDisplaySize returns; the rest of the log is the
        // same for both.
        const std::string size = tablet ? "size 1024x768" : "size 1136x640";
        EXPECT_EQ(steps.log, (std::vector<std::string>{
                                 "srand", "widgets", "ui xml/ui ~iPhone 960x640 no-batch",
                                 "font fontstruetype/default-font.ttf", "late", size, "batch 2 2000 2000",
                                 "fonts", "lowend", "callbacks", "analytics", "particles", "pointer"}))
            << tablet;
    }
}

// The real UI and font steps on windows of several sizes: the UI sets the
// font scale for the window when it starts, and the fonts' own start, which
// comes after it, puts the scale back to 1.
class FontScaleSteps : public GameUIStartupSteps {
public:
    void SeedRandom(uint32_t) override {}
    bool IsTablet() override { return false; }
    void SetLowEndDevice(bool) override {}
    void StartUICallbacks() override {}
    void StartAnalytics() override {}
    void InitParticles() override {}
    void BindPointerInput() override {}
};

TEST(GameUIStartupTest, FontsStartAtScaleOneWhateverTheWindow) {
    Gantry::RenderDevice& device = Gantry::RenderDevice::GetInstance();
    // Kept so the shared device can be given back its size after the cases have changed it.
    const int width = device.GetViewWidth(), height = device.GetViewHeight();
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    struct Case {
        int width, height;
    };
    // The windows are 2, 1 and 5 times 960 by 640, so a scale of 1 in all three cannot come from
    // the window.
    for (const Case c : {Case{1920, 1280}, Case{960, 640}, Case{4800, 3200}}) {
        ui.ResetForTests();
        // The view size must be set before the start, as the UI takes its font scale from it then.
        device.SetViewSize(c.width, c.height);
        FontScaleSteps steps;
        InitGameUI(steps);
        EXPECT_FLOAT_EQ(Gantry::FontManager::GetInstance().GetScale(), 1.0f) << c.width;
    }
    ui.ResetForTests();
    device.SetViewSize(width, height);
}

TEST(GameUIStartupTest, LateStepRegistersTheParticleEmitterAndRecyclingList) {
    Gantry::UIManager& ui = Gantry::UIManager::GetInstance();
    ui.ResetForTests();
    GameUIStartupSteps steps;
    steps.RegisterLateComponentFactories();
    EXPECT_NE(ui.FindFactory("ComponentParticleEmitter"), nullptr);
    EXPECT_NE(ui.FindFactory("ComponentRecyclingList"), nullptr);
    steps.RegisterLateComponentFactories();  // again: the first registration stays
    ui.ResetForTests();
}

TEST(GameUIStartupTest, LowEndModels) {
    // Matching ignores letter case. A bare iPad counts as low-end but iPad 2 and iPad Mini do not,
    // so that name is not matched as a mere prefix. The force flag wins over the model, as the
    // iPhone 5 pair shows, and a null model is accepted.
    struct {
        const char* model;
        bool force, expected;
    } cases[] = {{"iPad", false, true},          {"IPAD", false, true},       {"ipad", false, true},
                 {"iPad 2", false, false},       {"iPad Mini", false, false}, {"iPhone 3GS", false, true},
                 {"ipod touch 4g", false, true}, {"iPhone 5", false, false},  {"iPhone 5", true, true},
                 {nullptr, false, false}};
    // A null char pointer must not be streamed, hence the spare text for the message.
    for (auto c : cases)
        EXPECT_EQ(IsLowEndModel(c.model, c.force), c.expected) << (c.model ? c.model : "null");
}

}  // namespace

}  // namespace Tunemoor
