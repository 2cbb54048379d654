// The audio manager over the engine's real sound manager, mixing on OpenAL
// Soft's null backend (the test environment sets ALSOFT_DRIVERS=null).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Source/Game/Scene/AudioManager.h"
#include "Source/Game/Scene/SoundOutput.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"
#include "engine/platform/audio/SoundManager.h"

namespace Tunemoor {
namespace {

class AudioManagerSmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = new Gantry::StdioFileSource;
        source_->SetBasePath(TUNEMOOR_SCENE_AUDIO, true);
        Gantry::FileSystem::GetInstance().AddSource(source_, Gantry::HashName("data"), 6);
        AudioManager::SetOutput(nullptr);  // the engine's sound manager
    }
    void TearDown() override {
        AudioManager::DestroyInstance();
        Gantry::SoundManager::GetInstance().Shutdown();
        Gantry::FileSystem::GetInstance().RemoveSource(source_);
    }

    Gantry::StdioFileSource* source_ = nullptr;
};

TEST_F(AudioManagerSmokeTest, PlaysSoundsAndMusicOnTheNullBackend) {
    Gantry::SoundManager& sound = Gantry::SoundManager::GetInstance();
    ASSERT_TRUE(sound.Initialise("", 0, 0));
    sound.Start();
    AudioManager& audio = AudioManager::GetInstance();
    SoundVoice* voice = audio.PlaySound(9, AudioManager::kNoLimit);
    ASSERT_NE(voice, nullptr);
    // The effect (0.2 s) ends on the mixing thread, which then lets its voice go.
    ISoundOutput& output = GetEngineSoundOutput();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output.IsPlaying(voice) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(output.IsPlaying(voice));
    audio.FadeToMenuMusic();
    for (int frame = 0; frame < 150; ++frame) audio.Update(1.0f / 60.0f);  // 2.5 s: past the menu fade
    EXPECT_EQ(sound.GetMusicHash(), Gantry::HashName("Music/music_menu"));
    audio.MuteMusic();
    EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.0f);
    audio.UnmuteMusic();
    audio.StopSound(9);
    EXPECT_EQ(audio.GetSlotSoundId(0), -1);

    // A slot that once played quietly plays its next sound at full volume.
    auto volume = [](SoundVoice* v) {
        return reinterpret_cast<Gantry::SoundInstance*>(v)->GetVoice()->GetRequestedState().volume;
    };
    SoundVoice* quiet = audio.PlaySoundAtVolume(9, AudioManager::kNoLimit, 0.25f);
    ASSERT_NE(quiet, nullptr);
    EXPECT_FLOAT_EQ(volume(quiet), 0.25f);
    audio.StopSound(9);
    SoundVoice* next = audio.PlaySound(9, AudioManager::kNoLimit);
    ASSERT_EQ(next, quiet);
    EXPECT_FLOAT_EQ(volume(next), 1.0f);
    audio.StopSound(9);
}

}  // namespace
}  // namespace Tunemoor
