// The game's front door to sound: sound ids to sound events on 32 owned
// voices, limits per id, and the screens' music with its timed fades.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Model/BandModelSeams.h"
#include "Source/Game/Scene/SoundOutput.h"

namespace Tunemoor {

// Texts of different lengths differ by their length difference; otherwise a
// case-insensitive comparison of that many characters.
int32_t CompareCStringsNoCase(const char* a, const char* b);

class AudioManager {
public:
    static constexpr int32_t kVoiceCount = 32;
    static constexpr int32_t kSoundIdCount = 186;
    static constexpr int32_t kNoLimit = -1;
    static constexpr float kQuietMusicVolume = 0.3f;

    enum FadeState : int32_t { kFadeIdle = 0, kFadingIn = 1, kFadingOut = 2 };

    // Created on first use with the output set by SetOutput, else the engine's.
    static AudioManager& GetInstance();
    static void DestroyInstance();
    // Which output the next instance uses (tests); null goes back to the engine.
    static void SetOutput(ISoundOutput* output);

    // The event name of a sound id, or null for an id outside the table.
    static const char* SoundEventName(int32_t soundId);

    SoundVoice* PlaySound(int32_t soundId, int32_t limit);
    SoundVoice* PlaySoundMarked(int32_t soundId, int32_t limit);
    SoundVoice* PlaySoundEx(int32_t soundId, int32_t limit, bool mark);
    // A one-shot voice at the volume (0 to 1).
    SoundVoice* PlaySoundAtVolume(int32_t soundId, int32_t limit, float volume);
    // A held voice is one PlaySoundMarked returned; once it stopped and its
    // slot went to another sound these calls leave that sound alone.
    void SetHeldVoiceVolume(SoundVoice* voice, float volume);
    void StopHeldVoice(SoundVoice* voice);
    void StopSound(int32_t soundId);
    void FadeOutSound(int32_t soundId, float fadeSeconds);
    void Update(float dt);

    void PlayMusicTrack(const std::string& name, int32_t mode, float fadeSeconds);
    void StartMenuMusic();
    void FadeToMenuMusic();
    void FadeToFrontendMusic();
    void PlayStudioMusic(bool immediate);
    void PlayGenreMusic(const char* genre, bool quiet);
    // The band's display genre (its song's genre group); empty when no song is under way.
    void PlayWritingMusic(bool quiet, const std::string& displayGenre);
    void PlayWritingMusic(bool quiet);
    void FadeOutMusic();
    void MuteMusic();
    void UnmuteMusic();

    // The game model's seam to this manager (BandModel::SetSeams); its
    // second argument is the play limit.
    static IGameAudio& GetGameAudio();

    // State, for tests and diagnostics.
    bool IsMuted() const { return muted_; }
    int32_t GetFadeState() const { return fadeState_; }
    float GetFadeLevel() const { return fadeLevel_; }
    float GetMusicVolume() const { return musicVolume_; }
    const std::string& GetMusicTarget() const { return musicTarget_; }
    bool IsStoppingAfterFade() const { return stopAfterFade_; }
    int32_t GetSlotSoundId(int32_t slot) const { return voices_[slot].soundId; }
    bool IsSlotMarked(int32_t slot) const { return voices_[slot].marked; }

private:
    explicit AudioManager(ISoundOutput& output);
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    struct VoiceSlot {
        SoundVoice* instance = nullptr;
        int32_t soundId = -1;
        bool free = true;
        bool marked = false;
    };

    void ApplyMusicVolume();
    VoiceSlot* FindHeldSlot(SoundVoice* voice);
    bool IsMusicPlaying(const std::string& track);
    void StopMatching(int32_t soundId, float fadeSeconds, bool clearMark);

    ISoundOutput& output_;
    VoiceSlot voices_[kVoiceCount];
    bool muted_ = false;
    bool stopAfterFade_ = false;
    float fadeLevel_ = 1.0f;
    std::string musicTarget_;
    float fadeDelay_ = 0.0f;
    float fadeDuration_ = 1.0f;
    int32_t fadeState_ = kFadeIdle;
    float musicVolume_ = 1.0f;
};

}  // namespace Tunemoor
