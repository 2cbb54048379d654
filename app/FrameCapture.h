// The pixels of one frame for --screenshot, read back right after its
// render: the frame numbered `frame`, or an earlier one that `isLast` says
// ends the run. What is read is the picture where the view holds it (a
// window of another shape holds it centred between margins), at the size it
// has when the frame is drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Tunemoor {

class FrameCapture {
public:
    FrameCapture(int64_t frame, std::function<bool()> isLast) : frame_(frame), isLast_(std::move(isLast)) {}
    // After each frame's render (ApplicationEvents::OnPostRender).
    void OnPostRender();
    bool HasPixels() const { return !pixels_.empty(); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // RGBA, the bottom row first (as GL reads them).
    const std::vector<uint8_t>& GetPixels() const { return pixels_; }

private:
    int64_t frame_;
    std::function<bool()> isLast_;
    int64_t drawn_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace Tunemoor
