// The game's sound service: effects by name on an effects bus, music streamed
// on a music bus with cross-fades, both over the OpenAL output.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/memory/SmartPtr.h"
#include "engine/platform/audio/AudioMixer.h"
#include "engine/platform/audio/AudioSource.h"
#include "engine/platform/audio/OpenALMixerOut.h"

namespace Gantry {

// A handle on one playing sound.
class SoundInstance {
public:
    virtual ~SoundInstance();

    void Load(const char* name);
    void Play();
    // seconds > 0 fades out and leaves the bus when silent.
    void Stop(float seconds);
    void SetPitch(float octaves);
    void SetVolume(float volume);
    bool IsPlaying() const;
    void Release();

    AudioVoice* GetVoice() const { return m_voice.Get(); }
    SoundData* GetSound() const { return m_sound.Get(); }

private:
    SmartPtr<AudioVoice> m_voice;
    SmartPtr<SoundData> m_sound;
    // The voice's own volume, which a fade-out takes away and a new Play
    // gives back; every new voice starts at 1.
    float m_volume = 1.0f;
    bool m_removed = false;
    bool m_fadedOut = false;
};

class SoundManager {
public:
    static constexpr uint32_t kMaxEffectVoices = 32;
    static constexpr float kBusVolume = 0.8f;

    static SoundManager& GetInstance();

    virtual void Preload(const char* name);
    virtual void Unused1() {}
    virtual void Unused2() {}
    virtual void PauseSoundEffects();
    virtual void ResumeSoundEffects();
    virtual void PauseOutput();
    virtual void ResumeOutput();
    virtual int Unused3() { return 0; }
    // Called once the file systems are mounted; mixing starts with the output.
    virtual void Start() {}
    virtual ~SoundManager();

    // How the output Initialise makes paces its mixing: in real time (a
    // window's game, the default) or by the game's clock (a headless run),
    // then moved on by AdvanceOutput. Set before Initialise.
    void SetOutputPacing(MixPacing pacing) { m_pacing = pacing; }
    MixPacing GetOutputPacing() const { return m_pacing; }
    // The game's clock moved on by this many seconds: an output paced by it
    // mixes and plays them. Nothing for a real-time output.
    void AdvanceOutput(double seconds);
    // Over the process's real-time OpenAL output, or a new one paced by the
    // game's clock. The bank path and size are not used.
    bool Initialise(const char* bankPath, uint32_t size, uint32_t flags);
    // The same over another output (tests drive a plain AudioMixerOut by hand).
    bool InitialiseWithOutput(AudioMixerOut* output);
    // Drops the buses, the output and every cached sound (tests).
    void Shutdown();

    // Effects load whole from "sound/<name>.ogg" and stay cached by name.
    SmartPtr<BufferedAudioSource> FindSound(const char* name);
    static SmartPtr<BufferedAudioSource> LoadSound(const char* path, bool streamed);

    SoundInstance* CreateSoundInstance();
    void DestroySoundInstance(SoundInstance* instance);
    // The last two arguments are not used.
    void PlaySound(const char* name, SoundInstance* instance, float pitch, int unused1 = 0, int unused2 = 64);

    void SetSoundEffectsVolume(float volume);
    void SetMusicVolume(float volume);
    void PlayMusic(const char* name);
    void PlayMusicFaded(const char* name, float seconds);
    void CrossFadeMusic(const char* name, float seconds);
    void PlayMusicTrack(const char* name, float seconds);
    void StopMusic();
    void Update(float) {}

    AudioMixerOut* GetOutput() const { return m_output.Get(); }
    AudioSubMixer* GetEffectsBus() const { return m_effectsBus.Get(); }
    AudioSubMixer* GetMusicBus() const { return m_musicBus.Get(); }
    AudioVoice* GetEffectsBusVoice() const { return m_effectsBusVoice.Get(); }
    AudioVoice* GetMusicBusVoice() const { return m_musicBusVoice.Get(); }
    uint32_t GetMusicHash() const { return m_musicHash; }
    float GetSoundEffectsVolume() const { return m_effectsVolume; }
    float GetMusicVolume() const { return m_musicBusVolume / kBusVolume; }
    size_t GetCachedSoundCount() const;

private:
    SoundManager();

    std::vector<SoundInstance*> m_instances;
    uint32_t m_musicHash = 0;
    SmartPtr<AudioMixerOut> m_output;
    MixPacing m_pacing = MixPacing::kRealTime;
    SmartPtr<AudioSubMixer> m_effectsBus;
    SmartPtr<AudioSubMixer> m_musicBus;
    SmartPtr<AudioVoice> m_effectsBusVoice;
    SmartPtr<AudioVoice> m_musicBusVoice;
    float m_effectsVolume = 1.0f;
    // What the music bus voice was set to, so that a cross-fade keeps it.
    float m_musicBusVolume = kBusVolume;
};

}  // namespace Gantry
