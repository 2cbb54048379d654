#include "engine/platform/audio/SoundManager.h"

#include <gtest/gtest.h>

#include "engine/core/text/HashName.h"
#include "engine/platform/audio/AudioTestMounts.h"

namespace {

using Gantry::SmartPtr;
using Gantry::SoundManager;

// The manager over an output driven pass by pass.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        output = SmartPtr<Gantry::AudioMixerOut>(new Gantry::AudioMixerOut(true));
        const float angles[2] = {0.785398f, -0.785398f};
        output->SetChannelAngles(2, angles);
    }
    void TearDown() override { manager.Shutdown(); }
    void Init() { ASSERT_TRUE(manager.InitialiseWithOutput(output.Get())); }
    void Pass() { output->MixPass(1764); }
    // Peak of the right channel in the last pass.
    int Peak() const {
        int peak = 0;
        for (uint32_t i = 0; i < 1764; ++i)
            peak = std::max(peak, std::abs(int(output->GetBuffer()[i * 2 + 1])));
        return peak;
    }
    double Level(double frequency) const {
        return AudioTest::ToneLevel(output->GetBuffer(), 1764, 2, 1, frequency);
    }

    AudioTest::Mounts mounts;
    SmartPtr<Gantry::AudioMixerOut> output;
    SoundManager& manager = SoundManager::GetInstance();
};

TEST_F(SoundManagerTest, InitialisePreloadsTheListAndSetsBusVolumes) {
    // Text after the last comma is not a name; a missing file loads nothing.
    mounts.Write("sfx/info.txt", "click,pop,missing,tail");
    Init();
    EXPECT_EQ(manager.GetCachedSoundCount(), 2u);
    EXPECT_FLOAT_EQ(manager.GetEffectsBusVoice()->GetRequestedState().volume, 0.8f);
    EXPECT_FLOAT_EQ(manager.GetMusicBusVoice()->GetRequestedState().volume, 0.8f);
    manager.SetSoundEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(manager.GetEffectsBusVoice()->GetRequestedState().volume, 0.4f);
    EXPECT_FLOAT_EQ(manager.GetSoundEffectsVolume(), 0.5f);
    // Found sounds are decoded once and kept.
    EXPECT_EQ(manager.FindSound("click").Get(), manager.FindSound("CLICK").Get());
    EXPECT_FALSE(manager.FindSound("missing"));
    EXPECT_FALSE(manager.FindSound(nullptr));
}

TEST_F(SoundManagerTest, EffectPlaysOnceToItsEndAtTheBusVolume) {
    Init();
    manager.PlaySound("click", nullptr, 0.0f);
    Pass();
    EXPECT_EQ(manager.GetEffectsBus()->GetVoiceCount(), 1u);
    // A 0.5 sine through the effects bus voice at 0.8.
    EXPECT_NEAR(Peak(), 16384 * 0.8, 600);
    int passes = 1;
    while (manager.GetEffectsBus()->GetVoiceCount() > 0 && passes < 20) {
        Pass();
        ++passes;
    }
    EXPECT_EQ(passes, 6);  // 8820 frames are five passes, dropped at the sixth
    Pass();
    EXPECT_EQ(Peak(), 0);
}

TEST_F(SoundManagerTest, InstancesRestartStopAndFadeOut) {
    Init();
    Gantry::SoundInstance* instance = manager.CreateSoundInstance();
    manager.PlaySound("pop", instance, 1.0f);  // 22.05 kHz stereo, pitch an octave up
    Pass();
    EXPECT_TRUE(instance->IsPlaying());
    EXPECT_GT(Peak(), 1000);
    instance->Play();  // restarts the same voice
    instance->Play();
    Pass();
    EXPECT_EQ(manager.GetEffectsBus()->GetVoiceCount(), 1u);
    Pass();
    Pass();
    EXPECT_TRUE(instance->IsPlaying());
    Pass();
    EXPECT_FALSE(instance->IsPlaying());  // 8820 frames at pitch 2 last 2.5 passes

    instance->Play();
    instance->Stop(0);
    EXPECT_FALSE(instance->IsPlaying());
    instance->Play();  // stop and play in one frame plays from the start
    Pass();
    EXPECT_TRUE(instance->IsPlaying());

    instance->Stop(0.02f);
    Pass();
    Pass();
    EXPECT_FALSE(instance->IsPlaying());
    instance->Play();  // a faded-out instance is heard again
    Pass();
    EXPECT_GT(Peak(), 1000);
    manager.DestroySoundInstance(instance);
    Pass();
    EXPECT_EQ(manager.GetEffectsBus()->GetVoiceCount(), 0u);
}

