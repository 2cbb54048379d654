// One run of the game as the binary assembles it: the folders, the window or
// the headless view with its step clock, the shipped parts and UI, the view
// controller and the app delegate. The binary's loop and the play-through
// test drive the same session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "engine/platform/app/SdlPointerInput.h"
#include "engine/platform/audio/OpenALMixerOut.h"
#include "engine/services/UpdateCheck.h"

namespace Gantry {
class AppDelegate_Linux;
class CurlPreloader;
class GLView;
class GLView_Linux;
class Clock;
class PlatformRenderView;
class RenderDeviceFrameRenderer;
class FrameReplay;
class ViewController_Linux;
class DialogPopup;
class IDialogPresenter;
}  // namespace Gantry

namespace Tunemoor {

class StartupParts;
class UIManagerGameUI;
class FrameStepClock;
class LaunchImage;

class GameSession {
public:
    static constexpr uint32_t kMouseTouchKey = Gantry::SdlPointerInput::kMouseTouchKey;
    static constexpr uint32_t kFirstFingerKey = Gantry::SdlPointerInput::kFirstFingerKey;
    // Where a headless run keeps the keychain and pasteboard stand-ins, in its save folder.
    static constexpr const char* kHeadlessMakerFolder = "corvale";

    GameSession(const AppOptions& options, const char* version);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Makes the folders and the view, assembles the game and launches it.
    // False, with the failing step named on stderr, when it cannot.
    bool Open();
    // Delivers the local notifications now due and, while the loop animates,
    // steps the headless clock one frame and draws. True when it drew.
    bool Frame();
    // As Frame, but the frame is only updated: nothing is drawn or
    // presented. True when it stepped.
    bool StepFrame();
    // Once the start screen is ready for play, go on with the saved band as
    // PLAY would (the binary's --continue); without one the start screen
    // stays and the log says why.
    void RequestContinue() { continueRequested_ = true; }
    // A touch at window coordinates, given to the pointer input as the
    // window's own mouse (key kMouseTouchKey) or finger events would be.
    void Touch(uint32_t key, int32_t phase, float x, float y);
    // A key pressed in the window (an SDL key code; repeat: held down). While
    // the game's dialog popup is up, Escape presses its cancel button and
    // Enter its default one, and the popup takes every key (true); without
    // it the key is left to the game (false).
    bool DialogKey(int32_t key, bool repeat);
    // The game's dialog popup is up: typed text goes nowhere below it either.
    bool IsDialogUp() const;
    // The window's mouse and fingers; its sizes follow the window.
    Gantry::SdlPointerInput& GetPointer() { return pointer_; }
    void UpdatePointerSizes();
    // The window changed size: its view and the pointer follow, and the
    // next frame is drawn whole (what the window kept is gone).
    void WindowResized();
    // Terminates the app and takes the assembly down; safe to call twice.
    void Close();

    bool IsOpen() const { return app_ != nullptr; }
    // The headless clock starts at this wall time (seconds) instead of now;
    // set before Open.
    void SetStartWallSeconds(int64_t seconds) { startWall_ = seconds; }
    // A headless run drawn as a window draws: its surface loses its pixels
    // at every present, and the frames go where a window's go (tests and the
    // benchmark of the window's frame). Set before Open.
    void SetHeadlessDrawsAsWindow(bool asWindow) { drawAsWindow_ = asWindow; }

    Gantry::AppDelegate_Linux& GetApp() const { return *app_; }
    Gantry::ViewController_Linux& GetController() const { return *controller_; }
    // Null when headless.
    Gantry::GLView_Linux* GetWindow() const { return window_; }
    StartupParts& GetParts() const { return *parts_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // When the launch image went on screen (monotonic nanoseconds, as
    // LoadCosts::Now reads them); 0 when the bundle has none or it could not
    // be shown.
    int64_t GetLaunchImageShownAt() const;

private:
    // What every frame does first: the notifications now due and the
    // headless clock's step. False while the loop does not animate.
    bool BeginFrame();
    // What every frame does last: the --continue request, once the start
    // screen is ready for play.
    void EndFrame();
    static void KeepHeadlessRunInItsFolders(const std::string& documents);
    AppOptions options_;
    std::string version_;
    int64_t startWall_ = -1;
    bool drawAsWindow_ = false;
    int width_ = 0;
    int height_ = 0;
    bool closed_ = false;
    bool continueRequested_ = false;
    std::unique_ptr<FrameStepClock> stepClock_;
    Gantry::Clock* previousClock_ = nullptr;
    // The sound output's pacing before Open chose this run's.
    Gantry::MixPacing previousPacing_ = Gantry::MixPacing::kRealTime;
    bool pacingSet_ = false;
    // The view the frame loop draws into: the window or the headless
    // surface, or the kept frame that presents to either.
    std::unique_ptr<Gantry::GLView> view_;
    Gantry::GLView_Linux* window_ = nullptr;
    std::unique_ptr<Gantry::PlatformRenderView> renderView_;
    std::unique_ptr<Gantry::RenderDeviceFrameRenderer> renderer_;
    // Partial redraw (PARTIAL_REDRAW), installed in the render device while the session is open.
    std::unique_ptr<Gantry::FrameReplay> frameReplay_;
    std::unique_ptr<StartupParts> parts_;
    std::unique_ptr<UIManagerGameUI> ui_;
    std::unique_ptr<Gantry::DialogPopup> dialogPopup_;
    Gantry::IDialogPresenter* previousPresenter_ = nullptr;
    Gantry::StringTableFinder previousTableFinder_ = nullptr;
    std::unique_ptr<Gantry::ViewController_Linux> controller_;
    std::unique_ptr<Gantry::AppDelegate_Linux> app_;
    std::unique_ptr<LaunchImage> launchImage_;
    std::unique_ptr<Gantry::CurlPreloader> curlPreloader_;  // curl opening beside the start-up
    Gantry::SdlPointerInput pointer_;
};

}  // namespace Tunemoor
