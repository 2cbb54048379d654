// Draws a frame's pixels only where they changed. While a frame is deferred
// the batch's and the particle pages' flushes keep what they would draw (a
// DeferredDraw each) instead of drawing it, and the frame is not cleared at
// its start; at its end the damage tracker, told of the same draws, decides:
// nothing changed (nothing is drawn, the framebuffer keeps the last frame),
// some rectangles changed (each is scissored, cleared and drawn again from
// the kept draws), or the whole frame is cleared and drawn.
//
// Whatever cannot be kept for later ends the deferral at once: a draw
// straight to GL, a depth clear, a framebuffer copy, a texture whose content
// is about to change under a kept draw, a caller that changes the state kept
// draws inherit from each other. What was kept is then drawn whole, in
// order, and the rest of the frame is drawn as it comes.
#pragma once

#include "engine/core/math/Colour.h"
#include "engine/render/DamageTracker.h"
#include "engine/render/GLResource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Gantry {

class Texture;

// The device state a flush reads from its caller, kept with its draws and
// put back before they are drawn again.
struct FlushState {
    int depthTest = 0, depthWrite = 0, depthFunc = 0, blendSource = 0, blendDestination = 0;
    int32_t viewport[4] = {};
    void Capture();
    void Apply() const;
};

// One flush kept for the frame's end.
class DeferredDraw {
public:
    virtual ~DeferredDraw() = default;
    // The frame is done with it: a pooled draw goes back to its pool.
    virtual void Done() { delete this; }
    // Draws what the flush would have drawn, into the current scissor box.
    virtual void Replay() = 0;
    // A texture it reads has a content version other than the one it was kept with.
    virtual bool ContentChanged() const = 0;
};

class FrameReplay {
public:
    // Why deferral ended in a frame (counted for the benchmark and the log).
    enum class Stop : uint8_t {
        None,
        DirectDraw,     // drawn straight to GL (primitives, meshes, full-screen quads)
        DepthClear,     // the depth buffer cleared or copied in mid-frame
        TextureChange,  // a texture a kept draw reads is about to change
        StateChange,    // blending or culling switched outside a flush
        Scissor,        // a flush under a scissor box, or into another framebuffer
        Storage,        // more kept than the storage set aside for a frame holds
        kCount,
    };

    // Room set aside for one frame's kept draws and the textures they read.
    static constexpr size_t kKeptDraws = 64;
    static constexpr size_t kKeptTextures = 256;

    FrameReplay();
    ~FrameReplay();
    FrameReplay(const FrameReplay&) = delete;
    FrameReplay& operator=(const FrameReplay&) = delete;

    // Off: every frame is drawn as it comes, whole.
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }
    // Frames back whose pixels the framebuffer holds when a frame starts (see
    // FrameSurface): below 1 every frame is drawn whole and nothing is kept.
    void SetContentAge(int age) { contentAge_ = age; }
    int GetContentAge() const { return contentAge_; }
    DamageTracker& GetTracker() { return tracker_; }

    // The frame starts: true when it is deferred (the device then leaves the
    // framebuffer uncleared). `clear` is the colour the frame clears with.
    bool BeginFrame(const int32_t viewport[4], int32_t framebuffer, const Colour& clear);
    // Flushes keep their draws while this holds.
    bool IsDeferring() const { return deferring_ && !replaying_; }
    bool IsReplaying() const { return replaying_; }
    // Takes the draw until the frame is over (then its Done is called).
    void Defer(DeferredDraw* draw);
    // A texture a kept draw reads (its content must not change before the replay).
    void NoteTexture(const Texture* texture);
    // Called before a texture's content changes.
    void BeforeTextureChange(const Texture* texture);
    // Draws what was kept, whole, and the rest of the frame as it comes.
    void StopDeferring(Stop why);

    // For the render device's installed replay, if any. Before a draw that
    // goes straight to GL past the batch: the kept draws go first.
    static void BeforeDirectDraw(Stop why = Stop::DirectDraw);
    // Before a direct draw whose reach on screen is not worked out (it goes
    // through its own shader): the tracked frame is also drawn whole.
    static void BeforeUntrackedDraw(const char* what);
    // Before a draw into the framebuffer that no frame holds (the launch
    // image): the framebuffer no longer holds the frames the tracker knows,
    // so the next frame is drawn whole.
    static void BeforeDrawOutsideFrame();
    // Before a texture's GL pixels change: kept draws that read it go first.
    static void BeforeTextureUpdate(const Texture* texture);
    // The frame's draws are over: draws the damage (or nothing).
    void EndFrame();

    // The damage rectangle being drawn again (null outside a partial replay).
    const PixelRect* GetClip() const { return clipActive_ ? &clip_ : nullptr; }
    // Puts the scissor back as the replay has it: on around the damage, or off.
    void RestoreScissor() const;

    // Checking: after each frame drawn partly (or not at all), the frame is
    // read back, drawn again whole from the same kept draws and compared.
    // Costs more than the frame; for tests and the benchmark's checked run.
    void SetCheckEachFrame(bool check) { checkEachFrame_ = check; }

    struct Counts {
        int frames = 0, deferred = 0, nothing = 0, partial = 0, whole = 0;
        int stopped[size_t(Stop::kCount)] = {};
        int contentChanged = 0;                 // replays that found a texture changed under a kept draw
        double redrawnShare = 0.0;              // summed share of the viewport cleared and drawn again
        int checked = 0, mismatchedFrames = 0;  // with SetCheckEachFrame
        int64_t mismatchedPixels = 0;
    };
    const Counts& GetCounts() const { return counts_; }
    // What the last frame did.
    const DamageTracker::Decision& GetLastDecision() const { return tracker_.GetDecision(); }
    Stop GetLastStop() const { return lastStop_; }

    // The context went away with the framebuffer's pixels: the next frame is
    // drawn whole, and draws kept in this one (their GL names are gone) are dropped.
    void Forget();

private:
    class ContextWatch final : public GLResource {
    public:
        explicit ContextWatch(FrameReplay* replay) : replay_(replay) {}
        void Release() override { replay_->Forget(); }
        void Restore() override {}

    private:
        FrameReplay* replay_;
    };

    // Clears `rect` (null: all) and draws every kept draw into it.
    void ReplayInto(const PixelRect* rect);
    void ClearTarget();
    void DropDraws();
    void ReadViewport(std::vector<uint8_t>& pixels) const;
    // Draws the frame whole again and counts the pixels that differ from what it holds.
    void CheckAgainstWhole();

    DamageTracker tracker_;
    bool enabled_ = true;
    int contentAge_ = 0;
    bool deferring_ = false;
    bool replaying_ = false;
    bool frameOpen_ = false;
    bool stoppedLast_ = false;           // the last frame's deferral stopped half way
    bool framebufferOverdrawn_ = false;  // drawn into outside a frame since the last one
    Colour clearColour_;
    int startBlend_ = 0, startCull_ = 0;
    int32_t viewport_[4] = {};
    std::string surfaceKey_;
    // Kept from frame to frame (cleared, not freed): a frame allocates nothing.
    std::vector<DeferredDraw*> draws_;
    std::vector<const Texture*> textures_;
    bool clipActive_ = false;
    PixelRect clip_;
    Stop lastStop_ = Stop::None;
    Counts counts_;
    ContextWatch contextWatch_{this};
    bool checkEachFrame_ = false;
    std::vector<uint8_t> drawn_, whole_;
};

}  // namespace Gantry
