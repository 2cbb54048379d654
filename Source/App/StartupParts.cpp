/*
 * Forwards the game object's start-up, per-frame and clean-up calls to the singletons that do the
 * work: audio, actions, UI sequences and particles. The methods share one piece of state, a flag
 * that CreateAudioManager sets, DestroyAudioManager clears and UpdateAudioManager tests.
 */
#include "Source/App/StartupParts.h"

#include "Source/App/AppGameUIStartup.h"
#include "Source/Game/Scene/Action.h"
#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/SceneNode.h"
#include "Source/Game/UI/UISequence.h"
#include "engine/render/particles/ParticleEffectManager.h"

namespace Tunemoor {

void StartupParts::InitGameUI() {
    Tunemoor::AppGameUIStartup steps;
    Tunemoor::InitGameUI(steps);
}

void StartupParts::CreateAudioManager() {
    AudioManager::GetInstance();
    audioCreated_ = true;
}

void StartupParts::DestroyAudioManager() {
    AudioManager::DestroyInstance();
    audioCreated_ = false;
}

void StartupParts::UpdateAudioManager(float dt) {
    // The flag is tested before GetInstance is called, so a frame that arrives before creation or
    // after destruction never touches the manager.
    if (audioCreated_) AudioManager::GetInstance().Update(dt);
}

void StartupParts::MuteMusic() {
    AudioManager::GetInstance().MuteMusic();
}

void StartupParts::UnmuteMusic() {
    AudioManager::GetInstance().UnmuteMusic();
}

IGameAudio* StartupParts::GetGameAudio() {
    return &AudioManager::GetGameAudio();
}

void StartupParts::UpdateActions(float dt) {
    ActionManager::GetInstance().Update(dt);
}

void StartupParts::UpdateUISequences(float dt) {
    UISequenceRegistry::GetInstance().UpdateAll(dt);
}

void StartupParts::UpdateParticles(float dt) {
    Gantry::ParticleEffectManager::GetInstance().Update(dt);
}

void StartupParts::DrawParticles(int32_t layer) {
    Gantry::ParticleEffectManager::GetInstance().Draw(layer);
}

// Clears both holders together, since UpdateActions and UpdateUISequences drive them separately.
void StartupParts::ReleaseSceneNodes() {
    ActionManager::GetInstance().Reset();
    UISequenceRegistry::GetInstance().ClearAll();
}

}  // namespace Tunemoor
