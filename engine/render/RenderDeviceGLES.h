// The render device over OpenGL ES 2.0.
#pragma once

#include "engine/render/RenderDevice.h"

namespace Gantry {

class RenderDeviceGLES : public RenderDevice {
public:
    RenderDeviceGLES();

    void Init(int flags, const char* windowTitle, void* extra) override;
    void BeginFrame() override;
    void FinishFrame() override;
    void EndFrame() override;
    void SetDisplayColour(const Colour& colour) override;
    void SetDepthTestEnabled(int flag) override;
    void SetDepthWrite(int flag) override;
    void SetDepthFunc(int compare) override;
    void SetAlphaTestEnabled(int flag) override;
    void SetAlphaFunc(int compare, uint8_t reference) override;
    int IsDepthTestEnabled() const override;
    int GetDepthWrite() const override;
    int GetDepthFunc() const override;
    int IsAlphaTestEnabled() const override;
    int GetAlphaFunc() const override;
    uint8_t GetAlphaReference() const override;
    void SetCullMode(int mode) override;
    int GetCullMode() const override;
    void SetBlendFunc(int source, int destination) override;
    int GetBlendSrc() const override;
    int GetBlendDst() const override;
    void SetBlendEnabled(int flag) override;
    int IsBlendEnabled() const override;
    void SetViewport(int32_t top, int32_t bottom, int32_t left, int32_t right) override;
    void ClearDepth() override;
    void SetClearColour(const Colour& colour) override;
    // Whether the main screen's scale is above 1; the platform is asked once.
    bool IsHighResolution() const override;
    unsigned GetMagFilter() const override;
    unsigned GetMinFilter() const override;
    unsigned GetWrapS() const override;
    unsigned GetWrapT() const override;
    unsigned GetDefaultFramebuffer() const override;
    void SetTextureWrapS(int unit, int mode) override;
    void SetTextureWrapT(int unit, int mode) override;

    // Column-major; the platform writes a 90-degree rotation here for a
    // landscape view on the oldest devices.
    float DisplayRotation[16];

    // Forgets the cached GL state (a new context starts from GL's defaults).
    static void ResetStateCache();
    // Tests: what the platform answers about the screen's scale (null: the
    // platform's own answer); the cached answer is forgotten.
    using ScreenQuery = bool (*)();
    static void SetScreenQueryForTests(ScreenQuery query);

    // Frames drawn into the lower-left 1/divisor of the drawable each way: the
    // same scene and the same GL calls, a fraction of the rasterizer's work.
    // Long headless runs that look at few of their frames (the play-through
    // tests) draw small between the frames they capture. 1 draws whole frames.
    void SetRasterDivisor(int divisor) { rasterDivisor_ = divisor < 1 ? 1 : divisor; }
    int GetRasterDivisor() const { return rasterDivisor_; }

private:
    int rasterDivisor_ = 1;
};

// Alpha testing is not part of ES 2.0: the device only keeps the requested
// state so that a shader that needs it can read it.

}  // namespace Gantry
