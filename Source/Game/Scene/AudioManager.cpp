/*
 * Plays sound effects on a fixed pool of voices and runs the background music, both through one
 * ISoundOutput. The play calls end in PlaySoundEx, which takes the first free slot; a slot returns
 * to the pool when its sound is stopped or when Update finds it has ended. The music fades only
 * record a target, level and speed, and Update, called regularly with the elapsed seconds, moves
 * the volume and swaps the track. SetOutput has to come before the first GetInstance, because the
 * constructor binds the output for good.
 */
#include "Source/Game/Scene/AudioManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Source/Game/Content/BalanceSettings.h"
#include "Source/Game/Model/BandModel.h"
#include "Source/Game/State/SongRecord.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/text/HashName.h"

namespace Tunemoor {

namespace {

// Indexed by sound id; callers everywhere pass these numbers.
const char* const kSoundEvents[AudioManager::kSoundIdCount] = {
    "chart-position-spin",
    "chart-position-stop-final",
    "chart-position-stop",
    "chart-position-shuffle",
    "chart-position-close",
    "click-1",
    "critical-hit",
    "crowd-large-happy",
    "unit-sales-milestone-reached",
    "inspirado-spawn",
    "spa",
    "skyward-sprocket",
    "orchard-blade",
    "ridgeback-run",
    "vo_low_energy_yawn_001",
    "writing_country",
    "writing_metal",
    "writing_rock",
    "writing_electro",
    "writing_pop",
    "writing_urban",
    "writing_jazz",
    "writing_punk",
    "writing_world",
    "energy-drink",
    "gold-record",
    "instrument-assign-vocal",
    "instrument-assign-decks",
    "instrument-assign-trumpet",
    "instrument-assign-bass",
    "instrument-assign-drums",
    "instrument-assign-guitar",
    "instrument-assign-keys",
    "instrument-assign-writing",
    "instrument-assign-polish",
    "instrument-assigned",
    "chart-position-reveal",
    "collect-coin",
    "collect-fame",
    "collect-negative-fame",
    "collect-inspirado-1",
    "sales-complete",
    "energy-tab-regenerated",
    "energy-tab-spent",
    "ui_whoosh_in",
    "ui_whoosh_out",
    "tutorial_notification",
    "challenge-reward-added-to-hud",
    "challenge-reward-1",
    "challenge-reward-2",
    "challenge-reward-3",
    "challenge-level-up",
    "challenge-star-earned",
    "challenge-completed-notification",
    "collect-energy-drink",
    "coin-bag-drop",
    "reward_count_up",
    "reward_count_up",
    "reward_count_up",
    "reward_count_up",
    "generic-slam",
    "solo_catch_fire",
    "solo_light_on",
    "solo_point_earned",
    "solo_point_earned_2",
    "solo_point_earned_3",
    "solo_point_earned_4",
    "solo_points_collect",
    "solo_add_inspirado",
    "solo_complete",
    "training_level_up",
    "training_star_added_fill",
    "training_star_lands",
    "training_star_spawn",
    "training_star_spawn_fail",
    "generic_event_fail",
    "store_equipped",
    "store_expand_collapse_item",
    "store_description_open",
    "store_description_close",
    "store_purchase_succesful",
    "store_studio_reveal",
    "myband_musician_reveal",
    "myband_fire",
    "myband_hire",
    "myband_basement",
    "myband_retrieve",
    "myband_timer_reveal",
    "myband_tick",
    "myband_hurry",
    "generic-warning",
    "start_game_slot",
    "delete_profile",
    "number_one",
    "confetti",
    "mixer_unlock",
    "number_one_trophy",
    "songresults-muso-reveal-1",
    "songresults-muso-reveal-2",
    "songresults-muso-reveal-3",
    "songresults-muso-reveal-4",
    "songresults-muso-reveal-5",
    "songresults-muso-reveal-6",
    "songresults-muso-reveal",
    "songresults-points-reveal",
    "crowd-mediocre",
    "crowd-awesome",
    "crowd-bad",
    "start_game_slot",
    "songresults-stamp",
    "flames_reveal",
    "training_anim_dancing",
    "training_anim_gaming",
    "training_anim_photography_focus",
    "training_anim_photography_shutter_release",
    "training_anim_singing_shower",
    "training_anim_singing_street",
    "training_anim_travel_future",
    "training_anim_travel_jamaican_holiday",
    "training_anim_travel_space",
    "training_anim_alien_experiments_initial",
    "training_anim_alien_experiments_1",
    "training_anim_alien_experiments_2",
    "training_anim_alien_experiments_3",
    "training_anim_alien_experiments_4",
    "training_anim_alien_experiments_5",
    "training_anim_alien_experiments_6",
    "training_anim_meditation",
    "training_anim_metronome_1",
    "training_anim_metronome_234",
    "training_anim_tv_1",
    "training_anim_tv_2",
    "training_anim_tv_3",
    "training_anim_tv_4",
    "training_anim_boombox_play",
    "training_anim_boombox_rewind",
    "training_anim_studying",
    "intro_select_band_member",
    "intro_remove_band_member",
    "intro_band_member_pick_drop",
    "intro_band_members_drop",
    "intro_doors_open",
    "intro_confirm_band_name",
    "intro_band_reveal",
    "intro_hit",
    "intro_chant",
    "intro_climax",
    "fireworks_1",
    "fireworks_2",
    "fireworks_3",
    "genre_lyrics_match_bad",
    "genre_lyrics_match_average",
    "genre_lyrics_match_good",
    "genre_lyrics_confirm",
    "viral_popup_shown",
    "viral_event_decline",
    "viral_event_accept",
    "viral_ticker_pos_up",
    "viral_slammed_ticker_pos_up",
    "viral_ticker_pos_down",
    "random_event_good",
    "random_event_bad",
    "score_reveal",
    "wobble_component",
    "achievement_unlocked",
    "songresults-lyrics-match-good",
    "genre_match_bad",
    "royalties_received",
    "energy_drink_spawned",
    "pick_up_muso",
    "put_down_muso",
    "new_label_unlocked",
    "tutorial_finger_drag",
    "character_tap",
    "button_not_available",
    "button_not_available_padlock",
    "genre_lyrics_scroll",
    "coin_tally_up_lp",
    "coin_tally_up_stop",
    "coin_tally_down_lp",
    "coin_tally_down_stop",
    "coin_tally_up_lp",
    "coin_tally_up_stop",
    "coin_tally_down_lp",
    "coin_tally_down_stop",
    "ui-element-thump",
};

// One lookup row, shared by two tables that are searched differently: kGenreTracks ignores letter
// case, kWritingTracks does not.
struct GenreTrack {
    const char* genre;
    const char* track;
};

const GenreTrack kGenreTracks[] = {
    {"ballad", "music_ballad"},
    {"blues", "music_blues"},
    {"roots", "music_blues"},
    {"bluegrass", "music_bluegrass"},
    {"bollywood", "music_bollywood"},
    {"cabaret", "music_cabaret"},
    {"country", "music_country"},
    {"dance", "music_dance"},
    {"death metal", "music_death_metal"},
    {"disco", "music_disco"},
    {"drum and bass", "music_dnb"},
    {"dub", "music_dub_reggae"},
    {"dub step", "music_dubstep"},
    {"electro", "music_electro"},
    {"electronica", "music_electro"},
    {"electro pop", "music_electro_pop"},
    {"emo", "music_emo"},
    {"folk", "music_folk"},
    {"funk", "music_funk"},
    {"glam rock", "music_glam"},
    {"grunge", "music_grunge"},
    {"hardcore punk", "music_hardcore_punk"},
    {"hip hop", "music_hip_hop"},
    {"gangsta rap", "music_gangsta_rap"},
    {"jazz", "music_jazz"},
    {"latin", "music_latin"},
    {"math rock", "music_math_rock"},
    {"alt metal", "music_alt_metal"},
    {"metal", "music_metal"},
    {"punk", "music_punk"},
    {"rnb", "music_urban"},
    {"reggae", "music_reggae"},
    {"rock", "music_rock"},
    {"rockabilly", "music_rockabilly"},
    {"ska", "music_ska"},
    {"skate punk", "music_skater_punk"},
    {"soft rock", "music_soft_rock"},
    {"soul", "music_soul"},
    {"speed metal", "music_speed_metal"},
    {"stadium rock", "music_glam"},
    {"house", "music_techno"},
    {"techno", "music_techno"},
    {"trip hop", "music_trip_hop"},
    {"urban", "music_urban"},
    {"world", "music_world"},
    {"brit pop", "music_brit_pop"},
    {"kpop", "music_kpop"},
    {"jpop", "music_jpop"},
};

// Keys must match the display genre letter for letter; metal in lower case would miss its row and
// get music_writing_pop.
const GenreTrack kWritingTracks[] = {
    {"Metal", "music_writing_metal"},         {"Country", "music_writing_country"},
    {"Rock", "music_writing_rock"},           {"Urban", "music_writing_urban"},
    {"Jazz", "music_writing_jazz"},           {"Electronica", "music_writing_electro"},
    {"Electro Pop", "music_writing_electro"}, {"Punk", "music_writing_punk"},
    {"World Music", "music_writing_world"},
};

// Put before a track name for the output and for IsMusicPlaying; musicTarget_ holds names without
// it.
constexpr const char* kMusicPrefix = "Music/";
constexpr const char* kFrontendMusic = "music_frontend";
constexpr const char* kMenuMusic = "music_menu";
constexpr const char* kStudioMusic = "music_studio";

ISoundOutput* g_output = nullptr;
AudioManager* g_instance = nullptr;

// Looks up the manager on each call instead of keeping a reference, so it stays usable after
// DestroyInstance.
class GameAudioSeam final : public IGameAudio {
public:
    void PlaySound(int32_t soundId, int32_t limit) override {
        AudioManager::GetInstance().PlaySound(soundId, limit);
    }
};

}  // namespace

// Compares lengths first, so the sign gives no alphabetical order: zoo against abba returns 3 - 4
// = -1. The genre lookup needs only the 0 for equal apart from letter case. Neither pointer may be
// null.
int32_t CompareCStringsNoCase(const char* a, const char* b) {
    const size_t la = std::strlen(a), lb = std::strlen(b);
    if (la != lb) return static_cast<int32_t>(la) - static_cast<int32_t>(lb);
    for (size_t i = 0; i < la; ++i) {
        // tolower is undefined for negative values other than EOF, which bytes above 127 become
        // where char is signed.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return 0;
}

AudioManager& AudioManager::GetInstance() {
    if (g_instance == nullptr)
        g_instance = new AudioManager(g_output != nullptr ? *g_output : GetEngineSoundOutput());
    return *g_instance;
}

// Clearing the pointer lets the next GetInstance build a new manager, which then picks up the
// current g_output. References handed out earlier become invalid.
void AudioManager::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

// The output is not owned and must outlive the instance built on it, whose destructor still hands
// its voices back. Null selects the engine's output for the next instance.
void AudioManager::SetOutput(ISoundOutput* output) {
    g_output = output;
}

IGameAudio& AudioManager::GetGameAudio() {
    static GameAudioSeam seam;
    return seam;
}

// Different ids may name the same event, as the reward_count_up rows do; limits and stops go by
// id, so such sounds are counted and stopped separately.
const char* AudioManager::SoundEventName(int32_t soundId) {
    if (soundId < 0 || soundId >= kSoundIdCount) return nullptr;
    return kSoundEvents[soundId];
}

// The voices are created up front and reused, so the pool size caps how many sounds can play at
// once.
AudioManager::AudioManager(ISoundOutput& output) : output_(output) {
    for (VoiceSlot& slot : voices_) slot.instance = output_.CreateVoice();
}

AudioManager::~AudioManager() {
    for (VoiceSlot& slot : voices_) {
        if (slot.instance != nullptr) output_.DestroyVoice(slot.instance);
    }
}

SoundVoice* AudioManager::PlaySound(int32_t soundId, int32_t limit) {
    return PlaySoundEx(soundId, limit, false);
}

// The mark is what lets SetHeldVoiceVolume and StopHeldVoice act on the returned voice; they
// ignore one started by PlaySound.
SoundVoice* AudioManager::PlaySoundMarked(int32_t soundId, int32_t limit) {
    return PlaySoundEx(soundId, limit, true);
}

// Returns null for an unknown id, a limit already reached or a full pool; the sound is then
// dropped, not queued. A limit of 2 with two copies playing refuses the third, and a limit of 0 or
// less skips the count.
SoundVoice* AudioManager::PlaySoundEx(int32_t soundId, int32_t limit, bool mark) {
    const char* name = SoundEventName(soundId);
    if (name == nullptr) {
        // An id outside the table would read past it.
        Gantry::WarningPrint("AudioManager: no sound with id %d\n", soundId);
        return nullptr;
    }
    if (limit > 0) {
        int32_t playing = 0;
        for (VoiceSlot& slot : voices_) {
            if (slot.soundId == soundId && output_.IsPlaying(slot.instance)) ++playing;
        }
        if (playing >= limit) return nullptr;
    }
    for (VoiceSlot& slot : voices_) {
        // A slot whose sound has ended by itself stays taken until the next Update frees it.
        if (!slot.free) continue;
        output_.PlaySound(name, slot.instance);
        slot.free = false;
        slot.soundId = soundId;
        slot.marked = mark;
        return slot.instance;
    }
    return nullptr;
}

SoundVoice* AudioManager::PlaySoundAtVolume(int32_t soundId, int32_t limit, float volume) {
    SoundVoice* voice = PlaySoundEx(soundId, limit, false);
    if (voice != nullptr) output_.SetVoiceVolume(voice, volume);
    return voice;
}

// Voices are reused, so a caller's pointer outlives its sound. A slot that is free or now holds an
// unmarked sound gives null, which turns the caller's request into a no-op.
AudioManager::VoiceSlot* AudioManager::FindHeldSlot(SoundVoice* voice) {
    if (voice == nullptr) return nullptr;
    for (VoiceSlot& slot : voices_) {
        if (slot.instance == voice) return !slot.free && slot.marked ? &slot : nullptr;
    }
    return nullptr;
}

void AudioManager::SetHeldVoiceVolume(SoundVoice* voice, float volume) {
    if (FindHeldSlot(voice) != nullptr) output_.SetVoiceVolume(voice, volume);
}

void AudioManager::StopHeldVoice(SoundVoice* voice) {
    VoiceSlot* slot = FindHeldSlot(voice);
    if (slot == nullptr) return;
    output_.StopVoice(voice, 0.0f);
    slot->marked = false;
    slot->free = true;
    slot->soundId = -1;
}

// Stops each playing copy of the sound. The slot is free at once, without waiting for fadeSeconds,
// and its id goes to -1 so that limit counts pass over it.
void AudioManager::StopMatching(int32_t soundId, float fadeSeconds, bool clearMark) {
    for (VoiceSlot& slot : voices_) {
        if (slot.soundId != soundId || !output_.IsPlaying(slot.instance)) continue;
        output_.StopVoice(slot.instance, fadeSeconds);
        if (clearMark) slot.marked = false;
        slot.free = true;
        slot.soundId = -1;
    }
}

// May leave the mark set: FindHeldSlot also refuses free slots, and PlaySoundEx rewrites the mark
// on reuse.
void AudioManager::StopSound(int32_t soundId) {
    StopMatching(soundId, 0.0f, false);
}

void AudioManager::FadeOutSound(int32_t soundId, float fadeSeconds) {
    StopMatching(soundId, fadeSeconds, true);
}

// Muting only changes what the output gets; musicVolume_ keeps following the fades, so UnmuteMusic
// can send the level they have reached by then.
void AudioManager::ApplyMusicVolume() {
    output_.SetMusicVolume(muted_ ? 0.0f : musicVolume_);
}

bool AudioManager::IsMusicPlaying(const std::string& track) {
    return output_.GetMusicHash() == Gantry::HashName(track.c_str());
}

// Frees ended voices, then advances the music. A fade-out lowers fadeLevel_ by dt / fadeDuration_
// per call, so 0.01 for a dt of 0.03 in a 3 s fade; at 0 it starts musicTarget_ and turns into a
// one-second fade-in, which ends at 1 with kFadeIdle.
void AudioManager::Update(float dt) {
    for (VoiceSlot& slot : voices_) {
        if (!slot.free && !output_.IsPlaying(slot.instance)) {
            slot.free = true;
            slot.soundId = -1;
        }
    }
    if (fadeState_ == kFadingIn || fadeState_ == kFadingOut) {
        fadeDelay_ -= dt;
        if (fadeDelay_ < 0.0f) {
            musicVolume_ = fadeLevel_;
            const float step = dt / fadeDuration_;
            if (fadeState_ == kFadingOut) {
                fadeLevel_ -= step;
                if (fadeLevel_ <= 0.0f) {
                    fadeState_ = kFadingIn;
                    PlayMusicTrack(std::string(musicTarget_), 1, 0.0f);
                    fadeDuration_ = 1.0f;
                    // The level and volume are set after PlayMusicTrack because that call puts the
                    // volume at 1; without them the new track would not rise from near silence.
                    fadeLevel_ = dt;
                    musicVolume_ = dt;
                }
            } else {
                fadeLevel_ += step;
                if (fadeLevel_ >= 1.0f) {
                    fadeState_ = kFadeIdle;
                    musicVolume_ = 1.0f;
                }
            }
        }
    }
    // Serves FadeOutMusic at a fixed one-second rate. With dt 0.25 and no other fade the volume
    // goes 1, 0.75, 0.5, 0.25, 0, and the fifth call stops the music, as the level must fall below
    // 0.
    if (stopAfterFade_) {
        musicVolume_ = fadeLevel_;
        fadeLevel_ -= dt;
        if (fadeLevel_ < 0.0f) {
            stopAfterFade_ = false;
            output_.StopMusic();
        }
    }
    // A dt longer than a second can push the volume assigned at the track swap above 1.
    musicVolume_ = std::clamp(musicVolume_, 0.0f, 1.0f);
    ApplyMusicVolume();
}

// Mode 1 starts the track with PlayMusicFaded, other modes cross-fade to it. A track already
// playing is not restarted, only brought to full volume. fadeState_ is left alone, so a caller
// that wants a fade sets it.
void AudioManager::PlayMusicTrack(const std::string& name, int32_t mode, float fadeSeconds) {
    // Cancels a pending FadeOutMusic, which would otherwise stop the new track.
    stopAfterFade_ = false;
    const std::string track = kMusicPrefix + name;
    if (!IsMusicPlaying(track)) {
        if (mode == 1) {
            output_.PlayMusicFaded(track.c_str(), fadeSeconds);
        } else {
            output_.CrossFadeMusic(track.c_str(), fadeSeconds);
        }
    }
    musicVolume_ = 1.0f;
    ApplyMusicVolume();
}

void AudioManager::StartMenuMusic() {
    PlayMusicTrack(kMenuMusic, 0, 1.0f);
    // The front-end name is recorded on purpose: a following studio switch
    // then takes its immediate path.
    musicTarget_ = kFrontendMusic;
    fadeState_ = kFadingIn;
}

// The menu track starts in Update once the level reaches 0. fadeLevel_ is not reset, so a fade
// already under way carries on from its present level.
void AudioManager::FadeToMenuMusic() {
    fadeState_ = kFadingOut;
    musicTarget_ = kMenuMusic;
    fadeDelay_ = 0.0f;
    fadeDuration_ = 1.0f;
}

void AudioManager::FadeToFrontendMusic() {
    fadeState_ = kFadingOut;
    musicTarget_ = kFrontendMusic;
    fadeDelay_ = 0.0f;
    // Shortens only the way out; Update resets the duration to 1 for the fade-in.
    fadeDuration_ = 0.5f;
}

// Chooses by the last recorded target. From the front-end name it cross-fades at once; with the
// studio already the target it starts no track and only sets the fade-in; from another target,
// such as the menu after FadeToMenuMusic, it fades out over 3 s and lets Update swap. The
// immediate flag matters only in that last case, where it drops the configured delay.
void AudioManager::PlayStudioMusic(bool immediate) {
    if (musicTarget_ == kFrontendMusic) {
        PlayMusicTrack(kStudioMusic, 0, 1.0f);
        musicTarget_ = kStudioMusic;
        fadeState_ = kFadingIn;
    } else if (musicTarget_ == kStudioMusic) {
        fadeState_ = kFadingIn;
    } else {
        fadeState_ = kFadingOut;
        musicTarget_ = kStudioMusic;
        fadeDelay_ = immediate ? 0.0f : BalanceSettings::GetInstance()->studioMusicDelay;
        fadeDuration_ = 3.0f;
    }
}

// A null genre stops the music. Roots, in any letter case, finds its row and plays music_blues; an
// unlisted genre falls back to music_pop. If the track is already playing, it is not restarted.
void AudioManager::PlayGenreMusic(const char* genre, bool quiet) {
    if (genre == nullptr) {
        output_.StopMusic();
        return;
    }
    const char* track = "music_pop";
    for (const GenreTrack& row : kGenreTracks) {
        if (CompareCStringsNoCase(genre, row.genre) == 0) {
            track = row.track;
            break;
        }
    }
    const std::string name = std::string(kMusicPrefix) + track;
    musicVolume_ = quiet ? kQuietMusicVolume : 1.0f;
    ApplyMusicVolume();
    stopAfterFade_ = false;
    if (!IsMusicPlaying(name)) output_.PlayMusicFaded(name.c_str(), 1.0f);
}

void AudioManager::PlayWritingMusic(bool quiet, const std::string& displayGenre) {
    // A running fade would overwrite the quiet volume with fadeLevel_ at a later Update.
    fadeState_ = kFadeIdle;
    const char* track = "music_writing_pop";
    for (const GenreTrack& row : kWritingTracks) {
        if (displayGenre == row.genre) {
            track = row.track;
            break;
        }
    }
    const std::string name = std::string(kMusicPrefix) + track;
    if (!IsMusicPlaying(name)) output_.PlayMusic(name.c_str());
    musicVolume_ = quiet ? kQuietMusicVolume : 1.0f;
    ApplyMusicVolume();
}

// Without a current song the genre stays empty and matches no row, so the fallback
// music_writing_pop plays.
void AudioManager::PlayWritingMusic(bool quiet) {
    std::string genre;
    // The display genre is the song's genre group ("Metal", "World Music").
    if (const SongRecord* song = BandModel::GetInstance()->GetCurrentSong())
        genre = SuperGenreForMusic(song->genre.c_str());
    PlayWritingMusic(quiet, genre);
}

// Only arms the fade; Update lowers the level and stops the music after about a second, unless
// PlayMusicTrack or PlayGenreMusic cancels it first.
void AudioManager::FadeOutMusic() {
    fadeLevel_ = 1.0f;
    stopAfterFade_ = true;
}

void AudioManager::MuteMusic() {
    if (muted_) return;
    muted_ = true;
    output_.SetMusicVolume(0.0f);
}

void AudioManager::UnmuteMusic() {
    if (!muted_) return;
    muted_ = false;
    // The engine applies its 0.8 mixer factor to what it is given.
    output_.SetMusicVolume(musicVolume_);
}

}  // namespace Tunemoor
