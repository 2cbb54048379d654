// The shell's start-up of the game object: what the game has been given
// once it is created, and what its first frame starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Source/Game/Model/BandModel.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "app/TunemoorGame.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/app/SystemInfo.h"
#include "engine/platform/app/ViewController.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/input/InputManager.h"
#include "engine/render/HeadlessGLView.h"
#include "engine/render/PlatformFrame.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/UserStore.h"
#include "testing/ManualClock.h"
#include "tests/app/AppFakes.h"
#include "tests/engine/render/GLTestContext.h"

namespace Tunemoor {

namespace {

namespace fs = std::filesystem;

class StartupOrder : public GLTest::Fixture {
protected:
    int Width() const override { return 96; }
    int Height() const override { return 64; }
    void TearDown() override {
        controller.reset();
        view.reset();
        TunemoorGame::DestroyForTests();
        Gantry::GantryGame::SetAccessor(nullptr);
        Gantry::ServiceManager::ResetForTests();
        Gantry::FileSystem::GetInstance().Clear();
        BoolSettingsStore::GetInstance()->ResetForTests();
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::SystemInfo::ResetForTests();
        if (!folder.empty()) fs::remove_all(folder);
    }
    // A fresh folder named from `prefix` with an empty documents folder, and
    // the launch info over it: version "1.2.3", the bundle inside the folder.
    Gantry::GameLaunchInfo LaunchInfo(const std::string& prefix) {
        folder = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
        fs::create_directories(folder / "docs" / "Tunemoor");
        Gantry::GameLaunchInfo info;
        info.version = "1.2.3";
        info.bundlePath = (folder / "bundle").string();
        info.documentsPath = (folder / "docs").string();
        info.cachesPath = (folder / "cache").string();
        return info;
    }
    // The shell's creation of the game on the headless view, with the
    // recording parts and UI plugged in.
    void CreateGame(const Gantry::GameLaunchInfo& info) {
        Gantry::GantryGame::SetAccessor([]() -> Gantry::GantryGame* { return TunemoorGame::GetInstance(); });
        view = std::make_unique<Gantry::HeadlessGLView>(Width(), Height());
        ASSERT_TRUE(view->Create());
        controller = std::make_unique<Gantry::ViewController_Linux>(view.get(), &renderer);
        TunemoorGame::GetInstance()->SetParts(&parts);
        TunemoorGame::GetInstance()->SetUI(&ui);
        ASSERT_TRUE(controller->CreateGame(info));
    }
    // The loop starts and draws its first frame, 1/60 s on.
    void DrawFirstFrame() {
        controller->StartAnimation();
        clock.AdvanceSeconds(1.0 / 60.0);
        controller->DrawFrame();
    }

