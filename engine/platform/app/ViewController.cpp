/*
 * Runs the game from creation to destruction: it updates, draws and presents each frame and turns
 * window and rotation changes into ApplicationEvents. CreateGame has to come before the first
 * frame, because the game is initialised inside the first UpdateFrame, after the view was asked
 * for its framebuffer. StepFrame only updates while DrawFrame also renders; both go through
 * UpdateFrame and so share one frame clock. Until the game is initialised, no animation events are
 * raised and a phone's rotation questions are answered from the game's own orientation.
 */
#include "engine/platform/app/ViewController.h"

#include <time.h>

#include "engine/core/Clock.h"
#include "engine/platform/app/GLView.h"
#include "engine/platform/app/GantryGame.h"
#include "engine/platform/app/InterfaceOrientation.h"
#include "engine/platform/app/SystemInfo.h"
#include "engine/platform/audio/SoundManager.h"
#include "engine/platform/events/ApplicationEvents.h"
#include "engine/platform/os/DeviceInfo.h"
#include "engine/platform/os/MainThreadQueue.h"
#include "engine/platform/os/Thread.h"

namespace Gantry {

namespace {
constexpr long kTaskYieldNanoseconds = 250000;
constexpr double kNanosecondsPerMillisecond = 1e6;
}  // namespace

// The listener is set before SetFramebuffer, so a deletion during that call would already be
// reported here.
ViewController_Linux::ViewController_Linux(GLView* view, FrameRenderer* renderer)
    : view_(view), renderer_(renderer) {
    if (view_ != nullptr) {
        view_->SetFramebufferDeletedListener(
            Delegate0<void>(this, &ViewController_Linux::OnFramebufferDeleted));
        view_->SetFramebuffer();
    }
}

// The view's delegate points at this object; an empty one keeps the view from calling it once it
// is gone.
ViewController_Linux::~ViewController_Linux() {
    if (view_ != nullptr) view_->SetFramebufferDeletedListener(Delegate0<void>());
}

bool ViewController_Linux::CreateGame(const GameLaunchInfo& info) {
    game_ = GantryGame::GetInstance();
    if (game_ == nullptr) return false;
    game_->SetVersion(info.version.c_str());
    game_->SetDeviceName(info.deviceName.c_str(), info.fastHardware);
    game_->SetLanguage(info.language.c_str());
    // An empty caches path is passed as null, not as an empty string.
    game_->MountFileSystems(info.bundlePath.c_str(), info.documentsPath.c_str(),
                            info.cachesPath.empty() ? nullptr : info.cachesPath.c_str());
    SoundManager::GetInstance().Start();
    renderAtHalfFrames_ = game_->IsSlowDevice(info.deviceName.c_str(), info.systemVersion.c_str());
    hurtz_ = game_->GetFrameRate();
    // ViewResized compares the window's shape with this value, so it starts from the orientation
    // the game asks for.
    interfaceOrientation_ = InterfaceOrientationOf(game_->GetOrientation());
    return true;
}

void ViewController_Linux::InitialiseGame() {
    if (game_ == nullptr) return;
    game_->Initialise(0, 0);
    game_->Start(0, 0);
    gameHasBeenInitialised_ = true;
}

// Stop comes first so that the update gate is closed while the game shuts down. The controller
// deletes the instance it took from GetInstance, and the cleared pointer makes the null checks
// elsewhere skip the game.
void ViewController_Linux::DestroyGame() {
    SystemInfo::GetInstance().Stop();
    if (game_ != nullptr) {
        game_->Shutdown();
        delete game_;
    }
    game_ = nullptr;
}

void ViewController_Linux::StartAnimation() {
    if (animating_) return;
    if (gameHasBeenInitialised_ && game_ != nullptr) {
        game_->RequestStateRefresh();
        ApplicationEvents::GetInstance().OnAnimationStarted.Raise();
    }
    animating_ = true;
    // With both flags cleared, the first frame drawn after a restart is presented right after its
    // own rendering.
    hasRendered_ = false;
    wasRendered_ = false;
}

void ViewController_Linux::StopAnimation() {
    if (!animating_) return;
    animating_ = false;
    if (gameHasBeenInitialised_ && game_ != nullptr) {
        game_->GetOnlineUserId();
        ApplicationEvents::GetInstance().OnAnimationStopped.Raise();
    }
}

// UpdateFrame uses the interval as the number of update sub-steps in a frame, so a larger value
// means more, shorter steps. Values below 1 are ignored. While animating, the restart also raises
// the stopped and started events if the game is initialised.
void ViewController_Linux::SetAnimationFrameInterval(int32_t interval) {
    if (interval < 1) return;
    animationFrameInterval_ = interval;
    if (animating_) {
        StopAnimation();
        StartAnimation();
    }
}

void ViewController_Linux::AttachHoldingView() {
    if (holdingViewShown_) return;
    holdingViewShown_ = true;
    if (holdingViewLoader_) holdingViewLoader_.Invoke();
}

void ViewController_Linux::DidReceiveMemoryWarning() {
    ApplicationEvents::GetInstance().OnMemoryWarning.Raise(1);
}

// Listeners object by clearing allow; if none does, the rotation is allowed. Before initialisation
// a phone accepts only the game's own orientation, or landscape right when there is no game.
bool ViewController_Linux::ShouldAutorotate(int32_t interfaceOrientation) {
    if (gameHasBeenInitialised_ || IsTabletDevice()) {
        bool allow = true;
        ApplicationEvents::GetInstance().OnShouldAutorotate.Raise(GameOrientationOf(interfaceOrientation),
                                                                  &allow);
        return allow;
    }
    if (game_ == nullptr) return interfaceOrientation == kInterfaceLandscapeRight;
    return interfaceOrientation == InterfaceOrientationOf(game_->GetOrientation());
}

// Asks the listeners about each orientation in turn and collects the bits: if both landscapes are
// allowed, 16 + 8 = 24. A mask of 0 would support nothing, so refusing everything gives both
// landscapes as well.
int32_t ViewController_Linux::SupportedInterfaceOrientations() {
    int32_t mask = 0;
    if (gameHasBeenInitialised_ || IsTabletDevice()) {
        ApplicationEvents& events = ApplicationEvents::GetInstance();
        for (int32_t orientation : {kOrientationLandscapeLeft, kOrientationLandscapeRight,
                                    kOrientationPortrait, kOrientationPortraitUpsideDown}) {
            bool allow = true;
            events.OnShouldAutorotate.Raise(orientation, &allow);
            if (allow) mask |= OrientationMaskOf(orientation);
        }
    } else {
        mask = OrientationMaskOf(game_ != nullptr ? game_->GetOrientation() : kOrientationLandscapeRight);
    }
    return mask != 0 ? mask : kLandscapeOrientationMask;
}

void ViewController_Linux::WillRotate(int32_t toInterfaceOrientation, float duration) {
    ApplicationEvents::GetInstance().OnWillRotate.Raise(GameOrientationOf(toInterfaceOrientation),
                                                        GameOrientationOf(interfaceOrientation_), duration);
}

void ViewController_Linux::DidRotate(int32_t fromInterfaceOrientation) {
    ApplicationEvents::GetInstance().OnDidRotate.Raise(GameOrientationOf(interfaceOrientation_),
                                                       GameOrientationOf(fromInterfaceOrientation));
}

// Only a change between portrait and landscape counts as a rotation: 960 x 640 to 640 x 960 does,
// 960 x 640 to 1280 x 720 does not. A square window counts as landscape.
void ViewController_Linux::ViewResized(int width, int height) {
    if (width <= 0 || height <= 0) return;
    const bool portrait = height > width;
    const bool wasPortrait =
        interfaceOrientation_ == kInterfacePortrait || interfaceOrientation_ == kInterfacePortraitUpsideDown;
    if (portrait == wasPortrait) return;
    const int32_t to = portrait ? kInterfacePortrait : kInterfaceLandscapeRight;
    if (!ShouldAutorotate(to)) return;
    // A window takes its new shape at once: the rotation has no animation.
    WillRotate(to, 0.0f);
    // WillRotate reads interfaceOrientation_ as the old orientation and DidRotate reads it as the
    // new one, so the assignment must stay between the two calls.
    const int32_t from = interfaceOrientation_;
    interfaceOrientation_ = to;
    DidRotate(from);
}

void ViewController_Linux::Present() {
    if (view_ != nullptr) view_->PresentFramebuffer();
}

// Returns the frame's length in seconds, or -1 in the background, which tells StepFrame and
// DrawFrame to do nothing more.
float ViewController_Linux::UpdateFrame() {
    if (holdingViewShown_ && gameHasBeenInitialised_) {
        // Counting begins with the first frame after initialisation. From a count of 0, that frame
        // tests 0 and the next tests 1, so the holding view goes on the second.
        if (holdingFrames_++ >= 1) DetachHoldingView();
    }
    if (view_ != nullptr) view_->CreateFrameBufferIfNeeded();
    if (!firstFrameDone_) {
        InitialiseGame();
        firstFrameDone_ = true;
        // Taken after InitialiseGame, so its loading time does not end up in the first dt.
        frameBeginTime_ = GetClock().MonotonicTicks();
    }
    if (inBackground_) return -1.0f;

    const uint64_t now = GetClock().MonotonicTicks();
    const float milliseconds =
        static_cast<float>(static_cast<double>(now - frameBeginTime_) / kNanosecondsPerMillisecond);
    const float dt = milliseconds / 1000.0f;
    frameBeginTime_ = now;
    time_ += dt;

    // Results that outside libraries delivered on their own threads.
    MainThreadQueue::GetInstance().Drain();

    ApplicationEvents& events = ApplicationEvents::GetInstance();
    const int32_t steps = animationFrameInterval_;
    if (steps >= 1) {
        // A frame of 0.032 s with 2 steps updates the game twice by 0.016 s.
        const float step = dt / static_cast<float>(steps);
        for (int32_t i = 0; i < steps; ++i) {
            float measured = 0.0f;
            // The game advances by step, not by the measured time; this call feeds the statistics
            // and asks the gate. Once it is closed, the sub-step raises no events either.
            if (!SystemInfo::GetInstance().Update(&measured)) continue;
            // Cleared for every sub-step, so a pre-update listener has to set it again each time.
            // OnPostUpdate is raised even when the game's update was skipped.
            events.skipUpdate = false;
            events.OnPreUpdate.Raise(step);
            if (!events.skipUpdate && game_ != nullptr) game_->Update(step);
            events.OnPostUpdate.Raise(step);
        }
    }
    return dt;
}

void ViewController_Linux::StepFrame() {
    if (UpdateFrame() >= 0.0f) YieldToTasks();
}

void ViewController_Linux::DrawFrame() {
    const float dt = UpdateFrame();
    if (dt < 0.0f) return;
    ApplicationEvents& events = ApplicationEvents::GetInstance();
    // When early, a frame starts by presenting the picture of the frame before it. Frame 1 has
    // none and presents its own at the end; frame 2 presents nothing, as wasRendered_ is still
    // false at its start; frame 3 opens with frame 2's picture. When not early, each frame
    // presents its own at the end.
    const bool early = game_ == nullptr || game_->ShouldPresentFrame();
    if (hasRendered_ && wasRendered_ && early) Present();
    // Must be copied before hasRendered_ is set below, or the first frame would look as if another
    // had preceded it.
    wasRendered_ = hasRendered_;

    if (renderer_ != nullptr) renderer_->BeginFrame();
    events.skipRender = false;
    events.OnPreRender.Raise();
    if (!events.skipRender && game_ != nullptr) game_->Render(dt);
    // Post-render listeners run between ResolveFrame and CloseFrame, so they find the frame
    // resolved but not yet closed.
    if (renderer_ != nullptr) renderer_->ResolveFrame();
    events.OnPostRender.Raise();
    hasRendered_ = true;
    if (renderer_ != nullptr) {
        renderer_->CloseFrame();
        renderer_->EndFrame();
    }
    if (!wasRendered_ || !early) Present();

    YieldToTasks();
}

// Sleeps a quarter of a millisecond while tasks are queued, giving other threads a chance to run;
// with an empty queue the frame loses no time.
void ViewController_Linux::YieldToTasks() {
    if (TaskQueue::Shared().Count() > 0) {
        const timespec pause = {0, kTaskYieldNanoseconds};
        nanosleep(&pause, nullptr);
    }
}

}  // namespace Gantry
