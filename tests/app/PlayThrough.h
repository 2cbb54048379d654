// The fixture of the play-through: the game as the binary assembles it,
// played headless over the built bundle beside the online stand-in: a pinned
// clock (and so pinned draws), real touches at the screen points of
// components found by path, text through the platform keyboard. All along
// the road it counts what a player would see broken: sprite frames no loaded
// sheet holds, untranslated "*KEY" texts and files no mount holds.
#pragma once

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Source/Game/EventBus.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/Scene/Animation.h"
#include "Source/Game/Scene/ComposedTextureCache.h"
#include "Source/Game/Scene/GameCamera.h"
#include "Source/Game/Scene/MusicianAppearance.h"
#include "Source/Game/Scene/MusicianTextures.h"
#include "Source/Game/Scene/SpriteNode.h"
#include "Source/Game/Scene/StudioScene.h"
#include "Source/Game/Screens/FrontEnd/Login.h"
#include "Source/Game/Screens/FrontEnd/StartScreen.h"
#include "Source/Game/Screens/Hub/ContextualMenu.h"
#include "Source/Game/Screens/Hub/HintController.h"
#include "Source/Game/Screens/Hub/MainGameScreen.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "Source/Game/State/SaveBackends.h"
#include "Source/Game/UI/ComponentButtonPush.h"
#include "Source/Game/UI/ComponentMusicianDragDropArea.h"
#include "app/AppOptions.h"
#include "app/GameSession.h"
#include "app/StartupParts.h"
#include "app/TunemoorGame.h"
#include "engine/core/io/FileSystem.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/events/Dialog_Linux.h"
#include "engine/platform/input/InputManager.h"
#include "engine/platform/input/Keyboard_Linux.h"
#include "engine/render/RenderDeviceGLES.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/particles/ParticleEffectManager.h"
#include "engine/services/ServiceManager.h"
#include "engine/ui/Component.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/ComponentText.h"
#include "engine/ui/components/ComponentTexture.h"
#include "engine/ui/components/DialogPopup.h"
#include "engine/ui/components/TextObjectsRenderer.h"
#include "support/StandinProcess.h"
#include "tests/engine/render/GLTestContext.h"

namespace Tunemoor {
class AssignMusicians;
class Shop;
}  // namespace Tunemoor

namespace Tunemoor::PlayThrough {

namespace fs = std::filesystem;

// The ink of a text's laid-out lines, in window points.
inline Gantry::UIRect TextInkOf(Gantry::ComponentText& text) {
    const Gantry::Matrix4 world = text.GetWorldTransform();
    const Gantry::UIRect lines = text.GetTextBounds();
    float a[4], b[4];
    Gantry::Matrix4::TransformPoint(lines.x0, lines.y0, 0.0f, world.m, a);
    Gantry::Matrix4::TransformPoint(lines.x1, lines.y1, 0.0f, world.m, b);
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::max(a[0], b[0]), std::max(a[1], b[1])};
}

inline bool BoxesApart(const Gantry::UIRect& a, const Gantry::UIRect& b) {
    return a.x0 >= b.x1 || b.x0 >= a.x1 || a.y0 >= b.y1 || b.y0 >= a.y1;
}

// A fixed start: the draws the rules make from the clock's seed repeat.
constexpr int64_t kStartWallSeconds = 1796256000;  // 2026-12-03 00:00 UTC
constexpr int kFramesPerSecond = 60;
// Waits on the stand-in are also bounded in game time; each such frame
// also gives the service a moment of real time.
constexpr int kNetworkWaitFrames = 60 * kFramesPerSecond;
constexpr useconds_t kNetworkFramePauseUs = 2000;

constexpr const char* kPlayButton = ".StartScreen.StartScreenPanel@PlayButton";
constexpr const char* kStartPanel = ".StartScreen.StartScreenPanel";
constexpr const char* kSlotsPanel = ".StartScreen.StartScreenPanel.SlotsPanel";
constexpr const char* kAccountsSkip = ".Accounts.Popup.LoginPanel@SkipButton";
const std::string kLoginSlot = ".Login@ChooseBand.CandidateMusiciansArea.Slot_";
constexpr const char* kLoginDetails = ".Login@ChooseBand@MusicianDetailsArea";
constexpr const char* kLoginAction = ".Login@ChooseBand@MusicianDetailsArea.MusicianDetailsPane@ActionButton";
constexpr const char* kLoginNameArea = ".Login@ChooseBand.NameBandArea";
constexpr const char* kLoginGo = ".Login@GoButton";
constexpr const char* kLoginNameField = ".Login@ChooseBand.NameBandArea@CapsuleBandName.bandnameField";
constexpr const char* kLoginStart = ".Login@ChooseBand@StartGameButton";
constexpr const char* kRecordButton = ".mainscreen@GameControls.RecordSongButtonSlot.Slider.RecordButton";
constexpr const char* kSettingsNext = ".SongSettings@FloatingContainer@NextButton";
constexpr const char* kAssignNext = ".AssignMusicians.CenterAnchor.FloatingContainer@NextButton";
constexpr const char* kHintMain = ".Hints.ScreenAnchor.AssBoxPanel.MainButton";
constexpr const char* kHintText = ".Hints.ScreenAnchor.AssBoxPanel.HintText";
constexpr const char* kAssignSlotBase = ".AssignMusicians.CenterAnchor.FloatingContainer@MusicianSlots.";
constexpr int kBandSize = 4;
constexpr uint8_t kLiveColourRed = 255;
// A component to press stays put this many frames first, within this many.
constexpr int kStillFrames = 5;
constexpr int kSettleFrames = 5 * kFramesPerSecond;
constexpr const char* kBandName = "The Moorings";
// Frames no screenshot captures are drawn at 1/8 of the screen each way: the
// rasterizer is most of a headless frame's cost.
constexpr int kUnseenFrameDivisor = 8;
// Of those, one frame in eight is drawn and the others are only updated:
// drawing (the batches, the driver's threads, the clears) was most of what
// was left of a frame's cost, and no picture is taken of these frames (a
// screenshot draws a frame of its own). What the road counts (frames, texts,
// files) is read from the components every frame; what only a draw asks for
// is still asked on every screen that stays up two fifteenths of a second.
constexpr int kFramesPerDrawnFrame = 8;

