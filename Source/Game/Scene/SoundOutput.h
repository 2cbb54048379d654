// What the audio manager asks of the engine's sound: voices it owns, named
// sound events and the music stream. The engine's SoundManager stands behind
// it in the game; tests put a recorder in its place.
#pragma once

#include <cstdint>

namespace Tunemoor {

struct SoundVoice;

class ISoundOutput {
public:
    virtual ~ISoundOutput() = default;
    virtual SoundVoice* CreateVoice() = 0;
    virtual void DestroyVoice(SoundVoice* voice) = 0;
    virtual void PlaySound(const char* eventName, SoundVoice* voice) = 0;
    virtual bool IsPlaying(SoundVoice* voice) = 0;
    virtual void StopVoice(SoundVoice* voice, float fadeSeconds) = 0;
    // 0 silent, 1 as authored.
    virtual void SetVoiceVolume(SoundVoice* voice, float volume) = 0;
    // The engine scales the music volume by its own mixer factor.
    virtual void SetMusicVolume(float volume) = 0;
    virtual void PlayMusic(const char* name) = 0;
    virtual void PlayMusicFaded(const char* name, float seconds) = 0;
    virtual void CrossFadeMusic(const char* name, float seconds) = 0;
    virtual void StopMusic() = 0;
    // The name hash of the last track the engine was told to play.
    virtual uint32_t GetMusicHash() = 0;
};

// The engine's SoundManager behind the interface.
ISoundOutput& GetEngineSoundOutput();

}  // namespace Tunemoor
