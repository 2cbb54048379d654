// What the screens ask of the studio scene (IHubStudio, declared beside the
// scene), the audio, the particles and the app's sharing. The game plugs the live ones in at
// start-up (the studio once its scene exists); tests put recorders in their
// place. A missing seam is skipped, so the screens run headless.
#pragma once

#include <cstdint>
#include <string>

#include "Source/Game/Scene/StudioSceneSeams.h"
#include "engine/core/math/Vector.h"

namespace Tunemoor {

struct SongRecord;
struct SoundVoice;

class IScreenAudio {
public:
    virtual ~IScreenAudio() = default;
    // limit: -1 no limit; otherwise at most that many voices of the sound.
    virtual void PlaySound(int32_t soundId, int32_t limit) = 0;
    virtual void PlayMenuMusic() = 0;
    // The title screen's music, after the current music fades out.
    virtual void PlayFrontendMusic() = 0;
    virtual void PlayStudioMusic(bool immediate) = 0;
    // Quiet (volume 0.3) under a screen, full when the screen has gone.
    virtual void PlayWritingMusic(bool quiet) = 0;
    virtual void PlayGenreMusic(const std::string& genre, bool quiet) = 0;
    // The music fades out over one second and stops.
    virtual void FadeOutMusic() = 0;
    // A kept voice (a looping training sound) that FadeOutSound can end;
    // null when none was free.
    virtual SoundVoice* PlaySoundMarked(int32_t soundId, int32_t limit) = 0;
    virtual void PlaySoundAtVolume(int32_t soundId, int32_t limit, float volume) = 0;
    // Only a voice PlaySoundMarked returned, while it is still held.
    virtual void SetHeldVoiceVolume(SoundVoice* voice, float volume) = 0;
    virtual void StopHeldVoice(SoundVoice* voice) = 0;
    // Every playing voice of the sound fades out over the seconds.
    virtual void FadeOutSound(int32_t soundId, float seconds) = 0;
};

// Most effects run against the UI's x axis; a few (the band reveal's spot
// lights and fireworks) turn another way.
inline constexpr Gantry::Vector2 kEffectAgainstX{-1.0f, 0.0f};

class IScreenEffects {
public:
    virtual ~IScreenEffects() = default;
    virtual void StartEffect(const char* effect, const char* instance, int32_t layer,
                             const Gantry::Vector3& position, const Gantry::Vector2& direction) = 0;
    virtual void StopEffect(const char* instance) = 0;
    virtual void SetEffectOption(const char* instance, int32_t option) = 0;
    // Moves a running effect (flames follow their buttons every frame).
    virtual void MoveEffect(const char* instance, const Gantry::Vector3& position) = 0;
};

enum class ShareNetwork { Facebook, Twitter };

// Posts a song to a social network through the app's providers. The post
// goes out and is forgotten: no result comes back to the screen. name: what
// the player typed, or null for the song's own name.
class IScreenSharing {
public:
    virtual ~IScreenSharing() = default;
    virtual void PostToFacebook(const SongRecord* song, const char* name) = 0;
    virtual void PostToTwitter(const SongRecord* song, const char* name) = 0;
};

struct ScreenSeams {
    IHubStudio* studio = nullptr;
    IScreenAudio* audio = nullptr;
    IScreenEffects* effects = nullptr;
    IScreenSharing* sharing = nullptr;
};

// The controller the screens open under, as the shared steps see it: the
// main hub fills it, so a step finds the seams without knowing the hub.
class IScreenHost {
public:
    virtual ~IScreenHost() = default;
    virtual const ScreenSeams& GetSeams() const = 0;
};

// The live audio manager and particle manager.
IScreenAudio& GetLiveScreenAudio();
IScreenEffects& GetLiveScreenEffects();

// Sound ids of the game's sound table that the hub plays.
enum HubSound : int32_t {
    kSoundCollectInspirado = 40,
    kSoundWhooshIn = 44,
    kSoundWhooshOut = 45,
    kSoundCollectEnergyDrink = 54,
    kSoundFlamesReveal = 110,
    kSoundCoinTallyUp = 177,
    kSoundCoinTallyDown = 179,
    kSoundFameTallyUp = 181,
    kSoundFameTallyDown = 183,
};

}  // namespace Tunemoor
