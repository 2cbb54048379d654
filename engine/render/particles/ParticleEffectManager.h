// The game's entry point for particle effects: starts an effect under an
// instance name of the caller's choosing, moves, stops and tweaks it by that
// name, steps all effects each frame and draws each of the four particle
// layers between the UI layers.
#pragma once

#include "engine/core/math/Vector.h"
#include "engine/render/particles/ParticleSystem.h"

#include <map>
#include <memory>
#include <string>

namespace Gantry {

// What the particle layers need of the UI, installed from the UI side
// (InstallParticleViewHook) so the renderer never includes the UI manager.
struct ParticleViewHook {
    // Viewport size over design size, per axis.
    Vector2 (*getScale)() = nullptr;
    // The UI camera's view and projection.
    void (*getCameraMatrices)(float view[16], float projection[16]) = nullptr;
};

enum ParticleLayer : int32_t {
    kParticleLayerScene = 0,  // under the whole UI, in the scene's space
    kParticleLayerTop = 1,    // above every regular UI layer
    kParticleLayerLow = 2,
    kParticleLayerMiddle = 3,
    kParticleLayerCount = 4,
};

class ParticleEffectManager {
public:
    static constexpr const char* kEffectsFile = "particles/particles.ptc";
    static constexpr int32_t kPoolSize = 256;
    static constexpr int32_t kTypeMode = 2;

    static ParticleEffectManager& GetInstance();
    static void ResetForTests();

    void SetViewHook(const ParticleViewHook& hook) { hook_ = hook; }
    void Init();
    void Update(float seconds);
    void Draw(int32_t layer);
    // `scale` multiplies the UI scale (the screens pass it as a sixth argument).
    void StartEffect(const char* instance, const char* effect, int32_t layer, const Vector3& position,
                     const Vector2& direction, float scale = 1.0f);
    void StopEffect(const char* instance);
    void SetEffectOption(const char* instance, int option);
    void SetEffectPosition(const char* instance, const Vector3& position);
    void StopAllEffects();

    // The emitter running under the name; null once it stopped or went back
    // to the pool, even when the pool handed its wrapper to another effect.
    ParticleEmitter* FindEffect(const char* instance);
    ParticleSystem* GetSystem() const { return system_.get(); }

private:
    struct Instance {
        ParticleEmitter* emitter = nullptr;
        int handle = 0;  // the kit emitter it was started with
    };

    std::unique_ptr<ParticleSystem> system_;
    std::map<std::string, Instance> instances_;
    ParticleViewHook hook_;
};

// (x, y, z, w) of a turn by `angle` radians about `axis`; the identity when
// the cosine of the half angle is exactly 0 as a float.
void QuaternionFromAxisAngle(float out[4], const Vector3& axis, float angle);

}  // namespace Gantry
