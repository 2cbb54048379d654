/*
 * Drives the audio manager with a recording sound output and compares what reached it: music calls
 * as strings, volumes, and the fade lengths passed when voices stop. The manager is a singleton
 * with a fixed number of voice slots, filled from slot 0 upwards, so a test can name the slot a
 * sound landed in. Delays and music fades move on through Update, so time here is simply the sum
 * of the dt steps a test feeds in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingSoundOutput.h"
#include "Source/Game/Scene/AudioManager.h"

namespace Tunemoor {

namespace {

class AudioManagerTest : public ::testing::Test {
protected:
    RecordingSoundOutput sound;
    // Looks the instance up on each call instead of keeping a reference, because one test destroys
    // it.
    AudioManager& Audio() { return AudioManager::GetInstance(); }
};

TEST_F(AudioManagerTest, LimitsCountPlayingCopiesOfAnId) {
    EXPECT_NE(Audio().PlaySound(9, 1), nullptr);
    EXPECT_EQ(Audio().PlaySound(9, 1), nullptr);
    EXPECT_NE(Audio().PlaySound(9, 0), nullptr);
    // The refused request leaves no record and takes no slot: the second accepted copy sits in
    // slot 1.
    EXPECT_EQ(sound.played, (std::vector<std::string>{"inspirado-spawn", "inspirado-spawn"}));
    EXPECT_EQ(Audio().GetSlotSoundId(1), 9);
    // A finished copy no longer counts.
    sound.SilenceAll();
    // No Update has run since the voices fell silent, so the limit counts copies that still sound,
    // not slots still held.
    EXPECT_NE(Audio().PlaySound(9, 1), nullptr);
}

TEST_F(AudioManagerTest, AllSlotsBusyUntilUpdateFreesThem) {
    for (int i = 0; i < AudioManager::kVoiceCount; ++i) ASSERT_NE(Audio().PlaySound(5, -1), nullptr) << i;
    EXPECT_EQ(Audio().PlaySound(5, -1), nullptr);
    sound.SilenceAll();
    // Silence alone does not free a slot; the next Update does.
    EXPECT_EQ(Audio().PlaySound(5, -1), nullptr);
    Audio().Update(0.016f);
    EXPECT_NE(Audio().PlaySound(5, -1), nullptr);
}

TEST_F(AudioManagerTest, IdsOutsideTheTablePlayNothing) {
    // 186 is one past 185, the highest id with a name.
    for (int id : {-1, 186, 100000}) EXPECT_EQ(Audio().PlaySound(id, -1), nullptr) << id;
    EXPECT_TRUE(sound.played.empty());
    EXPECT_STREQ(AudioManager::SoundEventName(185), "ui-element-thump");
    EXPECT_STREQ(AudioManager::SoundEventName(108), "start_game_slot");
}

TEST_F(AudioManagerTest, StopAndFadeFreeTheMatchingSlots) {
    Audio().PlaySoundMarked(7, -1);
    Audio().PlaySound(8, -1);
    // The slot and its mark are cleared within this call; the output alone carries the 0.5 s fade.
    // StopSound does the same with a fade of 0.
    Audio().FadeOutSound(7, 0.5f);
    EXPECT_EQ(Audio().GetSlotSoundId(0), -1);
    EXPECT_FALSE(Audio().IsSlotMarked(0));
    Audio().StopSound(8);
    EXPECT_EQ(sound.stopFades, (std::vector<float>{0.5f, 0.0f}));
    EXPECT_EQ(Audio().GetSlotSoundId(1), -1);
}

// Runs the manager for `seconds` in steps of dt; returns the music calls made.
void RunFor(AudioManager& audio, float seconds, float dt) {
    // The small margin absorbs rounding in the summed t, which could otherwise add a step: 2.0 s
    // at 0.1 gives exactly twenty updates.
    for (float t = 0; t < seconds - 1e-4f; t += dt) audio.Update(dt);
}

// A held voice takes its volume and stops at once; once its slot went to
// another sound, the old handle leaves that sound alone.
TEST_F(AudioManagerTest, AHeldVoiceTakesVolumesUntilItStops) {
    auto* drum = reinterpret_cast<RecordingSoundOutput::Voice*>(Audio().PlaySoundMarked(143, -1));
    ASSERT_NE(drum, nullptr);
    Audio().SetHeldVoiceVolume(reinterpret_cast<SoundVoice*>(drum), 0.25f);
    EXPECT_FLOAT_EQ(drum->volume, 0.25f);
    Audio().StopHeldVoice(reinterpret_cast<SoundVoice*>(drum));
    EXPECT_FALSE(drum->playing);
    EXPECT_EQ(sound.stopFades, std::vector<float>{0.0f});
    EXPECT_FALSE(Audio().IsSlotMarked(0));
    EXPECT_EQ(Audio().GetSlotSoundId(0), -1);

    auto* chant = reinterpret_cast<RecordingSoundOutput::Voice*>(Audio().PlaySoundAtVolume(145, -1, 0.6f));
    // Both handles are now the same pointer, so the address cannot tell the sounds apart. The new
    // sound was started without a mark, unlike the drum.
    ASSERT_EQ(chant, drum) << "the freed slot plays the next sound";
    EXPECT_FLOAT_EQ(chant->volume, 0.6f);
    Audio().SetHeldVoiceVolume(reinterpret_cast<SoundVoice*>(drum), 0.0f);
    Audio().StopHeldVoice(reinterpret_cast<SoundVoice*>(drum));
    EXPECT_FLOAT_EQ(chant->volume, 0.6f);
    EXPECT_TRUE(chant->playing);
    // A null handle must be accepted, as PlaySound returns null when it refuses.
    Audio().SetHeldVoiceVolume(nullptr, 1.0f);
}

TEST_F(AudioManagerTest, MenuToStudioWaitsFadesOutThenIn) {
    Audio().FadeToMenuMusic();
    RunFor(Audio(), 2.0f, 0.1f);
    ASSERT_EQ(sound.music.back(), "faded Music/music_menu 0.0");
    EXPECT_EQ(Audio().GetFadeState(), AudioManager::kFadeIdle);
    sound.music.clear();

    Audio().PlayStudioMusic(false);
    RunFor(Audio(), 4.9f, 0.1f);
    EXPECT_TRUE(sound.music.empty());
    EXPECT_FLOAT_EQ(Audio().GetMusicVolume(), 1.0f);
    RunFor(Audio(), 3.0f, 0.1f);  // 5 s delay over: 3 s fade-out
    // 4.9 + 3.0 = 7.9 s after the request, 0.1 s of the fade is left; the next 0.3 s crosses 8 s
    // and switches the track.
    EXPECT_LT(Audio().GetMusicVolume(), 0.1f);
    RunFor(Audio(), 0.3f, 0.1f);
    ASSERT_EQ(sound.music.size(), 1u);
    EXPECT_EQ(sound.music[0], "faded Music/music_studio 0.0");
    EXPECT_EQ(Audio().GetFadeState(), AudioManager::kFadingIn);
    RunFor(Audio(), 1.1f, 0.1f);
    EXPECT_EQ(Audio().GetFadeState(), AudioManager::kFadeIdle);
    EXPECT_FLOAT_EQ(sound.volumes.back(), 1.0f);
}

TEST_F(AudioManagerTest, AfterStartMenuMusicTheStudioSwitchIsImmediate) {
    Audio().StartMenuMusic();
    // The target is a name of its own, not the path played: the output receives Music/music_menu.
    EXPECT_EQ(Audio().GetMusicTarget(), "music_frontend");
    Audio().PlayStudioMusic(false);
    // No Update has run, so both switches were made inside the calls.
    EXPECT_EQ(sound.music,
              (std::vector<std::string>{"cross Music/music_menu 1.0", "cross Music/music_studio 1.0"}));
    Audio().PlayStudioMusic(false);  // already the target: only fades in
    EXPECT_EQ(Audio().GetFadeState(), AudioManager::kFadingIn);
    EXPECT_EQ(sound.music.size(), 2u);
}

TEST_F(AudioManagerTest, GenreAndWritingTables) {
    struct {
        const char* genre;
        const char* expected;
    } genres[] = {{"Stadium Rock", "faded Music/music_glam 1.0"},
                  {"Polka", "faded Music/music_pop 1.0"},
                  {"DUB STEP", "faded Music/music_dubstep 1.0"}};
    for (auto g : genres) {
        Audio().PlayGenreMusic(g.genre, false);
        EXPECT_EQ(sound.music.back(), g.expected) << g.genre;
    }
    // Differs from "DUB STEP" only in case, so it resolves to the running track and just the
    // volume changes.
    Audio().PlayGenreMusic("Dub Step", true);  // already playing: not restarted
    EXPECT_EQ(sound.music.size(), 3u);
    EXPECT_FLOAT_EQ(sound.volumes.back(), AudioManager::kQuietMusicVolume);
    Audio().PlayGenreMusic(nullptr, false);
    EXPECT_EQ(sound.music.back(), "stop");

    // Unlike the genre table, this lookup minds case: "metal" gets the pop track.
    struct {
        const char* genre;
        const char* expected;
    } writing[] = {{"Metal", "play Music/music_writing_metal 0.0"},
                   {"metal", "play Music/music_writing_pop 0.0"},
                   {"Electro Pop", "play Music/music_writing_electro 0.0"},
                   {"World Music", "play Music/music_writing_world 0.0"}};
    for (auto w : writing) {
        Audio().PlayWritingMusic(false, w.genre);
        EXPECT_EQ(sound.music.back(), w.expected) << w.genre;
    }
}

TEST_F(AudioManagerTest, MutedSendsZeroAndUnmuteRestoresTheVolume) {
    Audio().PlayGenreMusic("rock", true);
    Audio().MuteMusic();
    EXPECT_TRUE(Audio().IsMuted());
    sound.volumes.clear();
    Audio().Update(0.1f);
    Audio().PlayGenreMusic("jazz", false);
    // One zero comes from Update and one from PlayGenreMusic. The jazz call still replaces the
    // remembered quiet volume, so unmuting sends 1.0.
    EXPECT_EQ(sound.volumes, (std::vector<float>{0.0f, 0.0f}));
    Audio().UnmuteMusic();
    // The engine's own 0.8 mixer factor applies to this value.
    EXPECT_FLOAT_EQ(sound.volumes.back(), 1.0f);
    // Not muted any more, so nothing is sent and the count stays at three.
    Audio().UnmuteMusic();
    EXPECT_EQ(sound.volumes.size(), 3u);
}

TEST_F(AudioManagerTest, FadeOutMusicRampsForOneSecondThenStops) {
    Audio().FadeOutMusic();
    RunFor(Audio(), 0.9f, 0.1f);
    EXPECT_TRUE(sound.music.empty());
    RunFor(Audio(), 0.3f, 0.1f);
    // Updates went on after the ramp ended, yet the stop was sent once.
    EXPECT_EQ(sound.music, (std::vector<std::string>{"stop"}));
    EXPECT_FALSE(Audio().IsStoppingAfterFade());
}

TEST_F(AudioManagerTest, DestroyReleasesEveryVoice) {
    Audio();
    AudioManager::DestroyInstance();
    // No sound was played, so the voices exist from the manager's creation on.
    EXPECT_EQ(sound.destroyed, AudioManager::kVoiceCount);
}

TEST(CompareCStringsNoCaseTest, LengthFirstThenCaseless) {
    EXPECT_EQ(CompareCStringsNoCase("Rock", "rOCK"), 0);
    EXPECT_EQ(CompareCStringsNoCase("Rock", "Rocks"), -1);
    EXPECT_LT(CompareCStringsNoCase("abc", "abd"), 0);
}

}  // namespace

}  // namespace Tunemoor
