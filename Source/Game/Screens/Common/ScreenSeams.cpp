/*
 * Joins the screen interfaces to the game's audio and particle managers. Both adapters hold no
 * data and fetch the manager on each call, so they add no state of their own. The two getters at
 * the end hand out one shared instance of each adapter as the interface the screens use.
 */
#include "Source/Game/Screens/Common/ScreenSeams.h"

#include "Source/Game/Scene/AudioManager.h"
#include "engine/render/particles/ParticleEffectManager.h"

namespace Tunemoor {

namespace {

class LiveScreenAudio : public IScreenAudio {
public:
    void PlaySound(int32_t soundId, int32_t limit) override {
        AudioManager::GetInstance().PlaySound(soundId, limit);
    }
    void PlayMenuMusic() override { AudioManager::GetInstance().FadeToMenuMusic(); }
    void PlayFrontendMusic() override { AudioManager::GetInstance().FadeToFrontendMusic(); }
    void PlayStudioMusic(bool immediate) override { AudioManager::GetInstance().PlayStudioMusic(immediate); }
    void PlayWritingMusic(bool quiet) override { AudioManager::GetInstance().PlayWritingMusic(quiet); }
    void PlayGenreMusic(const std::string& genre, bool quiet) override {
        AudioManager::GetInstance().PlayGenreMusic(genre.c_str(), quiet);
    }
    void FadeOutMusic() override { AudioManager::GetInstance().FadeOutMusic(); }
    // The pointer passes through untouched, null included. The caller has to keep it, because
    // SetHeldVoiceVolume and StopHeldVoice take the voice itself, while FadeOutSound goes by sound
    // id.
    SoundVoice* PlaySoundMarked(int32_t soundId, int32_t limit) override {
        return AudioManager::GetInstance().PlaySoundMarked(soundId, limit);
    }
    void PlaySoundAtVolume(int32_t soundId, int32_t limit, float volume) override {
        AudioManager::GetInstance().PlaySoundAtVolume(soundId, limit, volume);
    }
    void SetHeldVoiceVolume(SoundVoice* voice, float volume) override {
        AudioManager::GetInstance().SetHeldVoiceVolume(voice, volume);
    }
    void StopHeldVoice(SoundVoice* voice) override { AudioManager::GetInstance().StopHeldVoice(voice); }
    void FadeOutSound(int32_t soundId, float seconds) override {
        AudioManager::GetInstance().FadeOutSound(soundId, seconds);
    }
};

class LiveScreenEffects : public IScreenEffects {
public:
    void StartEffect(const char* effect, const char* instance, int32_t layer, const Gantry::Vector3& position,
                     const Gantry::Vector2& direction) override {
        // The manager takes the instance name first and the effect second, the reverse of this
        // interface. Both are const char*, so the compiler would accept them swapped, and
        // StopEffect, SetEffectOption and MoveEffect look the effect up by its instance name.
        Gantry::ParticleEffectManager::GetInstance().StartEffect(instance, effect, layer, position,
                                                                 direction);
    }
    void StopEffect(const char* instance) override {
        Gantry::ParticleEffectManager::GetInstance().StopEffect(instance);
    }
    void SetEffectOption(const char* instance, int32_t option) override {
        Gantry::ParticleEffectManager::GetInstance().SetEffectOption(instance, option);
    }
    void MoveEffect(const char* instance, const Gantry::Vector3& position) override {
        Gantry::ParticleEffectManager::GetInstance().SetEffectPosition(instance, position);
    }
};

}  // namespace

IScreenAudio& GetLiveScreenAudio() {
    // Built on the first call and kept until the program ends, so callers may store the reference
    // but must not delete it.
    static LiveScreenAudio audio;
    return audio;
}

IScreenEffects& GetLiveScreenEffects() {
    static LiveScreenEffects effects;
    return effects;
}

}  // namespace Tunemoor
