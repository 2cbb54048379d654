/*
 * Maps names chosen by the caller to emitters of a particle system, and sets up the matrices each
 * particle layer is drawn with. Init must run first; until then starting, updating and drawing do
 * nothing. Starting an effect records the emitter with its handle, and later calls by name go
 * through FindEffect, which drops an entry that no longer matches. Update steps the system, which
 * takes finished emitters back into its pool, so a name can go stale between two calls.
 */
#include "engine/render/particles/ParticleEffectManager.h"

#include "engine/core/LoadCosts.h"
#include "engine/render/Matrix4.h"
#include "engine/render/MatrixStack.h"
#include "engine/render/SpriteBatch.h"

#include <algorithm>
#include <cmath>

namespace Gantry {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kUISpriteLayer = 0;
const Vector3 kAxisY{0.0f, 1.0f, 0.0f};
const Vector3 kAxisZ{0.0f, 0.0f, 1.0f};

std::unique_ptr<ParticleEffectManager>& Storage() {
    static std::unique_ptr<ParticleEffectManager> manager;
    return manager;
}

}  // namespace

void QuaternionFromAxisAngle(float out[4], const Vector3& axis, float angle) {
    // The axis must have length 1 to give a unit quaternion; it is not normalised here.
    const double h = double(angle) * 0.5;
    const double s = std::sin(h), c = std::cos(h);
    // Only an exact zero comes here. For float(kPi) the cosine is about -4.4e-8, so the half turn
    // in StartEffect gives about (0, 1, 0, 0), not the identity.
    if (float(c) == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        out[3] = 1.0f;
        return;
    }
    out[0] = float(axis.x * s);
    out[1] = float(axis.y * s);
    out[2] = float(axis.z * s);
    out[3] = float(c);
}

ParticleEffectManager& ParticleEffectManager::GetInstance() {
    std::unique_ptr<ParticleEffectManager>& manager = Storage();
    if (!manager) manager.reset(new ParticleEffectManager());
    return *manager;
}

void ParticleEffectManager::ResetForTests() {
    Storage().reset();
}

void ParticleEffectManager::Init() {
    ScopedLoadCost cost(LoadCost::kParticles);
    system_ = std::make_unique<ParticleSystem>(kPoolSize);
    ParticleLoadOptions options;  // 4 layers, 2048 quads, 1024 x 1024 pages, step 1, scale 0.5, setting 1.0
    system_->Load(kEffectsFile, options);
    // Has to follow Load, which creates the prototypes this walks.
    system_->SetTypeMode(kTypeMode);
}

void ParticleEffectManager::Update(float seconds) {
    if (system_) system_->Update(seconds);
}

ParticleEmitter* ParticleEffectManager::FindEffect(const char* instance) {
    if (!system_ || instance == nullptr) return nullptr;
    auto it = instances_.find(instance);
    if (it == instances_.end()) return nullptr;
    ParticleEmitter* emitter = it->second.emitter;
    // Wrappers are reused, so the pointer alone is not enough: a name started with handle 7 is
    // stale once the same wrapper carries handle 9.
    if (!system_->HasEmitter(emitter) || emitter->GetHandle() != it->second.handle ||
        emitter->GetState() == kEmitterStopped) {
        instances_.erase(it);
        return nullptr;
    }
    return emitter;
}

void ParticleEffectManager::StartEffect(const char* instance, const char* effect, int32_t layer,
                                        const Vector3& position, const Vector2& direction, float scale) {
    if (!system_ || instance == nullptr || effect == nullptr) return;
    ParticleEmitter* emitter = system_->CreateEmitter(AsciiString(effect), layer, nullptr);
    if (emitter == nullptr) return;  // unknown effect, exhausted pool or bad layer
    const float p[3] = {position.x, position.y, position.z};
    emitter->SetPosition(p);
    // A name already in use now leads to the new emitter; the earlier one runs on, out of reach by
    // name.
    instances_[instance] = {emitter, emitter->GetHandle()};

    Vector2 d = direction;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0.0f) d = {d.x / length, d.y / length};
    const float angle = std::atan2(d.y, d.x);
    float q1[4], q2[4];
    QuaternionFromAxisAngle(q1, kAxisY, float(kPi));
    QuaternionFromAxisAngle(q2, kAxisZ, -angle);
    // This is the product q2 * q1: the half turn about y applies first, then the turn by -angle
    // about z. For direction (0, 1) the angle is pi/2 and the result about (0.707, 0.707, 0, 0).
    const float q[4] = {
        q2[3] * q1[0] + q2[0] * q1[3] + q2[1] * q1[2] - q2[2] * q1[1],
        q2[3] * q1[1] - q2[0] * q1[2] + q2[1] * q1[3] + q2[2] * q1[0],
        q2[3] * q1[2] + q2[0] * q1[1] - q2[1] * q1[0] + q2[2] * q1[3],
        q2[3] * q1[3] - q2[0] * q1[0] - q2[1] * q1[1] - q2[2] * q1[2],
    };
    emitter->SetRotation(q);

    // The smaller axis decides: a UI scale of (1.5, 1.2) and a `scale` of 2 give 2.4.
    const Vector2 ui = hook_.getScale != nullptr ? hook_.getScale() : Vector2{1.0f, 1.0f};
    emitter->SetScale(std::min(ui.x, ui.y) * scale);
}

void ParticleEffectManager::StopEffect(const char* instance) {
    // A later Update returns the emitter to the pool, and the next lookup of the name erases its
    // entry.
    if (ParticleEmitter* emitter = FindEffect(instance)) emitter->SetState(kEmitterStopped);
}

void ParticleEffectManager::SetEffectOption(const char* instance, int option) {
    if (ParticleEmitter* emitter = FindEffect(instance)) emitter->SetOption(option);
}

void ParticleEffectManager::SetEffectPosition(const char* instance, const Vector3& position) {
    if (ParticleEmitter* emitter = FindEffect(instance)) {
        const float p[3] = {position.x, position.y, position.z};
        emitter->SetPosition(p);
    }
}

void ParticleEffectManager::StopAllEffects() {
    if (system_) system_->StopAll();
}

void ParticleEffectManager::Draw(int32_t layer) {
    if (!system_ || layer < 0 || layer >= kParticleLayerCount) return;
    MatrixStack& stack = MatrixStack::GetInstance();
    float view[16], projection[16], product[16];
    if (layer == kParticleLayerScene) {
        std::copy_n(stack.Current(MatrixStack::kView), 16, view);
        std::copy_n(stack.Current(MatrixStack::kProjection), 16, projection);
    } else {
        Matrix4::Identity(view);
        Matrix4::Identity(projection);
        if (hook_.getCameraMatrices != nullptr) hook_.getCameraMatrices(view, projection);
        Matrix4::Multiply(view, projection, product);
        SpriteBatch& batch = SpriteBatch::GetInstance();
        // Goes to the layer that is current before the switch on the next line.
        batch.SetLayerTransform(batch.GetCurrentLayer(), product);
        batch.SetCurrentLayer(kUISpriteLayer);
        float identity[16];
        Matrix4::Identity(identity);
        stack.SetCurrent(MatrixStack::kProjection, product);
        stack.SetCurrent(MatrixStack::kView, identity);
        stack.ResetWorld();
        stack.Upload(0);
        // The product already holds the view, so view becomes the identity; otherwise the
        // multiplication below would apply it twice.
        std::copy_n(product, 16, projection);
        std::copy_n(identity, 16, view);
    }
    Matrix4::Multiply(view, projection, product);
    system_->Render(layer, product);
}

}  // namespace Gantry
