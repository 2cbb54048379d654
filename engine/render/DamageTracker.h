// Which pixels of a frame differ from the last one's. A frame is a list of
// draws, each named by the bytes everything its pixels depend on (vertices,
// matrices, colour, blending, texture and its content version...) and placed
// by its bounds on the screen. Compared with the last frame's list, the
// damage is what a draw that was added, removed, changed or moved in the
// order covered, where it was and where it is: clearing only those pixels and
// drawing again every draw that touches them gives the frame drawn whole.
//
// Whatever the tracker cannot account for asks for the whole frame: the first
// frame, a framebuffer whose content is not kept (or whose age is unknown), a
// new viewport, projection or clear colour, a draw with no known bounds, a
// damage that would cover most of the screen anyway.
#pragma once

#include "engine/render/PixelRect.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace Gantry {

// A draw's reach in window pixels (origin bottom left), as floats before
// rounding out; `known` false when it cannot be told (a vertex behind the eye).
struct DrawBounds {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    bool known = false;
};

// The screen rectangle covering `count` points of `stride` bytes (x, y, z
// floats first) under the row-vector matrix `toClip`, in the viewport.
DrawBounds ProjectBounds(const void* points, size_t count, size_t stride, const float* toClip,
                         const int32_t viewport[4]);

// Everything about the framebuffer a frame is drawn into that decides
// whether the last frame's pixels may be kept.
struct FrameSurface {
    // Frames back whose content the framebuffer still holds when this one
    // starts: 1 a kept (preserved) buffer, N the age a swap chain reports,
    // 0 unknown or undefined content.
    int contentAge = 0;
    // What a change of makes every pixel stale, as bytes: the framebuffer,
    // the viewport, the projection, the clear colour.
    std::string_view key;
    int32_t viewport[4] = {};
};

class DamageTracker {
public:
    // Why a frame is drawn whole.
    enum class Reason : uint8_t {
        None,             // not drawn whole
        Disabled,         // partial redraw is turned off
        FirstFrame,       // nothing drawn before, or the tracker was reset (a lost context)
        ContentNotKept,   // the framebuffer's content is unknown at the frame's start
        SurfaceChanged,   // framebuffer, viewport, projection or clear colour
        UnknownBounds,    // a draw's reach could not be told
        FullFrameNeeded,  // someone reads the whole frame back (a screenshot)
        TooMuchDamage,    // the damage covers too large a share of the viewport
        EmptyViewport,
    };
    enum class Kind : uint8_t {
        Whole,    // draw every pixel
        Partial,  // clear and draw only within `rects`
        Nothing,  // the frame is the last one's: draw nothing
    };
    struct Decision {
        Kind kind = Kind::Whole;
        Reason reason = Reason::FirstFrame;
        std::vector<PixelRect> rects;  // Partial: disjoint or not, inside the viewport
        double share = 1.0;            // the damaged pixels' share of the viewport
    };

    // At most this many rectangles: more are merged (each scissored pass
    // replays the draws it touches).
    static constexpr size_t kMaxRects = 4;
    // Pixels added around each draw's bounds: filtering and sub-pixel
    // placement reach past the geometry's own edge.
    static constexpr int kMarginPixels = 2;
    // Past this share of the viewport a partial frame saves too little.
    static constexpr double kMaxShare = 0.6;

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }

    void BeginFrame(const FrameSurface& surface);
    void AddDraw(std::string_view key, const DrawBounds& bounds);
    // The frame as a whole can only be drawn whole (a read-back of the full picture).
    void RequireWholeFrame() { wholeRequired_ = true; }
    // Compares the frame with the last one and keeps it for the next.
    const Decision& EndFrame();
    const Decision& GetDecision() const { return decision_; }
    // Forgets every frame: the next one is drawn whole (after a lost context).
    void Reset();

private:
    struct Draw {
        size_t keyOffset = 0, keySize = 0;
        uint64_t hash = 0;
        DrawBounds bounds;  // as given: a move within the same pixels still changes them
        PixelRect rect;     // rounded out, margined and clipped; empty off screen
    };
    struct Frame {
        std::vector<uint8_t> keyBytes;
        std::vector<Draw> draws;
        std::vector<uint8_t> surfaceKey;
        int32_t viewport[4] = {};
        bool unknownBounds = false;
        void Clear();
        std::string_view KeyOf(const Draw& d) const;
    };
    PixelRect ToRect(const DrawBounds& b) const;
    void Damage(const PixelRect& r);
    void Diff();
    void MergeRects(std::vector<PixelRect>& rects) const;

    bool enabled_ = true;
    bool open_ = false;
    bool wholeRequired_ = false;
    int contentAge_ = 0;
    bool hasPrevious_ = false;
    Frame current_, previous_;
    std::vector<PixelRect> damage_;  // this frame's own, before merging
    // The damage of the last frames, newest first, for a framebuffer N frames old.
    std::deque<std::vector<PixelRect>> history_;
    // Diff's working lists, kept so that a frame's diff allocates nothing.
    static constexpr size_t kNoDraw = SIZE_MAX;
    std::vector<size_t> bucketHeads_;  // the first draw of each hash bucket's chain
    std::vector<size_t> chainNext_;    // the next draw in a draw's chain
    std::vector<bool> oldUsed_;
    std::vector<std::pair<size_t, size_t>> matched_;
    Decision decision_;
};

}  // namespace Gantry
