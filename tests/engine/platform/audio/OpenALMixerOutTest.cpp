/*
 * Runs the OpenAL output and follows it through its counters of fills, loop passes and source
 * starts. With the default pacing a thread does the work, so the tests poll with WaitFor for
 * whatever that thread brings about. With game clock pacing nothing moves until AdvanceClock is
 * called, so exact counts can be checked at once. The last test changes the process environment
 * and depends on OpenAL not having chosen a backend yet.
 */
#include "engine/platform/audio/OpenALMixerOut.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/platform/audio/AudioSession.h"
#include "engine/platform/audio/AudioTestSources.h"

namespace {

using Gantry::OpenALMixerOut;
using Gantry::SmartPtr;

// Polls a condition the output thread brings about; fails after 10 s.
template <class F>
bool WaitFor(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the clock, so one that already holds succeeds without a
    // sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Loop passes the thread makes without the fill count moving.
bool LoopsWithoutFilling(OpenALMixerOut& out, int passes) {
    const uint64_t fills = out.GetFillCount();
    for (int i = 0; i < passes; ++i) {
        // The count is taken before Wake, so the pass that Wake causes cannot be missed. The first
        // increase may come from a pass already under way, which is why callers ask for several.
        const uint64_t loops = out.GetLoopCount();
        out.Wake();
        if (!WaitFor([&] { return out.GetLoopCount() > loops; })) return false;
    }
    return out.GetFillCount() == fills;
}

// The level is constant, with no oscillation: these tests care how long a voice lasts, not how it
// sounds.
SmartPtr<AudioTest::FakeSource> Tone(uint32_t frames, int16_t level) {
    return SmartPtr<AudioTest::FakeSource>(new AudioTest::FakeSource(std::vector<int16_t>(frames, level), 1));
}

TEST(OpenALMixerOut, NullBackendPlaysAVoiceToItsEndAndJoins) {
    SmartPtr<OpenALMixerOut> out(new OpenALMixerOut());
    EXPECT_EQ(out->GetChannelCount(), 2u);
    ASSERT_TRUE(WaitFor([&] { return out->GetFillCount() >= 3; }));
    EXPECT_TRUE(out->HasDevice());
    // The mix needs no effect sends; each would cost every OpenAL voice room.
    EXPECT_EQ(out->GetAuxiliarySendCount(), 0);
    SmartPtr<Gantry::SoundData> sound(new Gantry::SoundData(Tone(4000, 1000).Get(), "tone"));
    SmartPtr<Gantry::AudioVoice> voice = out->CreateVoice(sound.Get());
    EXPECT_TRUE(voice->IsInMixer());
    EXPECT_TRUE(WaitFor([&] { return !voice->IsInMixer(); }));  // 4000 frames end within three passes
    EXPECT_GE(out->GetPlayCount(), 1u);
    out.Reset();  // stops and joins the thread
}

TEST(OpenALMixerOut, PauseStopsTheRefillAndResumeRestartsTheSource) {
    SmartPtr<OpenALMixerOut> out(new OpenALMixerOut());
    ASSERT_TRUE(WaitFor([&] { return out->GetFillCount() >= 3; }));
    out->Pause();
    // Pause is carried out by the thread, so the fill count is only sure to stand still once
    // IsSuspended answers true.
    ASSERT_TRUE(WaitFor([&] { return out->IsSuspended(); }));
    EXPECT_TRUE(LoopsWithoutFilling(*out, 3));
    // Five buffers hold 200 ms: after a longer pause the source has run dry.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Taken before Resume, so that the restart of the dry source shows as a higher play count.
    // Refilling buffers alone would not raise it.
    const uint64_t plays = out->GetPlayCount();
    out->Resume();
    EXPECT_TRUE(WaitFor([&] { return !out->IsSuspended() && out->GetPlayCount() > plays; }));
    const uint64_t fills = out->GetFillCount();
    EXPECT_TRUE(WaitFor([&] { return out->GetFillCount() > fills + 2; }));
}

TEST(OpenALMixerOut, InterruptionSuspendsUntilItEnds) {
    SmartPtr<OpenALMixerOut> out(new OpenALMixerOut());
    ASSERT_TRUE(WaitFor([&] { return out->GetFillCount() >= 3; }));
    // The listener returns once the thread has suspended the context.
    Gantry::AudioSession::Interrupt(true);
    // No polling is needed here, unlike after Interrupt(false) below, where the thread returns to
    // kRunning in its own time.
    EXPECT_EQ(out->GetInterruptionState(), OpenALMixerOut::kSuspended);
    EXPECT_TRUE(out->IsSuspended());
    EXPECT_TRUE(LoopsWithoutFilling(*out, 3));
    Gantry::AudioSession::Interrupt(false);
    EXPECT_TRUE(WaitFor([&] { return out->GetInterruptionState() == OpenALMixerOut::kRunning; }));
    const uint64_t fills = out->GetFillCount();
    EXPECT_TRUE(WaitFor([&] { return out->GetFillCount() > fills + 2; }));
}

TEST(OpenALMixerOut, OtherAudioFadesTheBusOnly) {
    SmartPtr<OpenALMixerOut> out(new OpenALMixerOut());
    ASSERT_TRUE(WaitFor([&] { return out->GetFillCount() >= 3; }));
    Gantry::AudioVoice* bus = out->GetBusVoice();
    // 441000 frames are ten seconds, so the effect does not run out while the bus fades.
    SmartPtr<Gantry::SoundData> sound(new Gantry::SoundData(Tone(441000, 1000).Get(), "effect"));
    SmartPtr<Gantry::AudioVoice> effect = out->CreateVoice(sound.Get());
    Gantry::AudioSession::SetOtherAudioPlaying(true);
    EXPECT_TRUE(WaitFor([&] {
        auto s = bus->GetRequestedState();
        // The bus must be heading for 0 at a rate of -2; adding 2 leaves only the rounding error
        // to compare.
        return s.volumeTarget == 0.0f && std::fabs(s.volumeRate + 2.0f) < 1e-4f;
    }));
    EXPECT_EQ(effect->GetRequestedState().volume, 1.0f);
    Gantry::AudioSession::SetOtherAudioPlaying(false);
    EXPECT_TRUE(WaitFor([&] {
        auto s = bus->GetRequestedState();
        // The rate may be positive while the bus is still rising, or zero if it has already
        // arrived.
        return s.volumeTarget == 1.0f && s.volumeRate >= 0.0f;
    }));
    EXPECT_EQ(effect->GetRequestedState().volume, 1.0f);
}

TEST(OpenALMixerOut, PacedByTheGameClockItMixesOnlyWhatTheClockMovesOn) {
    SmartPtr<OpenALMixerOut> out(new OpenALMixerOut(Gantry::MixPacing::kGameClock));
    EXPECT_FALSE(out->IsRunning());
    SmartPtr<Gantry::SoundData> sound(new Gantry::SoundData(Tone(Gantry::kMixRate, 1000).Get(), "second"));
    SmartPtr<Gantry::AudioVoice> voice = out->CreateVoice(sound.Get());
    // The first step opens the loopback device and queues its five buffers.
    out->AdvanceClock(0.01);
    ASSERT_TRUE(out->HasDevice());
    EXPECT_EQ(out->GetAuxiliarySendCount(), 0);
    EXPECT_EQ(out->GetFillCount(), OpenALMixerOut::kBufferCount);
    EXPECT_GE(out->GetPlayCount(), 1u);
    // 100 ms of real time would play two whole buffers if the device followed the wall clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(out->GetFillCount(), OpenALMixerOut::kBufferCount) << "it mixed without the clock";
    EXPECT_TRUE(voice->IsInMixer());

    // Each buffer the clock plays is mixed again; the rest waits for more steps.
    out->AdvanceClock(0.09);  // 4410 frames: two buffers and a part
    // The 441 frames of the first step carry over: 441 + 3969 = 4410, which holds two whole
    // buffers, 3528 frames, and leaves 882 waiting.
    EXPECT_EQ(out->GetClockFrames(), 2u * OpenALMixerOut::kBufferFrames);
    EXPECT_EQ(out->GetFillCount(), OpenALMixerOut::kBufferCount + 2);
    EXPECT_TRUE(voice->IsInMixer());
    out->AdvanceClock(1.0);
    EXPECT_FALSE(voice->IsInMixer());

    // Paused, the clock owes the device nothing; resumed, it plays again.
    out->Pause();
    const uint64_t fills = out->GetFillCount();
    // A second is 25 buffers, so any paused time that was counted would show clearly in the fill
    // count, here or after Resume.
    out->AdvanceClock(1.0);
    EXPECT_TRUE(out->IsSuspended());
    EXPECT_EQ(out->GetFillCount(), fills);
    out->Resume();
    // 0.04 s is 1764 frames, exactly one buffer.
    out->AdvanceClock(0.04);
    EXPECT_FALSE(out->IsSuspended());
    EXPECT_EQ(out->GetFillCount(), fills + 1);
}

}  // namespace

namespace {

TEST(OpenALMixerOut, WithoutADeviceEverythingStillAnswers) {
    // The variable is not restored, so it also holds for whatever runs later in this process. It
    // must be set before the output is created.
    setenv("ALSOFT_DRIVERS", "nosuchbackend", 1);
    SmartPtr<OpenALMixerOut> out(new OpenALMixerOut());
    // One finished pass shows that the thread is running before HasDevice is asked.
    ASSERT_TRUE(WaitFor([&] { return out->GetLoopCount() >= 1; }));
    if (out->HasDevice()) GTEST_SKIP() << "OpenAL chose its backend earlier in this process";
    SmartPtr<AudioTest::FakeSource> tone(new AudioTest::FakeSource(std::vector<int16_t>(100, 1), 1));
    SmartPtr<Gantry::SoundData> sound(new Gantry::SoundData(tone.Get(), "tone"));
    EXPECT_TRUE(out->CreateVoice(sound.Get()));
    out->Pause();
    out->Resume();
    Gantry::AudioSession::Interrupt(true);  // returns: the thread still moves the state on
    EXPECT_EQ(out->GetInterruptionState(), OpenALMixerOut::kSuspended);
    Gantry::AudioSession::Interrupt(false);
    EXPECT_TRUE(WaitFor([&] { return out->GetInterruptionState() == OpenALMixerOut::kRunning; }));
    // The state changes above all went through, yet nothing was mixed, because there is no device
    // to queue buffers on.
    EXPECT_EQ(out->GetFillCount(), 0u);
}

}  // namespace
