// The view controller: creates and destroys the game, and runs the frame
// loop. Each frame splits the elapsed time into fixed update sub-steps,
// renders once and presents. With early presentation (the default) the
// first frame after every start presents right after rendering, the second
// presents nothing, and from the third on each frame presents the previous
// frame's image before its update.
//
// What drives DrawFrame (vsync-paced swaps or a 60 Hz timer) is the shell's
// run loop (AppDelegate_Linux); this class only keeps the loop's state.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/events/Delegate.h"

namespace Gantry {

class GantryGame;
class GLView;

// The render device's ends of a frame, in the order the loop calls them.
// The renderer above this layer installs the real one; tests record.
class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual void BeginFrame() = 0;
    // The game's draws are over; whatever they left to the frame's end is drawn.
    virtual void ResolveFrame() = 0;
    virtual void CloseFrame() = 0;
    virtual void EndFrame() = 0;
};

// What the shell hands the game when it creates it.
struct GameLaunchInfo {
    std::string version;     // the build's project version
    std::string deviceName;  // the device's marketing name
    bool fastHardware = false;
    std::string systemVersion;
    std::string language;
    std::string bundlePath;
    std::string documentsPath;
    std::string cachesPath;  // empty: the game picks one under documents
};

class ViewController_Linux {
public:
    static constexpr int32_t kDefaultFrameInterval = 1;

    ViewController_Linux(GLView* view, FrameRenderer* renderer);
    ~ViewController_Linux();
    ViewController_Linux(const ViewController_Linux&) = delete;
    ViewController_Linux& operator=(const ViewController_Linux&) = delete;

    // Creates the game through its accessor and gives it version, device,
    // language and folders; starts the sound manager. False without a game.
    bool CreateGame(const GameLaunchInfo& info);
    void InitialiseGame();
    void DestroyGame();
    bool IsGameInitialised() const { return gameHasBeenInitialised_; }
    GantryGame* GetGame() const { return game_; }

    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const { return animating_; }
    int32_t GetAnimationFrameInterval() const { return animationFrameInterval_; }
    // Values below 1 are ignored; a running loop restarts to take the new one.
    void SetAnimationFrameInterval(int32_t interval);
    double GetFrameRate() const { return hurtz_; }

    // One frame: the update's sub-steps, then the render and its present.
    void DrawFrame();
    // One frame's update without its render: nothing is drawn, cleared or
    // presented, and the next drawn frame goes on as if this one had not
    // been. A headless run steps this way through the frames nobody sees.
    void StepFrame();

    // The launch image: attached by the shell (and again by an opened URL),
    // removed on the second frame drawn after initialisation.
    void AttachHoldingView();
    void DetachHoldingView() { holdingViewShown_ = false; }
    bool IsHoldingViewShown() const { return holdingViewShown_; }
    // Loads the launch image and hands its texture to the game.
    void SetHoldingViewLoader(const Delegate0<void>& loader) { holdingViewLoader_ = loader; }

    void DidReceiveMemoryWarning();

    // Rotation, in the platform's interface orientations. Once the game is
    // initialised (on tablets from the start) the hub's OnShouldAutorotate
    // listeners decide; before that only the game's own orientation is
    // allowed (landscape right without a game).
    bool ShouldAutorotate(int32_t interfaceOrientation);
    // The mask of the allowed orientations; both landscapes when none is.
    int32_t SupportedInterfaceOrientations();
    void WillRotate(int32_t toInterfaceOrientation, float duration);
    void DidRotate(int32_t fromInterfaceOrientation);
    int32_t GetInterfaceOrientation() const { return interfaceOrientation_; }
    // A desktop turns its interface by reshaping the window: higher than
    // wide is portrait, else landscape (a window cannot tell left from
    // right). A change the rotation query allows rotates the interface;
    // a refused one leaves it as it was, drawn into the new shape.
    void ViewResized(int width, int height);

    // The game's answer to whether this is a slow device; nothing depends on it.
    bool RendersAtHalfFrames() const { return renderAtHalfFrames_; }

    // While true, frames only create the framebuffer and, once, initialise.
    void SetInBackground(bool inBackground) { inBackground_ = inBackground; }
    bool IsInBackground() const { return inBackground_; }

    bool GetWasRendered() const { return wasRendered_; }
    float GetTime() const { return time_; }

private:
    void OnFramebufferDeleted() { wasRendered_ = false; }
    void Present();
    // The part of a frame both DrawFrame and StepFrame run; its elapsed
    // seconds, or a negative value when the frame stops there.
    float UpdateFrame();
    // A moment for the task queue's threads while it holds work.
    void YieldToTasks();

    GLView* view_;
    FrameRenderer* renderer_;
    GantryGame* game_ = nullptr;
    bool animating_ = false;
    bool gameHasBeenInitialised_ = false;
    int32_t animationFrameInterval_ = kDefaultFrameInterval;
    double hurtz_ = 60.0;
    bool renderAtHalfFrames_ = false;
    int32_t interfaceOrientation_ = 3;  // landscape right
    bool hasRendered_ = false;
    bool wasRendered_ = false;
    bool firstFrameDone_ = false;
    bool inBackground_ = false;
    bool holdingViewShown_ = false;
    int32_t holdingFrames_ = 0;
    uint64_t frameBeginTime_ = 0;
    float time_ = 0.0f;
    Delegate0<void> holdingViewLoader_;
};

}  // namespace Gantry