// What the road saw broken, each named once.
struct RoadFaults {
    std::set<std::string> missingFrames;     // "component path: frame"
    std::set<std::string> keyTexts;          // "component path: *KEY"
    std::set<std::string> overflowingTexts;  // "component path: what does not fit"
    // Texts cut sideways by a box that holds them, by path: the frame the
    // cut was last seen and how many frames running it was seen.
    std::map<std::string, std::pair<int, int>> cutTexts;
    int frame = 0;
    std::set<std::string> missedFiles;
    std::set<std::string> unwrittenFiles;  // the player's own, not written yet
};

// The file system's miss hook: files no mount holds, sorted into the faults being counted.
void OnFileMissed(const char* path, uint32_t);
// The sprite frame cache's miss hook: frames code asked for that no loaded sheet holds.
void OnFrameMissed(const char* name);
// Every drawn component's sprite frame and text, against the loaded sheets
// and the string tables, and every drawn text's lines against its box.
void CheckDrawn(Gantry::Component* component, RoadFaults& faults);
// Why a drawn text's laid-out lines do not fit its box (taller than its
// height, or a line wider than its width); empty when they fit.
std::string TextOverflow(Gantry::ComponentText& text);
// How far a drawn text's lines reach sideways past what clips them (its own
// box and every enclosing one, a list's among them): what a player cannot read.
float SidewaysCut(Gantry::ComponentText& text);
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
        // The service's clock stands at the road's start, as the game's does:
        // the server time a save is stamped with and an absence is measured
        // by is then the road's own, not the date the suite runs on nor how
        // much slower than its frames a machine plays the road.
        ASSERT_NE(standin_.Control("{\"clock\":" + std::to_string(kStartWallSeconds) + "}"), "");
        setenv("TUNEMOOR_ORBWIRE_UNIVERSE", standin_.GetUniverse().c_str(), 1);
        g_faults = &faults_;
    }
    void TearDown() override {
        CloseGame();
        LeaveDevice();
        g_faults = nullptr;
        unsetenv("TUNEMOOR_ORBWIRE_UNIVERSE");
        standin_.Stop();
        fs::remove_all(root_);
    }

    void OpenGame() {
        const fs::path home = device_.empty() ? root_ : root_ / device_;
        AppOptions options;
        options.bundleDir = TUNEMOOR_APP_BUNDLE;
        options.saveDir = (home / "save").string();
        options.cacheDir = (cacheFolder_.empty() ? home / "cache" : cacheFolder_).string();
        options.headless = !windowed_;
        Gantry::FileSystem::GetInstance().SetMissHook(&OnFileMissed);
        Gantry::SpriteFrameCache::GetInstance().SetMissHook(&OnFrameMissed);
        session_ = std::make_unique<GameSession>(options, "1.0.0");
        session_->SetStartWallSeconds(kStartWallSeconds);
        session_->SetHeadlessDrawsAsWindow(drawAsWindow_);
        ASSERT_TRUE(session_->Open());
        // Only screenshots are looked at: the frames between are drawn small.
        RasterDevice().SetRasterDivisor(kUnseenFrameDivisor);
    }
    // What the process's end would take along: the game object and the
    // engine state it leaves behind.
    void CloseGame() {
        if (!session_) return;
        RasterDevice().SetRasterDivisor(1);
        session_->Close();
        session_.reset();
        TunemoorGame::DestroyForTests();
        // The process never frees the service manager, so nothing the reset
        // below writes reaches the disk at a real exit: where a suite asks,
        // the save folder is put back as the game left it. A folder that
        // cannot be copied (a read-only one) is left alone.
        const fs::path save = (device_.empty() ? root_ : root_ / device_) / "save";
        const fs::path atExit = root_.string() + "-at-exit";
        std::error_code failed;
        fs::remove_all(atExit, failed);
        failed.clear();
        const bool kept =
            saveAsTheGameLeftIt_ && fs::exists(save, failed) &&
            (fs::copy(save, atExit, fs::copy_options::recursive | fs::copy_options::copy_symlinks, failed),
             !failed);
        // The user store and the providers' records: the next game reads its
        // users from its own folders again. The rules singleton outlives the
        // providers and lets go of them first.
        LocalScriptServer::GetInstance()->ReleaseOnlineServices();
        Gantry::ServiceManager::ResetForTests();
        if (kept) {
            fs::remove_all(save, failed);
            fs::rename(atExit, save, failed);
        } else {
            fs::remove_all(atExit, failed);
        }
        // The player state and the model: a game started again reads its band
        // from its saves, as a new process would.
        LocalScriptServer::ResetForTests();
        BandModel::ResetForTests();
        HintController::ResetForTests();
        ContextualMenu::DestroyInstance();
        EventBus::GetInstance()->ResetForTests();
        BoolSettingsStore::GetInstance()->ResetForTests();
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::DialogManager::GetInstance().Clear();
        Gantry::ApplicationEvents::ResetForTests();
        Gantry::InputManager::GetInstance().ResetForTests();
        Gantry::SpriteFrameCache::GetInstance().Clear();
        // The musicians' sheets and animations went with the frame cache:
        // the next game loads them again instead of finding them "loaded".
        MusicianTextures::ResetForTests();
        MusicianAppearance::ResetForTests();
        ComposedTextureCache::ResetForTests();
        AnimationManager::GetInstance().Clear();
        // A popup the last game left up held the touches: the next game
        // starts with them everywhere, as a new process would.
        Gantry::UIManager::GetInstance().SetModalLayer(-1);
    }

    // Another device of the same player: its own save and cache folders and
    // its own keychain and pasteboard (the user store keeps its users there),
    // so only the online account joins two devices. The next OpenGame (or
    // FirstStart) starts the game on it; a device opened again finds what it
    // left there.
    void UseDevice(const std::string& name) {
        if (device_.empty()) {
            for (size_t i = 0; i < kDeviceFolderSettings.size(); ++i) {
                const char* was = std::getenv(kDeviceFolderSettings[i]);
                hostFolderSettings_[i] = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
            }
        }
        device_ = name;
        setenv(kDeviceFolderSettings[0], (root_ / name / "keychain").c_str(), 1);
        setenv(kDeviceFolderSettings[1], (root_ / name / "pasteboard").c_str(), 1);
    }
    void LeaveDevice() {
        if (device_.empty()) return;
        for (size_t i = 0; i < kDeviceFolderSettings.size(); ++i) {
            if (hostFolderSettings_[i])
                setenv(kDeviceFolderSettings[i], hostFolderSettings_[i]->c_str(), 1);
            else
                unsetenv(kDeviceFolderSettings[i]);
        }
        device_.clear();
    }

    TunemoorGame& Game() { return *TunemoorGame::GetInstance(); }
    static Gantry::RenderDeviceGLES& RasterDevice() {
        return static_cast<Gantry::RenderDeviceGLES&>(Gantry::RenderDevice::GetInstance());
    }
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
        std::string model;
        if (BandModel* band = BandModel::GetInstance()) {
            char line[96];
            std::snprintf(line, sizeof line, "; phase: 0x%x; paused by: 0x%x; tutorial: %d",
                          static_cast<unsigned>(band->GetPhase()),
                          static_cast<unsigned>(band->GetPauseReasons()),
                          static_cast<int>(band->GetStat("tutorial")));
            model = line;
        }
        return "open: " + (open.empty() ? std::string("nothing") : open) +
               "; loaded: " + (Game().IsLoaded() ? "yes" : "no") + "; band: \"" + GetPlayerBandName() + "\"" +
               model;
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
    // Switched on and not faded to nothing.
    bool IsSeen(const std::string& path) { return IsShown(path) && Find(path)->GetWorldColour().a > 0; }
    // What a text shows, or "<not shown>" when it is missing or hidden.
    std::string ShownText(const std::string& path) {
        auto* text = dynamic_cast<Gantry::ComponentText*>(Find(path));
        return text != nullptr && text->IsActive() ? std::string(text->GetDisplayText().CStr())
                                                   : "<not shown>";
    }
    // The panel of the game's own message box.
    static std::string DialogPanel() {
        return std::string(".") + Gantry::DialogPopup::kScreenName + ".Panel";
    }

    void Frame() { AdvanceFrame(faults_.frame % kFramesPerDrawnFrame == 0); }
    // One frame, drawn or only updated, and the count of what it shows.
    void AdvanceFrame(bool drawn) {
        if (drawn)
            session_->Frame();
        else
            session_->StepFrame();
        ++faults_.frame;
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

    // Frames until `done` over the network, reading and dismissing the hints
    // that come up meanwhile.
    bool FramesUntilPastHints(const std::function<bool()>& done, int cap, const char* what) {
        return FramesUntil(
            [&] {
                TapHintsAway();
                return done();
            },
            cap, what, true);
    }

    // Frames until every component stood still for kStillFrames frames
    // running with its centre on screen; a failure naming `what` after `cap`.
    bool FramesUntilAtRest(const std::vector<Gantry::Component*>& components, int cap, const char* what) {
        std::vector<Gantry::UIRect> last(components.size());
        int still = -1;
        return FramesUntil(
            [&] {
                const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
                bool same = still >= 0, onScreen = true;
                for (size_t i = 0; i < components.size(); ++i) {
                    const Gantry::UIRect now = components[i]->GetWorldBounds();
                    const Gantry::UIRect& was = last[i];
                    same =
                        same && now.x0 == was.x0 && now.y0 == was.y0 && now.x1 == was.x1 && now.y1 == was.y1;
                    const float cx = (now.x0 + now.x1) * 0.5f, cy = (now.y0 + now.y1) * 0.5f;
                    onScreen = onScreen && cx >= 0.0f && cy >= 0.0f && cx < screen.x && cy < screen.y;
                    last[i] = now;
                }
                still = same && onScreen ? still + 1 : 0;
                return still >= kStillFrames;
            },
            cap, what);
    }

    // Play's save slots slide in (the start panel's "showProfiles"); then the first is pressed.
    bool TapFirstSlotOnceShown() {
        const bool shown = FramesUntil(
            [&] {
                Gantry::Component* panel = Find(kStartPanel);
                return panel != nullptr && !panel->IsAnimationPlaying("showProfiles", true);
            },
            2 * kFramesPerSecond, "the save slots' slide");
        return shown && TapComponent(std::string(kSlotsPanel) + ".SlotButton_1");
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
        bool gone = false;
        const bool settled = FramesUntil(
            [&] {
                // A screen closing meanwhile takes its components along.
                component = Find(path);
                if (component == nullptr) return gone = true;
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
        // Gone before it came to rest: nothing was pressed; the caller decides.
        if (!settled || gone) return false;
        TapAt({(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f});
        return true;
    }
    // A tap where the component is this frame, moving or not: a button that
    // pulses under the player's taps (the solo's) never comes to rest.
    bool TapComponentAsItMoves(const std::string& path) {
        Gantry::Component* component = Find(path);
        if (component == nullptr) return false;
        const Gantry::UIRect bounds = component->GetWorldBounds();
        TapAt({(bounds.x0 + bounds.x1) * 0.5f, (bounds.y0 + bounds.y1) * 0.5f});
        return true;
    }
    // A press and release at a UI point, through the window's mouse.
    void TapAt(const Gantry::Vector2& ui) {
        const Gantry::Vector2 window = WindowPointOf(ui);
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchBegan, window.x, window.y);
        Frame();
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchEnded, window.x, window.y);
        Frame();
    }
    // A click as a window's mouse gives it (xdotool's, a quick hand's): the
    // pointer moves there with no button down, then the press and the
    // release both arrive before the next frame.
    void ClickInOneFrame(const Gantry::Vector2& ui) {
        const Gantry::Vector2 window = WindowPointOf(ui);
        SDL_Event hover{};
        hover.type = SDL_MOUSEMOTION;
        for (const float off : {24.0f, 0.0f}) {
            hover.motion.x = static_cast<int32_t>(window.x + off);
            hover.motion.y = static_cast<int32_t>(window.y + off);
            session_->GetPointer().Handle(hover);
            Frame();
        }
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchBegan, window.x, window.y);
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchEnded, window.x, window.y);
        Frame();
    }
    // A UI point as the window's mouse would give it.
    Gantry::Vector2 WindowPointOf(const Gantry::Vector2& ui) {
        const float* range = Gantry::InputManager::GetInstance().GetPointerRange();
        const Gantry::Vector2 size = Gantry::UIManager::GetInstance().GetScreenSize();
        return {
            (range[0] + ui.x / size.x * (range[2] - range[0])) * static_cast<float>(session_->GetWidth()),
            (range[1] + ui.y / size.y * (range[3] - range[1])) * static_cast<float>(session_->GetHeight())};
    }
    // The frame shows `colour` (within `slack`, summed over red, green and
    // blue) at each UI point; `what` names the art expected there.
    void ExpectFrameColourAt(const std::vector<Gantry::Vector2>& spots, const Gantry::Colour& colour,
                             int slack, const char* what) {
        const GLTest::Image shot = Screenshot();
        ASSERT_FALSE(shot.rgba.empty());
        for (const Gantry::Vector2& ui : spots) {
            const Gantry::Vector2 at = WindowPointOf(ui);
            const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < shot.width && y < shot.height);
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            const int off = std::abs(p[0] - colour.r) + std::abs(p[1] - colour.g) + std::abs(p[2] - colour.b);
            EXPECT_LE(off, slack) << "at " << ui.x << "," << ui.y << " the frame shows " << int(p[0]) << ","
                                  << int(p[1]) << "," << int(p[2]) << ", not " << what;
        }
    }
    // A press at `from`, the pointer carried to `to` a frame per step, a
    // release there: a mouse drag between two UI points. `held`, when given,
    // runs at `to` before the release, the button still down.
    void Drag(const Gantry::Vector2& from, const Gantry::Vector2& to, int steps,
              const std::function<void()>& held = {}) {
        const Gantry::Vector2 start = WindowPointOf(from), end = WindowPointOf(to);
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchBegan, start.x, start.y);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchMoved, start.x + (end.x - start.x) * t,
                            start.y + (end.y - start.y) * t);
            Frame();
        }
        if (held) held();
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchEnded, end.x, end.y);
        Frame();
    }
    // The middle of a figure of the studio room as a UI point: the room's
    // camera maps the view onto the screen.
    Gantry::Vector2 UiPointOfStudioNode(StudioScene* studio, SceneNode* node) {
        auto* sprite = dynamic_cast<SpriteNode*>(node);
        const GameCamera* camera = studio->GetCamera();
        if (sprite == nullptr || camera == nullptr) return {};
        float box[4] = {};
        studio->GetActorBounds(sprite, box);
        const Gantry::Vector2 origin = camera->GetViewOrigin();
        const float* view = camera->GetViewRectangle();
        const Gantry::Vector2 size = Gantry::UIManager::GetInstance().GetScreenSize();
        return {((box[0] + box[2]) * 0.5f - origin.x) / (view[2] - view[0]) * size.x,
                ((box[1] + box[3]) * 0.5f - origin.y) / (view[3] - view[1]) * size.y};
    }
    // The box a figure of the studio room covers on screen, in UI points.
    Gantry::UIRect UiRectOfStudioNode(StudioScene* studio, SpriteNode* node) {
        const GameCamera* camera = studio->GetCamera();
        if (node == nullptr || camera == nullptr) return {};
        float box[4] = {};
        studio->GetActorBounds(node, box);
        const Gantry::Vector2 origin = camera->GetViewOrigin();
        const float* view = camera->GetViewRectangle();
        const Gantry::Vector2 size = Gantry::UIManager::GetInstance().GetScreenSize();
        const float sx = size.x / (view[2] - view[0]), sy = size.y / (view[3] - view[1]);
        return {(box[0] - origin.x) * sx, (box[1] - origin.y) * sy, (box[2] - origin.x) * sx,
                (box[3] - origin.y) * sy};
    }
    // A press and release on a figure of the studio room, where the mouse
    // would give it: the room's camera maps the view onto the screen.
    void TapStudioNode(StudioScene* studio, SceneNode* node) {
        ASSERT_NE(dynamic_cast<SpriteNode*>(node), nullptr);
        ASSERT_NE(studio->GetCamera(), nullptr);
        const Gantry::Vector2 at = WindowPointOf(UiPointOfStudioNode(studio, node));
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchBegan, at.x, at.y);
        Frame();
        session_->Touch(GameSession::kMouseTouchKey, Gantry::kTouchEnded, at.x, at.y);
        Frame();
    }
    // The next frame as drawn, top row first.
    GLTest::Image Screenshot() {
        struct Capture {
            GLTest::Image image;
            void OnPostRender() {
                if (!image.rgba.empty()) return;
                std::vector<uint8_t> rows(static_cast<size_t>(image.width) * image.height * 4);
                glPixelStorei(GL_PACK_ALIGNMENT, 1);
                glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
                image.rgba.resize(rows.size());
                const size_t row = static_cast<size_t>(image.width) * 4;
                // GL rows run bottom first.
                for (int y = 0; y < image.height; ++y)
                    std::copy_n(&rows[static_cast<size_t>(image.height - 1 - y) * row], row,
                                &image.rgba[y * row]);
            }
        } capture;
        capture.image.width = session_->GetWidth();
        capture.image.height = session_->GetHeight();
        auto& events = Gantry::ApplicationEvents::GetInstance();
        events.OnPostRender.AddListener(&capture, &Capture::OnPostRender);
        Gantry::RenderDeviceGLES& device = RasterDevice();
        const int divisor = device.GetRasterDivisor();
        device.SetRasterDivisor(1);
        AdvanceFrame(true);
        device.SetRasterDivisor(divisor);
        events.OnPostRender.RemoveListener(&capture, &Capture::OnPostRender);
        return capture.image;
    }
    // The screen held loosely against tests/data/app/<name>.pam, in blocks
    // averaged; TUNEMOOR_UPDATE_GOLDENS=1 writes the golden instead, and
    // TUNEMOOR_PLAY_SHOTS=<folder> also keeps the whole frame there to look at.
    void ExpectScreenLike(const std::string& name) {
        static constexpr int kBlock = 16;
        static constexpr int kTolerance = 24;
        // The stand-in's replies land a frame earlier or later from run to
        // run, so a musician's idle animation may sit a pose apart, or a
        // musician and the shadow under them a few steps along their walk:
        // up to 1 % of the 2,400 blocks may differ; a missing or moved
        // screen moves far more.
        static constexpr int kAllowedBlocks = 24;
        const GLTest::Image shot = Screenshot();
        ASSERT_FALSE(shot.rgba.empty()) << "no frame drawn for " << name;
        if (const char* shots = std::getenv("TUNEMOOR_PLAY_SHOTS"))
            GLTest::WritePam(shot, (fs::path(shots) / (name + ".pam")).string());
        const std::string golden = std::string(TUNEMOOR_TEST_DATA_DIR) + "/app/" + name + ".pam";
        GLTest::Image blocks = GLTest::AverageBlocks(shot, kBlock);
        // A selling song's ticker counts its units as the frames go, each run
        // to another figure: the blocks under the figures are taken as the
        // golden has them, and the rest of the ticker is compared.
        GLTest::Image kept;
        const char* update = std::getenv("TUNEMOOR_UPDATE_GOLDENS");
        const bool updating = update != nullptr && std::string(update) == "1";
        if (!updating && GLTest::ReadPam(golden, &kept) && kept.width == blocks.width &&
            kept.height == blocks.height) {
            for (const Gantry::UIRect& box : CountingFigures()) {
                const Gantry::Vector2 from = WindowPointOf({box.x0, box.y0}),
                                      to = WindowPointOf({box.x1, box.y1});
                const int x0 = std::max(0, static_cast<int>(from.x) / kBlock);
                const int y0 = std::max(0, static_cast<int>(from.y) / kBlock);
                const int x1 = std::min(blocks.width - 1, static_cast<int>(to.x) / kBlock);
                const int y1 = std::min(blocks.height - 1, static_cast<int>(to.y) / kBlock);
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        std::copy_n(kept.At(x, y), 4,
                                    &blocks.rgba[(static_cast<size_t>(y) * blocks.width + x) * 4]);
            }
        }
        EXPECT_EQ(GLTest::CompareWithGoldenAt(blocks, golden, kTolerance, kAllowedBlocks), "")
            << "the screen after " << name;
    }
    // The boxes, in UI points, of the sales tickers' unit counts on screen,
    // each with room for the figure's stroke.
    std::vector<Gantry::UIRect> CountingFigures() {
        static constexpr float kStroke = 4.0f;
        std::vector<Gantry::UIRect> boxes;
        MainGameScreen* hub = session_ ? session_->GetParts().GetMainGameScreen() : nullptr;
        if (hub == nullptr) return boxes;
        for (const TickerRecord* ticker : hub->GetSalesTickers().GetActive()) {
            Gantry::Component* root = ticker->component.Get();
            Gantry::Component* figure =
                root != nullptr ? root->FindComponent("SliderArea.Contents.UnitsSold") : nullptr;
            if (figure == nullptr || !figure->IsActive() || ticker->waiting) continue;
            const Gantry::UIRect box = figure->GetWorldBounds();
            boxes.push_back({box.x0 - kStroke, box.y0 - kStroke, box.x1 + kStroke, box.y1 + kStroke});
        }
        return boxes;
    }
    // With TUNEMOOR_PLAY_SHOTS=<folder>, the screen as the next frame draws
    // it is kept there as <name>.pam, to look at; without, nothing is drawn
    // beyond the road's own frames.
    void KeepShot(const std::string& name) {
        const char* shots = std::getenv("TUNEMOOR_PLAY_SHOTS");
        if (shots == nullptr) return;
        const GLTest::Image shot = Screenshot();
        if (!shot.rgba.empty()) GLTest::WritePam(shot, (fs::path(shots) / (name + ".pam")).string());
    }
    // The sign-in box as a guest sees it: each network's picture once, with
    // its name under it, which the second button that stands for the
    // network covers as a clear tap area, and SKIP; the second pair showed
    // as two more pictures, unnamed.
    void ExpectTheSignInBoxOffersEachNetworkOnce() {
        const std::string panel = ".Accounts.Popup.LoginPanel";
        Gantry::Component* box = Find(panel);
        ASSERT_NE(box, nullptr);
        std::map<std::string, int> pictures;
        std::function<void(Gantry::Component*)> look = [&](Gantry::Component* c) {
            for (Gantry::Component* child = c->GetFirstChild(); child != nullptr;
                 child = child->GetNextSibling()) {
                if (!child->IsActive() || child->GetWorldColour().a == 0) continue;
                auto* frame = child->FindProperty<Gantry::AsciiString>("SpriteFrameName");
                if (frame != nullptr && frame->GetValue().CStr()[0] != '\0')
                    ++pictures[frame->GetValue().CStr()];
                look(child);
            }
        };
        look(box);
        const std::map<std::string, int> offered = {
            {"button_green.png", 1}, {"hs_btn_facebook.png", 1}, {"hs_btn_googleplus.png", 1}};
        EXPECT_EQ(pictures, offered) << "the pictures the sign-in box shows";
        for (const auto& [button, name, label] :
             {std::tuple{"@FacebookButton2", "@FacebookText", "FACEBOOK"},
              std::tuple{"@GooglePlusButton2", "@GooglePlusText", "GOOGLE"}}) {
            EXPECT_TRUE(IsReady(panel + button)) << button;
            EXPECT_EQ(ShownText(panel + name), label);
            Gantry::Component* area = Find(panel + button);
            Gantry::Component* text = Find(panel + name);
            if (area == nullptr || text == nullptr) continue;
            const Gantry::UIRect a = area->GetWorldBounds(), t = text->GetWorldBounds();
            EXPECT_TRUE(a.x0 <= t.x0 && a.y0 <= t.y0 && t.x1 <= a.x1 && t.y1 <= a.y1)
                << button << " does not cover the name " << label;
        }
    }
    // The share of a component's pixels in a shot that stand well apart from
    // its commonest colour: about 0 for a blank box, more for a face or a label.
    float ShareOffItsMainColour(const GLTest::Image& shot, const std::string& path) {
        static constexpr int kApart = 60;
        Gantry::Component* part = Find(path);
        if (part == nullptr || shot.rgba.empty()) return 0.0f;
        const Gantry::UIRect box = part->GetWorldBounds();
        const Gantry::Vector2 from = WindowPointOf({box.x0, box.y0}), to = WindowPointOf({box.x1, box.y1});
        const int x0 = std::max(0, static_cast<int>(from.x)), y0 = std::max(0, static_cast<int>(from.y));
        const int x1 = std::min(shot.width, static_cast<int>(to.x)),
                  y1 = std::min(shot.height, static_cast<int>(to.y));
        std::map<uint32_t, int> counts;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
                ++counts[p[0] << 16 | p[1] << 8 | p[2]];
            }
        if (counts.empty()) return 0.0f;
        const uint32_t main = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                  return a.second < b.second;
                              })->first;
        int apart = 0, all = 0;
        for (const auto& [colour, n] : counts) {
            all += n;
            int distance = 0;
            for (int shift : {16, 8, 0})
                distance += std::abs(static_cast<int>((colour >> shift) & 0xFF) -
                                     static_cast<int>((main >> shift) & 0xFF));
            if (distance > kApart) apart += n;
        }
        return static_cast<float>(apart) / static_cast<float>(all);
    }
    // The hub's button flames whose emitters burn on the window, or just
    // under it, whence their sparks rise into it, with where.
    std::vector<std::string> FlamesInSight() {
        static constexpr float kRise = 70.0f;
        std::vector<std::string> burning;
        const Gantry::Vector2 screen = Gantry::UIManager::GetInstance().GetScreenSize();
        for (int32_t i = 0; i < kHubFlameCount; ++i) {
            const char* name = HubWidgets::FlameEffectName(i);
            Gantry::ParticleEmitter* emitter = Gantry::ParticleEffectManager::GetInstance().FindEffect(name);
            if (emitter == nullptr) continue;
            float at[3] = {};
            emitter->GetPosition(at);
            if (at[0] >= 0.0f && at[1] >= 0.0f && at[0] <= screen.x && at[1] <= screen.y + kRise)
                burning.push_back(std::string(name) + " at " + std::to_string(static_cast<int>(at[0])) + "," +
                                  std::to_string(static_cast<int>(at[1])));
        }
        return burning;
    }
    // Each song the game knows is one record, in the game's list and in the
    // charts, and a charted song has one sales ticker: after a restart one
    // song's ticker was shown twice.
    void ExpectEachSongOnce() {
        BandModel* model = BandModel::GetInstance();
        auto ids = [](const std::vector<SongRecord*>& songs) {
            std::multiset<int32_t> seen;
            for (const SongRecord* song : songs)
                if (song != nullptr) seen.insert(song->id);
            return seen;
        };
        for (const auto& [list, what] : {std::pair{ids(model->GetSongs()), "the game's songs"},
                                         std::pair{ids(model->GetChartedSongs()), "the charted songs"}})
            for (int32_t id : list) EXPECT_EQ(list.count(id), 1u) << "song " << id << " twice in " << what;
        std::multiset<std::string> ticked;
        for (const TickerRecord* ticker : Hub().GetSalesTickers().GetActive())
            if (ticker->song != nullptr) ticked.insert(ticker->song->name);
        for (const std::string& name : ticked)
            EXPECT_EQ(ticked.count(name), 1u) << "\"" << name << "\" ticks twice";
        for (const SongRecord* song : model->GetChartedSongs())
            EXPECT_NE(Hub().GetSalesTickers().FindTicker(song), nullptr)
                << "\"" << song->name << "\" has no ticker";
    }
    // Every pickup slot of the hub is hidden or faded out: what landed (or
    // never flew) is not left drawn over the hub.
    void ExpectNoPickupRestsOnTheHub() {
        static const char* const kPickupSlots[] = {"CoinArea.CoinChest",      "FameArea.Fame",
                                                   "InspiradoArea.Inspirado", "InspiradoArea.InspiradoShadow",
                                                   "DrinksArea.Drinks",       "DrinksArea.DrinksShadow"};
        for (const char* slot : kPickupSlots) {
            auto* area = dynamic_cast<ComponentMusicianDragDropArea*>(
                Find(std::string(".PlayerAttributes.Collectibles.") + slot));
            ASSERT_NE(area, nullptr) << slot;
            if (!area->IsActive() || area->GetNode() == nullptr) continue;
            auto* sprite = dynamic_cast<SpriteNode*>(area->GetNode());
            if (sprite == nullptr || sprite->GetTexture() == nullptr) continue;
            // As the last frame drew it.
            sprite->UpdateQuad();
            EXPECT_EQ(sprite->GetVertices()[0].a, 0.0f) << slot << " rests on the hub";
        }
    }
    // Every text drawn under the component keeps at least half the size its
    // screen asks for: a text the code fills with more lines than its box
    // may show is shrunk until they fit on fewer, a few pixels high (the
    // information screen's "... more to go." descriptions were).
    void ExpectTextsReadUnder(const std::string& path) {
        static constexpr float kLeastShare = 0.5f;
        int drawn = 0;
        std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
            if (c == nullptr || !c->IsActive() || c->GetWorldColour().a == 0) return;
            if (auto* text = dynamic_cast<Gantry::ComponentText*>(c)) {
                auto* block = dynamic_cast<Gantry::TextBlockObject*>(text->GetTextBlock());
                if (block != nullptr && text->GetDisplayText().Length() > 0) {
                    ++drawn;
                    const Gantry::TextBlock& lines = block->GetBlock();
                    EXPECT_GE(lines.GetEffectiveSize(), lines.GetRequestedSize() * kLeastShare)
                        << c->GetPath().CStr() << " (" << text->GetDisplayText().CStr() << ") is drawn at "
                        << lines.GetEffectiveSize() << " of " << lines.GetRequestedSize();
                }
            }
            for (Gantry::Component* child = c->GetFirstChild(); child != nullptr;
                 child = child->GetNextSibling())
                visit(child);
        };
        visit(Find(path));
        EXPECT_GT(drawn, 0) << "no text drawn under " << path;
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
        ExpectTheHintNamesItsButton();
        ExpectTheHintNamesWhatTheScreenLights();
        ExpectTheHintDragsWhatTheScreenDrags();
        ExpectTheHintPanelDrawnOnTop();
        TapComponent(kHintMain);
        Frames(0.5f);
    }

    // A hint that sends the player on to a labelled button says the label
    // the player looks for (one spoke of "Upgrades" over a FURNITURE button).
    void ExpectTheHintNamesItsButton() {
        const auto& queue = HintController::GetInstance().GetQueue();
        if (queue.empty()) return;
        const QueuedHint& hint = *queue.front();
        hintsShown_.push_back(hint.name);
        if (hint.targetPath.empty()) return;
        std::string label;
        std::function<void(Gantry::Component*)> visit = [&](Gantry::Component* c) {
            if (c == nullptr || !c->IsActive() || !label.empty()) return;
            if (auto* words = dynamic_cast<Gantry::ComponentText*>(c)) label = words->GetDisplayText().CStr();
            for (Gantry::Component* child = c->GetFirstChild(); child != nullptr;
                 child = child->GetNextSibling())
                visit(child);
        };
        visit(Find(hint.targetPath));
        if (label.empty()) return;
        auto upper = [](std::string t) {
            for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return t;
        };
        const std::string said = upper(ShownText(kHintText));
        EXPECT_NE(said.find(upper(label)), std::string::npos)
            << "the hint \"" << hint.name << "\" (" << said << ") sends the player to " << label;
    }

    // A hint that shows the attribute icons over the assignment speaks of
    // the attributes as the screen draws them, lit numbers (one spoke of
    // stars over a screen of numbers and bars).
    void ExpectTheHintNamesWhatTheScreenLights();
    // On an assignment the player drags job badges onto musicians: a hint
    // that asks for a drag there names the badge (one spoke of dragging the
    // musicians to their instruments, which the screen does not show).
    void ExpectTheHintDragsWhatTheScreenDrags();
    // The hint's panel as drawn, once per hint: where none of its own parts
    // stand, its fill shows, with nothing drawn later over it (the solo's
    // stage and sparkles were, a pass after the panel's).
    void ExpectTheHintPanelDrawnOnTop();
    // Every text shown under the component keeps its lines inside the push
    // button it labels, with room to spare on either side: a label never
    // touches its button's edges.
    void ExpectLabelsClearOfTheirButtons(const std::string& path);

    // ---- the road ----
    void FirstStart();
    void NewBand();
    // From the new band screen's opening: four picks, the name typed, the reveal.
    void FormBand(const std::string& name);
    void FirstSong();
    // The opening most play-throughs share, stopping at the first fatal
    // failure: the first start and the new band's hub.
    void ToTheNewBand() {
        FirstStart();
        if (HasFatalFailure()) return;
        NewBand();
    }
    // The same road on through the first song.
    void ThroughTheFirstSong() {
        ToTheNewBand();
        if (HasFatalFailure()) return;
        FirstSong();
    }
    void ExpectTheSoloPanelReadsWhole();
    void ExpectEachCardsBadgesCentred();
    void ExpectTheMatchFaceBesideItsText();
    void ExpectTheChartIconShowsAChart(const std::string& path);
    void ExpectThePointingHandReadsAsAHand(const std::string& path);
    void ExpectTheFigureReadsOverItsBadge(Gantry::ComponentText* figure, const std::string& what);
    void ExpectSoftShadowsUnder(const std::vector<Gantry::Component*>& slots);
    Gantry::UIRect UiRectOfWorldBox(StudioScene* studio, const float box[4]);
    Gantry::UIRect UiRectOfContent(StudioScene* studio, SceneNode& node);
    // The point pop-ups rising over the musicians at work, as this frame
    // draws them. Each newer one lifts the older ones, so a stack has no
    // ceiling; the room leaves room for a pop-up and the two that come after
    // it between the HUD's counters along the top and its round buttons
    // along the bottom, and those are held to it.
    struct PopUpWatch {
        int seen = 0;
        // How far the highest such pop-up stayed below the counters (negative: over them).
        float worstClearance = 1e9f;
        std::string worst;
        // Such pop-ups drawn over a round button or out of the window.
        std::set<std::string> covered;
        // How far any pop-up of the stacks stayed below the counters, for the log.
        float stackClearance = 1e9f;
    };
    void WatchPointPopUps(StudioScene* studio, PopUpWatch& watch);
    void ExpectPopUpsInTheOpen(const PopUpWatch& watch, const char* recording);
    // The barks as drawn: the text of one the room has a place for (its
    // bubble inside the placements' window) reads clear of the hub's round
    // buttons; one it has no place for too (the last placement, below its
    // musician: the room keeps the working musicians far enough back).
    struct BarkWatch {
        int seen = 0;
        // By text and place: the text's box and the button it first met.
        std::map<std::string, std::string> covered;    // placed in the window, text under a button
        std::map<std::string, std::string> placeless;  // the last placement, text under a button
        std::set<std::string> pointsShot;              // the fixed points kept as pictures
    };
    void WatchBarks(StudioScene* studio, BarkWatch& watch);
    void ExpectBarksReadable(const BarkWatch& watch);
    // The second song up to the first song's sales screen.
    void FirstSales();
    // The first solo's menu as a player who reads it meets it: the soloist
    // tapped, the menu left open, each prompt that comes answered, the
    // soloist tapped again, for half a minute.
    void LingerOverTheSoloMenu(StudioScene* studio);
    void AnswerTheSoloPromptLikeAWindowPlayer(StudioScene* studio);
    // From a new band's hub to the idle hub of a band past the tutorial.
    void HandTheStudioOver();
    void Store();
    void PaidShelves();
    // From a shelf's list: BACK to the shelves, EXIT, and the room again.
    void LeaveStoreFromAShelf(Shop* shop);
    void ExpectTheAnnouncementOnItsPanel();
    void SpaRest();
    void ExpectTheHandPointsAtTheMusicianAndTheTub(StudioScene* studio, SceneNode* musician, SceneNode* tub);
    void ExpectTheRewardPageOverTheList();
    void ExpectTheRewardIconsOfOneSize();
    void ExpectTheQuestRowsDrawn();
    void BandManager();
    void Training();
    void RoyaltiesWaitUnderTheStore();
    void RoyaltiesCollected();
    void RoyaltiesIntroduced();
    void ExpectTheRoyaltiesPopupReads(const std::string& caption);
    void AchievementBanner();
    void LaterSong();
    void ExpectEachCountSaysWhatItCounts(const std::string& path);
    void ExpectContentCentredOn(const std::string& path);
    void ExpectTrainingBackdrop();
    void QuestsAndInfo();
    void ExpectEachAchievementRowWithItsIcon();
    void MenuSlider();
    void Restart();
    // Quit, start again over the same folders, Play: back at the hub with the band.
    void ReturnToTheBand();
    // Set before FirstSong: the road quits while the first solo's prompt is
    // up, starts again and plays the second song on from there.
    bool quitAtFirstSoloPrompt_ = false;
    // Set before FirstSong: once the first solo is played, the road opens
    // the challenges, collects the solo's reward and quits over the list that
    // asks for a purchase; it starts again and plays the second song again.
    bool quitOverTheStoreChallenge_ = false;
    // Set by a test: called with an assignment screen whose Next is ready,
    // just before the road presses it (the first and second songs).
    std::function<void(AssignMusicians&)> beforeAssignNext_;
    // Set by a test: called while the studio's hand points at the first
    // solo's musician, the prompt answered, before the player taps him.
    std::function<void(StudioScene&)> whileTheSoloHandPoints_;
    // Set by a test: called once the first sales screen shows its OK.
    std::function<void()> atFirstSales_;
    // Set by a test: types the band's name into the name field, which has
    // the keyboard, in place of the road's typing and Return.
    std::function<void(const std::string&)> typeTheBandName_;

protected:
    fs::path root_;
    static constexpr std::array<const char*, 2> kDeviceFolderSettings = {"TUNEMOOR_KEYCHAIN_DIR",
                                                                         "TUNEMOOR_PASTEBOARD_DIR"};
    std::string device_;    // empty: the one device of the road, in root_
    fs::path cacheFolder_;  // empty: the device's own "cache"
    std::array<std::optional<std::string>, 2> hostFolderSettings_;
    OrbwireTesting::StandinProcess standin_;
    std::unique_ptr<GameSession> session_;
    // The game draws as in a window: its surface loses its pixels at every present.
    bool drawAsWindow_ = false;
    // The game opens a real window (the SDL video driver's), on the real clock.
    bool windowed_ = false;
    // CloseGame puts the save folder back as the game's own shut-down left it.
    bool saveAsTheGameLeftIt_ = false;
    RoadFaults faults_;
    // The hints the road was shown, by name, in turn.
    std::vector<std::string> hintsShown_;
    // The hints whose panel was looked at as drawn, by name.
    std::set<std::string> panelsLookedAt_;
};

}  // namespace Tunemoor::PlayThrough