    fs::path folder;
    Gantry::Testing::ScopedManualClock clock;
    AppTest::RecordingParts parts;
    AppTest::RecordingUI ui;
    std::unique_ptr<Gantry::HeadlessGLView> view;
    Gantry::RenderDeviceFrameRenderer renderer;
    std::unique_ptr<Gantry::ViewController_Linux> controller;
};

TEST_F(StartupOrder, CreationHandsOverTheLaunchInfoAndTheFirstFrameInitialisesThenStarts) {
    if (IsSkipped() || HasFailure()) return;
    Gantry::GameLaunchInfo info = LaunchInfo("tunemoor-startup-");
    info.deviceName = "Linux desktop";
    info.language = "pt-PT";
    ASSERT_NO_FATAL_FAILURE(CreateGame(info));
    TunemoorGame* game = TunemoorGame::GetCurrent();
    ASSERT_NE(game, nullptr);
    EXPECT_STREQ(game->GetVersionText(), "1.2.3");
    EXPECT_EQ(game->GetDeviceName(), "Linux desktop");
    EXPECT_EQ(game->GetLanguage(), "pt-PT");
    EXPECT_EQ(game->GetDocumentsPath(), info.documentsPath);
    const auto& sources = Gantry::FileSystem::GetInstance().GetSources();
    std::vector<uint32_t> mounts;
    for (const Gantry::FileSource* s : sources) mounts.push_back(s->GetMountKey());
    const std::vector<uint32_t> expected = {Gantry::HashName("data"), Gantry::HashName("base"),
                                            Gantry::HashName("save"), Gantry::HashName("cache")};
    EXPECT_EQ(mounts, expected);
    EXPECT_TRUE(parts.log.empty());  // nothing starts before the first frame
    EXPECT_TRUE(ui.log.empty());

    DrawFirstFrame();
    EXPECT_TRUE(controller->IsGameInitialised());
    ASSERT_GE(parts.log.size(), 2u);
    EXPECT_EQ(parts.log[0], "InitGameUI");
    EXPECT_EQ(parts.log[1], "audio manager");
    const std::vector<std::string> uiStart = {"translations", "display loading"};
    ASSERT_GE(ui.log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(ui.log.begin(), ui.log.begin() + 2), uiStart);
    EXPECT_EQ(game->GetLoadingStage(), 1);  // the first frame's update ran stage 0
    ASSERT_NE(Gantry::ServiceManager::GetInstance().GetUserStore(), nullptr);
    EXPECT_EQ(Gantry::ServiceManager::GetInstance().GetUserStore()->GetSlotCount(), 2);
    controller->StopAnimation();

    // The providers start in this order, and go with the game, last first,
    // the manager's own default staying.
    std::vector<std::string> providers;
    for (const Gantry::Provider* p : Gantry::ServiceManager::GetInstance().GetProviders())
        providers.push_back(p->GetName());
    const std::vector<std::string> order = {
        "Provider_Default", "Provider_Kontagent",  "Provider_Orbwire",
        "Provider_Owui",    "Provider_Facebook",   "Provider_Twitter",
        "Provider_Apple",   "Provider_GameCenter", "Provider_OtherLevels"};
    EXPECT_EQ(providers, order);
    controller->DestroyGame();
    EXPECT_EQ(TunemoorGame::GetCurrent(), nullptr);
    ASSERT_EQ(Gantry::ServiceManager::GetInstance().GetProviders().size(), 1u);
    EXPECT_STREQ(Gantry::ServiceManager::GetInstance().GetProviders()[0]->GetName(), "Provider_Default");
}

// The game's own start binds the model's fast-mode key, also for a model
// made before it (a game of the same process before this one leaves one).
TEST_F(StartupOrder, TheFirstFrameBindsTheFastModeKeyOfAModelMadeBefore) {
    if (IsSkipped() || HasFailure()) return;
    Gantry::InputManager& input = Gantry::InputManager::GetInstance();
    input.ResetForTests();
    BandModel::SetKeyBindings(nullptr);
    BandModel::ResetForTests();
    ASSERT_FALSE(BandModel::GetInstance()->IsFastMode());
    Gantry::GameLaunchInfo info = LaunchInfo("tunemoor-startup-keys-");
    info.bundlePath = TUNEMOOR_APP_BUNDLE;
    ASSERT_NO_FATAL_FAILURE(CreateGame(info));
    DrawFirstFrame();
    ASSERT_TRUE(controller->IsGameInitialised());
    ASSERT_FALSE(input.GetDevices().empty());

    // The bundle's "FastMode" binding: the pointer's third button.
    Gantry::InputDevice& device = *input.GetDevices().front();
    device.SendButtonEvent(128, Gantry::kInputPressed, 1.0f, 0, 0);
    EXPECT_TRUE(BandModel::GetInstance()->IsFastMode());
    device.SendButtonEvent(128, Gantry::kInputPressed, 1.0f, 0, 0);
    EXPECT_FALSE(BandModel::GetInstance()->IsFastMode());
    controller->StopAnimation();
    controller->DestroyGame();
    BandModel::SetKeyBindings(nullptr);
    BandModel::ResetForTests();
    input.ResetForTests();
}

}  // namespace

}  // namespace Tunemoor
