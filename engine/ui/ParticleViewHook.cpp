/*
 * Hands the particle effect manager two plain functions that ask the UI manager afresh on each
 * call, so scale and camera are those of the moment, not of the installation.
 */
#include "engine/ui/ParticleViewHook.h"

#include "engine/render/particles/ParticleEffectManager.h"
#include "engine/ui/UIManager.h"

#include <algorithm>

namespace Gantry {

namespace {

Vector2 UIScale() {
    return UIManager::GetInstance().GetScale();
}

void UICamera(float view[16], float projection[16]) {
    Matrix4 v, p;
    UIManager::GetInstance().GetCameraMatrices(v, p);
    std::copy_n(v.m, 16, view);
    std::copy_n(p.m, 16, projection);
}

}  // namespace

void InstallParticleViewHook() {
    ParticleViewHook hook;
    hook.getScale = &UIScale;
    hook.getCameraMatrices = &UICamera;
    ParticleEffectManager::GetInstance().SetViewHook(hook);
}

}  // namespace Gantry
