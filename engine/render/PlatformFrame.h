// Where the renderer meets the platform shell: the render device reads the
// size of the platform's GL view, and the frame loop opens and closes the
// render device's frame.
#pragma once

#include "engine/platform/app/GLView.h"
#include "engine/platform/app/ViewController.h"
#include "engine/render/RenderDevice.h"

namespace Gantry {

class PlatformRenderView : public RenderView {
public:
    int GetFramebufferWidth() override { return Gantry::GetFramebufferWidth(); }
    int GetFramebufferHeight() override { return Gantry::GetFramebufferHeight(); }
    void CreateCustomFramebuffer(int width, int height) override { SetCustomFramebufferSize(width, height); }
    unsigned GetDefaultFramebuffer() override { return Gantry::GetDefaultFramebuffer(); }
    int GetPictureLeft() override { return Gantry::GetPictureLeft(); }
    int GetPictureBottom() override { return Gantry::GetPictureBottom(); }
};

class RenderDeviceFrameRenderer : public FrameRenderer {
public:
    void BeginFrame() override { RenderDevice::GetInstance().BeginFrame(); }
    void ResolveFrame() override { RenderDevice::GetInstance().ResolveFrame(); }
    void CloseFrame() override { RenderDevice::GetInstance().FinishFrame(); }
    void EndFrame() override { RenderDevice::GetInstance().EndFrame(); }
};

}  // namespace Gantry
