// The main thread plays, stops and changes voices while the output thread
// mixes. Short here; `make test-tsan` runs it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/platform/audio/AudioTestMounts.h"
#include "engine/platform/audio/OpenALMixerOut.h"
#include "engine/platform/audio/SoundManager.h"

namespace {

TEST(AudioRace, MainThreadChangesVoicesWhileTheOutputMixes) {
    AudioTest::Mounts mounts;
    Gantry::SoundManager& manager = Gantry::SoundManager::GetInstance();
    Gantry::SmartPtr<Gantry::OpenALMixerOut> out(new Gantry::OpenALMixerOut());
    ASSERT_TRUE(manager.InitialiseWithOutput(out.Get()));
    manager.PlayMusic("music/a");
    Gantry::SoundInstance* instance = manager.CreateSoundInstance();
    const uint64_t start = out->GetFillCount();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int round = 0;
    // Both goals must be met, ten more fills and 50 rounds, so a fast output still faces every
    // kind of change below. The deadline ends the loop if the output stalls, and the fill check
    // after it then fails.
    while ((out->GetFillCount() < start + 10 || round < 50) && std::chrono::steady_clock::now() < deadline) {
        manager.PlaySound(round % 2 ? "click" : "pop", nullptr, 0.0f);
        manager.PlaySound("click", instance, (round % 3) * 0.5f);
        instance->SetVolume(0.2f * (round % 5));
        // Rounds 0, 8, 16 stop with a 0.05 s fade, and rounds 4, 12, 20 stop at once.
        if (round % 4 == 0) instance->Stop(round % 8 ? 0.0f : 0.05f);
        manager.SetSoundEffectsVolume((round % 10) / 10.0f);
        manager.SetMusicVolume((round % 7) / 7.0f);
        // Round 5 fades to music/b, round 21 back to music/a, round 37 to music/b again, so each
        // fade really changes the track.
        if (round % 16 == 5) manager.CrossFadeMusic(round % 32 < 16 ? "music/b" : "music/a", 0.1f);
        // Effects stay paused for two rounds, 10 to 12 and 35 to 37, while new sounds are still
        // being started.
        if (round % 25 == 10) manager.PauseSoundEffects();
        if (round % 25 == 12) manager.ResumeSoundEffects();
        (void)instance->IsPlaying();
        (void)manager.GetEffectsBus()->GetVoiceCount();
        ++round;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(out->GetFillCount(), start + 10);
    manager.DestroySoundInstance(instance);
    manager.Shutdown();
    out.Reset();
}

}  // namespace