TEST_F(SoundManagerTest, EveryNewVoiceStartsAtFullVolume) {
    Init();
    Gantry::SoundInstance* instance = manager.CreateSoundInstance();
    auto volume = [&] { return instance->GetVoice()->GetRequestedState().volume; };
    instance->SetVolume(0.3f);  // no sound yet: nothing to set
    manager.PlaySound("pop", instance, 0.0f);
    EXPECT_FLOAT_EQ(volume(), 1.0f);
    instance->SetVolume(0.3f);
    EXPECT_FLOAT_EQ(volume(), 0.3f);
    // A faded-out voice played again comes back at its own volume...
    instance->Stop(0.02f);
    instance->Play();
    EXPECT_FLOAT_EQ(volume(), 0.3f);
    // ...but the next sound on the instance is a new voice.
    manager.PlaySound("click", instance, 0.0f);
    EXPECT_FLOAT_EQ(volume(), 1.0f);
    manager.DestroySoundInstance(instance);
}

TEST_F(SoundManagerTest, UnknownSoundsAndTheVoiceLimit) {
    Init();
    Gantry::SoundInstance* instance = manager.CreateSoundInstance();
    instance->Load("nothing");
    instance->Play();
    instance->SetVolume(0.5f);
    instance->Stop(1.0f);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(instance->GetVoice(), nullptr);
    manager.DestroySoundInstance(instance);
    manager.DestroySoundInstance(nullptr);

    for (int i = 0; i < 40; ++i) manager.PlaySound("click", nullptr, 0.0f);
    EXPECT_EQ(manager.GetEffectsBus()->GetVoiceCount(), 32u);
    Pass();
    EXPECT_EQ(manager.GetEffectsBus()->GetVoiceCount(), 32u);
    manager.PauseSoundEffects();
    Pass();
    Pass();
    EXPECT_EQ(Peak(), 0);
    manager.ResumeSoundEffects();
    Pass();
    EXPECT_GE(Peak(), 32767);  // 32 loud voices saturate
}

TEST_F(SoundManagerTest, MusicWithoutFadeReplacesTheTrack) {
    Init();
    manager.PlayMusic("music/a");
    EXPECT_EQ(manager.GetMusicHash(), Gantry::HashNameN("music/a", 7));
    Pass();
    Pass();
    EXPECT_GT(Level(225), 3000);
    manager.PlayMusic("music/b");
    Pass();
    Pass();
    EXPECT_LT(Level(225), 100);
    // The right channel plays the tone of the track's first channel, at 0.8.
    EXPECT_NEAR(Level(350), 16384 * 0.8, 800);
    EXPECT_EQ(manager.GetMusicBus()->GetVoiceCount(), 1u);
    manager.PlayMusic("music/none");  // a track that does not load leaves silence
    Pass();
    EXPECT_EQ(Peak(), 0);
    manager.PlayMusic("music/b");
    manager.StopMusic();
    EXPECT_EQ(manager.GetMusicHash(), 0u);
    Pass();
    EXPECT_EQ(manager.GetMusicBus()->GetVoiceCount(), 0u);
}

TEST_F(SoundManagerTest, CrossFadeKeepsTheMusicVolume) {
    Init();
    manager.SetMusicVolume(0.5f);
    manager.PlayMusic("music/a");
    Pass();
    Pass();
    const double before = Level(225);
    EXPECT_NEAR(before, 16384 * 0.4, 500);
    Gantry::AudioVoice* oldBusVoice = manager.GetMusicBusVoice();
    SmartPtr<Gantry::AudioVoice> keepOld(oldBusVoice);
    manager.CrossFadeMusic("music/b", 2.0f);
    EXPECT_NE(manager.GetMusicBusVoice(), oldBusVoice);
    EXPECT_FLOAT_EQ(manager.GetMusicBusVoice()->GetRequestedState().volume, 0.4f);
    // 2 s are 50 passes: levels at the start, the middle and the end.
    double oldLevels[3], newLevels[3];
    int passes = 0;
    for (int p = 1; p <= 52; ++p) {
        Pass();
        ++passes;
        const int slot = p == 2 ? 0 : (p == 25 ? 1 : (p == 52 ? 2 : -1));
        if (slot >= 0) {
            oldLevels[slot] = Level(225);
            newLevels[slot] = Level(350);
        }
    }
    EXPECT_NEAR(oldLevels[0], before, before * 0.1);
    EXPECT_LT(newLevels[0], before * 0.1);
    EXPECT_NEAR(oldLevels[1], before * 0.5, before * 0.1);
    EXPECT_NEAR(newLevels[1], before * 0.5, before * 0.1);
    EXPECT_LT(oldLevels[2], 100);
    EXPECT_NEAR(newLevels[2], before, before * 0.05);
    // The old track's voice has left once silent.
    EXPECT_FALSE(oldBusVoice->IsInMixer());
    EXPECT_EQ(manager.GetMusicBus()->GetVoiceCount(), 1u);
}

}  // namespace
