// The fixture of the play-through: the game as the binary assembles it,
// played headless over the built bundle beside the online stand-in: a pinned
// clock (and so pinned draws), real touches at the screen points of
// components found by path, text through the platform keyboard. All along
// the road it counts what a player would see broken: sprite frames no loaded
// sheet holds, untranslated "*KEY" texts and files no mount holds.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "Source/App/AppOptions.h"
#include "Source/App/GameSession.h"
#include "Source/App/StartupParts.h"
#include "Source/App/TunemoorGame.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Screens/Login.h"
#include "Source/Game/Screens/MainGameScreen.h"
#include "Source/Game/Screens/StartScreen.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "engine/core/io/FileSystem.h"
#include "engine/platform/ApplicationEvents.h"
#include "engine/platform/Dialog_Linux.h"
#include "engine/platform/InputManager.h"
#include "engine/platform/Keyboard_Linux.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "support/StandinProcess.h"

namespace Tunemoor::PlayThrough {

namespace fs = std::filesystem;

// A fixed start: the draws the rules make from the clock's seed repeat.
constexpr int64_t kStartWallSeconds = 1796256000;  // 2026-12-01 00:00 UTC
constexpr int kFramesPerSecond = 60;
// Waits on the stand-in are also bounded in game time; each such frame
// also gives the service a moment of real time.
constexpr int kNetworkWaitFrames = 60 * kFramesPerSecond;
constexpr useconds_t kNetworkFramePauseUs = 2000;

constexpr const char* kPlayButton = ".StartScreen.StartScreenPanel@PlayButton";
constexpr const char* kSlotsPanel = ".StartScreen.StartScreenPanel.SlotsPanel";
constexpr const char* kAccountsSkip = ".Accounts.Popup.LoginPanel@SkipButton";
const std::string kLoginSlot = ".Login@ChooseBand.CandidateMusiciansArea.Slot_";
constexpr const char* kLoginAction = ".Login@ChooseBand@MusicianDetailsArea.MusicianDetailsPane@ActionButton";
constexpr const char* kLoginGo = ".Login@GoButton";
constexpr const char* kLoginNameField = ".Login@ChooseBand.NameBandArea@CapsuleBandName.bandnameField";
constexpr const char* kLoginStart = ".Login@ChooseBand@StartGameButton";
constexpr const char* kRecordButton = ".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton";
constexpr const char* kSettingsNext = ".SongSettings@FloatingContainer@NextButton";
constexpr const char* kAssignNext = ".AssignMusicians.CenterAnchor.FloatingContainer@NextButton";
constexpr const char* kHintMain = ".Hints.ScreenAnchor.AssBoxPanel.MainButton";
constexpr const char* kHintText = ".Hints.ScreenAnchor.AssBoxPanel.HintText";
constexpr int kBandSize = 4;
constexpr uint8_t kLiveColourRed = 255;
// A component to press stays put this many frames first, within this many.
constexpr int kStillFrames = 5;
constexpr int kSettleFrames = 5 * kFramesPerSecond;
constexpr const char* kBandName = "The Moorings";

// What the road saw broken, each named once.
struct RoadFaults {
    std::set<std::string> missingFrames;  // "component path: frame"
    std::set<std::string> keyTexts;       // "component path: *KEY"
    std::set<std::string> missedFiles;
    std::set<std::string> unwrittenFiles;  // the player's own, not written yet
    // The musicians' portrait textures ("textures/_019_big.tex"), their
    // animation frames in the studio ("_019_idle_generic.0001.png") and the
    // frames made from them ("muso_019.png"): the sample bundle has none
    // yet. Listed on their own so every other gap still fails the road.
    std::set<std::string> portraitGaps;
};

bool IsMusicianPortrait(const std::string& name);
// The file system's miss hook: files no mount holds, sorted into the faults being counted.
void OnFileMissed(const char* path, uint32_t);
// The sprite frame cache's miss hook: frames code asked for that no loaded sheet holds.
void OnFrameMissed(const char* name);
// Every drawn component's sprite frame and text, against the loaded sheets
// and the string tables.
void CheckDrawn(Gantry::Component* component, RoadFaults& faults);
std::string Join(const std::set<std::string>& items);
// Where OnFileMissed counts; set while a road runs.
extern RoadFaults* g_faults;

class GamePlayThrough : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tunemoor-play-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        ASSERT_TRUE(standin_.Start());
        setenv("TUNEMOOR_ORBWIRE_UNIVERSE", standin_.GetUniverse().c_str(), 1);
        g_faults = &faults_;
    }
    void TearDown() override {
        CloseGame();
        g_faults = nullptr;
        unsetenv("TUNEMOOR_ORBWIRE_UNIVERSE");
        standin_.Stop();
        fs::remove_all(root_);
    }

    void OpenGame() {
        AppOptions options;
        options.bundleDir = TUNEMOOR_APP_BUNDLE;
        options.saveDir = (root_ / "save").string();
        options.cacheDir = (root_ / "cache").string();
        options.headless = true;
        Gantry::FileSystem::GetInstance().SetMissHook(&OnFileMissed);
        Gantry::SpriteFrameCache::GetInstance().SetMissHook(&OnFrameMissed);
        session_ = std::make_unique<GameSession>(options, "1.0.0");
        session_->SetStartWallSeconds(kStartWallSeconds);
        ASSERT_TRUE(session_->Open());
    }
    // What the process's end would take along: the game object and the
    // engine state it leaves behind.
    void CloseGame() {
        if (!session_) return;
        session_->Close();
        session_.reset();
        TunemoorGame::DestroyForTests();
        BoolSettingsStore::GetInstance()->ResetForTests();
        SaveBackends::ResetForTests();
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::DialogManager::GetInstance().Clear();
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::InputManager::GetInstance().ResetForTests();
        Gantry::SpriteFrameCache::GetInstance().Clear();
    }

    TunemoorGame& Game() { return *TunemoorGame::GetInstance(); }
    Gantry::Component* Find(const std::string& path) {
        return Gantry::UIManager::GetInstance().FindComponent(path.c_str());
    }
    // The screens open, for a failure's message.
    std::string DescribeGame() {
        static const char* const kNames[kHubChildCount] = {"Login",
                                                           "SongSettings",
                                                           "Shop",
                                                           "AwardPopup",
                                                           "AssignMusicians",
                                                           "SongComplete",
                                                           "SongSalesComplete",
                                                           "Challenge",
                                                           "Training",
                                                           "Info",
                                                           "Mp3Slot",
                                                           "Start",
                                                           "BandManager",
                                                           "Quests",
                                                           "SongCharts",
                                                           "RoyaltiesPopup",
                                                           "DrinkAction",
                                                           "RetentionRewards",
                                                           "ViralEvents",
                                                           "Accounts"};
        std::string open;
        if (session_ && session_->GetParts().GetMainGameScreen() != nullptr) {
            for (size_t i = 0; i < kHubChildCount; ++i) {
                UIController* child = Hub().GetChild(static_cast<HubChild>(i));
                if (child != nullptr && child->IsOpen())
                    open += std::string(open.empty() ? "" : ", ") + kNames[i];
            }
        }
        return "open: " + (open.empty() ? std::string("nothing") : open) +
               "; loaded: " + (Game().IsLoaded() ? "yes" : "no") + "; band: \"" + GetPlayerBandName() + "\"";
    }
    MainGameScreen& Hub() { return *session_->GetParts().GetMainGameScreen(); }
    // Taking input and not greyed out.
    bool IsLive(const std::string& path) {
        Gantry::Component* component = Find(path);
        auto* colour = component != nullptr ? component->FindProperty<Gantry::Colour>("colour") : nullptr;
        return IsReady(path) && colour != nullptr && colour->GetValue().r == kLiveColourRed;
    }
    // Shown and taking input.
    bool IsReady(const std::string& path) {
        Gantry::Component* component = Find(path);
        if (component == nullptr || !component->IsActive()) return false;
        auto* input = component->FindProperty<bool>("inputEnabled");
        return input == nullptr || input->GetValue();
    }
    bool IsShown(const std::string& path) {
        Gantry::Component* component = Find(path);
        return component != nullptr && component->IsActive();
    }

    void Frame() {
        session_->Frame();
        CheckDrawn(Gantry::UIManager::GetInstance().GetRoot(), faults_);
    }
    void Frames(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFramesPerSecond); ++i) Frame();
    }
    // Frames until `done`; a failure naming `what` after `cap` frames.
    bool FramesUntil(const std::function<bool()>& done, int cap, const char* what, bool network = false) {
        for (int i = 0; i < cap; ++i) {
            if (done()) return true;
            Frame();
            if (network) usleep(kNetworkFramePauseUs);
        }
        if (done()) return true;
        ADD_FAILURE() << "after " << cap << " frames still waiting for " << what << "; " << DescribeGame();
        return false;
    }

    // A press and release at the centre of the component at `path`, at the
    // screen point the mouse would give, through the session's touch entry.
    bool TapComponent(const std::string& path) {
        Gantry::Component* component = Find(path);
        if (component == nullptr) {
            ADD_FAILURE() << "nothing at " << path;
            return false;
        }
        // A component sliding in is pressed where it comes to rest, on screen.
        Gantry::UIRect bounds = component->GetWorldBounds();
        int still = 0;
        const bool settled = FramesUntil(
            [&] {
                const Gantry::UIRect now = component->GetWorldBounds();
                still =
                    now.x0 == bounds.x0 && now.y0 == bounds.y0 && now.x1 == bounds.x1 && now.y1 == bounds.y1
                        ? still + 1
                        : 0;
                bounds = now;
                const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
                const float cx = (now.x0 + now.x1) * 0.5f, cy = (now.y0 + now.y1) * 0.5f;
                return still >= kStillFrames && cx >= 0.0f && cy >= 0.0f && cx < screen.x && cy < screen.y;
            },
            kSettleFrames, ("the rest of " + path).c_str());
        if (!settled) return false;
        const Gantry::Vector2 centre{(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f};
        // The mouse path's inverse: window points map to 0..1, the UI maps
        // the pointer range onto its screen size.
        const float* range = Gantry::InputManager::GetInstance().GetPointerRange();
        const Gantry::Vector2 size = Gantry::UIManager::GetInstance().GetScreenSize();
        const float x =
            (range[0] + centre.x / size.x * (range[2] - range[0])) * static_cast<float>(session_->GetWidth());
        const float y = (range[1] + centre.y / size.y * (range[3] - range[1])) *
                        static_cast<float>(session_->GetHeight());
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchBegan, x, y);
        Frame();
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchEnded, x, y);
        Frame();
        return true;
    }
    // Text as SDL's text input hands it to the open keyboard, then Return.
    void TypeText(const std::string& text) {
        auto* keyboard = dynamic_cast<Gantry::Keyboard_Linux*>(&Gantry::Keyboard::GetInstance());
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(keyboard->IsOpen()) << "no text field took the keyboard";
        keyboard->HandleTextInput(text.c_str());
        keyboard->HandleReturn();
        Frame();
    }

public:
    // The tutorial's hints: each one shown is read out and its main button pressed.
    void TapHintsAway() {
        if (!IsReady(kHintMain)) return;
        Gantry::Component* text = Find(kHintText);
        auto* shown = dynamic_cast<Gantry::ComponentText*>(text);
        std::printf("[ road ] hint: %s\n", shown != nullptr ? shown->GetDisplayText().CStr() : "?");
        std::fflush(stdout);
        TapComponent(kHintMain);
        Frames(0.5f);
    }

    // ---- the road ----
    void FirstStart();
    void NewBand();
    void FirstSong();
    void Store();
    void BandManager();
    void Training();
    void QuestsAndInfo();
    void MenuSlider();
    void Restart();

protected:
    fs::path root_;
    OrbwireTesting::StandinProcess standin_;
    std::unique_ptr<GameSession> session_;
    RoadFaults faults_;
};

}  // namespace Tunemoor::PlayThrough
