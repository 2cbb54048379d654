// Shared set-up for widget tests that draw on the software GL device: the
// device and a UI manager with the widget factories at one design size, and
// a tree (or anything else) drawn through the real sprite batch in one frame.
#pragma once

#include "engine/render/Matrix4.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SpriteBatch.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/components/WidgetRegistration.h"
#include "tests/testing/ComponentTreeBuilder.h"

namespace Gantry::WidgetGL {

// Pixels and design units are the same: width × height both ways.
inline void StartDeviceAndUI(int width, int height) {
    RenderDevice& device = RenderDevice::GetInstance();
    device.SetViewSize(width, height);
    device.SetClearColour(kColourBlack);
    device.Init(0, "test", nullptr);
    UIManager& ui = UIManager::GetInstance();
    ui.ResetForTests();
    RegisterWidgetComponents();
    UISettings settings;
    settings.useSpriteBatch = 0;
    settings.loadDefaultTextures = 0;
    settings.designWidth = width;
    settings.designHeight = height;
    ui.Init(settings, "~base");
    ui.SetViewportSize(width, height);
}

// One frame: whatever `draw` submits goes through layer 0 of the sprite
// batch, with pixels mapped y-down over width × height.
template <typename Draw>
void DrawInOneFrame(int width, int height, Draw draw) {
    RenderDevice& device = RenderDevice::GetInstance();
    SpriteBatch& batch = SpriteBatch::GetInstance();
    batch.Init(2, nullptr);
    device.BeginFrame();
    device.SetDepthTestEnabled(0);
    device.SetDepthWrite(0);
    batch.Begin();
    float ortho[16];
    BuildOrthoMatrix(0, static_cast<float>(height), 0, static_cast<float>(width), -1, 1, ortho);
    batch.SetLayerTransform(0, ortho);
    batch.SetCurrentLayer(0);
    draw();
    batch.Flush(0, nullptr);
    device.FinishFrame();
    device.EndFrame();
}

// The tree's draw list in one frame.
inline void DrawTreeInOneFrame(Testing::ComponentTreeBuilder& tree, int width, int height) {
    DrawInOneFrame(width, height, [&tree] { tree.Draw(); });
}

}  // namespace Gantry::WidgetGL
