// An off-screen colour texture with the framebuffer's channels, a
// framebuffer object that draws into it (with a depth renderbuffer when
// asked) and the copy that hands its bytes back to the framebuffer. Made on
// the first Prepare, resized by later ones, made again after a lost context.
// The depth target and the backdrop cache draw through one each.
#pragma once

#include <cstdint>

#include "engine/render/ViewportCopy.h"

namespace Gantry {

class OffscreenTarget {
public:
    enum class Depth : uint8_t { None, Renderbuffer };
    // How the colour texture lays out its bytes; a target copied to a
    // framebuffer of the same layout copies as plain bytes.
    enum class Layout : uint8_t { Rgba, Bgra };
    explicit OffscreenTarget(Depth depth) : depth_(depth) {}
    ~OffscreenTarget() = default;
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Makes or resizes the target for width x height on the current context
    // and binds `restoreFramebuffer` again. False, after one warning naming
    // `what` and `otherwise` (what the caller does without it), when the
    // target cannot be made; false again on this context without a warning.
    bool Prepare(int width, int height, bool alpha, int32_t restoreFramebuffer, const char* what,
                 const char* otherwise, Layout layout = Layout::Rgba);
    // Deletes the GL objects through the table that made them (names made
    // through another table, a test's fake, are only forgotten).
    void Release();
    // Drops the names without deleting them.
    void Forget();

    bool IsMadeWith(const GLApi& gl) const { return api_ == &gl; }
    uint32_t Framebuffer() const { return framebuffer_; }
    // The framebuffer's completeness status at the last Prepare that made it.
    uint32_t GetStatus() const { return status_; }
    uint32_t ColourTexture() const { return colour_; }
    // Copies the texture onto `viewport` (see ViewportCopy::Draw).
    void Draw(const int32_t viewport[4]) const;

private:
    const Depth depth_;
    const GLApi* api_ = nullptr;  // the table the names below were made with
    uint32_t framebuffer_ = 0;
    uint32_t colour_ = 0;
    uint32_t depthBuffer_ = 0;
    ViewportCopy copy_;
    int width_ = 0;
    int height_ = 0;
    bool alpha_ = false;
    Layout layout_ = Layout::Rgba;
    bool failed_ = false;  // could not be made on this context: warned once
    uint32_t status_ = 0;
};

}  // namespace Gantry
