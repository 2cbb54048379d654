// The one headless GL context of the process: OpenGL ES 2.0 on Mesa's EGL
// surfaceless platform (llvmpipe where there is no GPU), drawing into a
// pbuffer. The game's headless mode, the rendering tests and the benchmarks
// all draw through it, so they all see the same driver set-up.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Gantry {

class HeadlessGLContext {
public:
    static HeadlessGLContext& GetInstance();

    // Makes the context current on a pbuffer of the given size, made on first
    // use of each size. False when EGL cannot give one; GetError() then names
    // the step that failed. A failed start is not retried.
    bool MakeCurrent(int width, int height);
    const std::string& GetError() const { return error_; }
    // True once the context itself exists, whether or not it could be made
    // current on a surface.
    bool HasContext() const { return context_ != nullptr; }
    bool IsCurrent() const { return current_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // The driver's renderer name ("llvmpipe ..."), empty without a context.
    std::string GetRenderer() const;
    // The whole current surface as 8-bit RGBA, top row first.
    bool ReadPixels(std::vector<uint8_t>* rgba) const;
    // Hands the pbuffer's frame on; keeps the same order of calls as a window.
    bool SwapBuffers();

private:
    HeadlessGLContext() = default;
    bool Start();
    bool Fail(const char* step);

    bool tried_ = false;
    bool started_ = false;
    bool current_ = false;
    std::string error_;
    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    std::map<std::pair<int, int>, void*> surfaces_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace Gantry
