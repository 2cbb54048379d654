/*
 * Forwards the sound interface to the engine's SoundManager singleton. Callers see a voice only as
 * an opaque SoundVoice pointer, which is really the engine's SoundInstance and is cast back on the
 * way in. A voice must therefore come from CreateVoice of this same output. Playing, stopping and
 * setting the volume do nothing for a null voice.
 */
#include "Source/Game/Scene/SoundOutput.h"

#include "engine/platform/audio/SoundManager.h"

namespace Tunemoor {

namespace {

// SoundVoice is only declared in the header, so a voice has to pass through this cast before it
// can be used.
Gantry::SoundInstance* Instance(SoundVoice* voice) {
    return reinterpret_cast<Gantry::SoundInstance*>(voice);
}

class EngineSoundOutput final : public ISoundOutput {
public:
    SoundVoice* CreateVoice() override {
        return reinterpret_cast<SoundVoice*>(Sound().CreateSoundInstance());
    }
    void DestroyVoice(SoundVoice* voice) override { Sound().DestroySoundInstance(Instance(voice)); }
    void PlaySound(const char* eventName, SoundVoice* voice) override {
        if (voice != nullptr) Sound().PlaySound(eventName, Instance(voice), 0.0f);
    }
    bool IsPlaying(SoundVoice* voice) override { return voice != nullptr && Instance(voice)->IsPlaying(); }
    void StopVoice(SoundVoice* voice, float fadeSeconds) override {
        if (voice != nullptr) Instance(voice)->Stop(fadeSeconds);
    }
    void SetVoiceVolume(SoundVoice* voice, float volume) override {
        if (voice != nullptr) Instance(voice)->SetVolume(volume);
    }
    void SetMusicVolume(float volume) override { Sound().SetMusicVolume(volume); }
    void PlayMusic(const char* name) override { Sound().PlayMusic(name); }
    void PlayMusicFaded(const char* name, float seconds) override { Sound().PlayMusicFaded(name, seconds); }
    void CrossFadeMusic(const char* name, float seconds) override { Sound().CrossFadeMusic(name, seconds); }
    void StopMusic() override { Sound().StopMusic(); }
    uint32_t GetMusicHash() override { return Sound().GetMusicHash(); }

private:
    static Gantry::SoundManager& Sound() { return Gantry::SoundManager::GetInstance(); }
};

}  // namespace

// Built on the first call and kept until the program exits, so callers may hold on to the
// reference.
ISoundOutput& GetEngineSoundOutput() {
    static EngineSoundOutput output;
    return output;
}

}  // namespace Tunemoor
