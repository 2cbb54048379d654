/*
 * Checks the software mixer by driving it one pass at a time and comparing exact samples. Sounds
 * play as voices: changes made to a voice take effect at the next pass, which advances the voices,
 * updates them, renders, and folds the mono buffer into the stereo output. Mono voices are summed
 * in a buffer of their own, while stereo sounds go to the output channels by angle. A sub-mixer is
 * played as a voice itself, and the last tests call the mixing kernels and frame conversions
 * directly.
 */
#include "engine/platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/audio/AudioTestSources.h"

#include <fstream>
#include <iterator>

namespace {

using AudioTest::FakeSource;
using Gantry::AudioMixer;
using Gantry::AudioVoice;
using Gantry::SmartPtr;
using Gantry::SoundData;

// Plus and minus pi/4 in radians: output channel 0 is left and channel 1 is right.
const float kStereo[2] = {0.785398f, -0.785398f};

// A stereo mixer driven by hand, pass by pass.
struct Mixer {
    Mixer() : mixer(new AudioMixer()) { mixer->SetChannelAngles(2, kStereo); }
    // The order matters: voices first move on by the frames of the previous pass, then take up
    // their changes, and only then render. So a voice stays where its last pass began until the
    // next call, and a sound that has run out leaves one pass later. The first call advances by 0.
    void Pass(uint32_t frames) {
        mixer->AdvanceVoices(lastFrames);
        mixer->UpdateVoices();
        mixer->Render(frames, true);
        mixer->FoldMono();
        lastFrames = frames;
    }
    int16_t Left(uint32_t frame) const { return mixer->GetBuffer()[frame * 2]; }
    int16_t Right(uint32_t frame) const { return mixer->GetBuffer()[frame * 2 + 1]; }
    // The new voice is pending until the next pass updates the mixer.
    SmartPtr<AudioVoice> Play(FakeSource* source) {
        SmartPtr<SoundData> sound(new SoundData(source, "fake"));
        return mixer->CreateVoice(sound.Get());
    }
    SmartPtr<AudioMixer> mixer;
    uint32_t lastFrames = 0;
};

SmartPtr<FakeSource> Mono(std::vector<int16_t> samples, uint32_t loop = Gantry::kNoLoop) {
    return SmartPtr<FakeSource>(new FakeSource(std::move(samples), 1, 44100, loop));
}

// Voice a plays at half volume and b at full. The third frame sums to 15000 + 30000 = 45000 and
// the fourth to -45000, both beyond 16 bits, so they stop at the limits instead of wrapping.
TEST(AudioMixer, MonoVoiceGainSaturationAndFold) {
    Mixer m;
    SmartPtr<AudioVoice> a = m.Play(Mono({1000, -1001, 30000, -30000}).Get());
    a->SetVolume(0.5f);
    SmartPtr<AudioVoice> b = m.Play(Mono({0, 0, 30000, -30000}).Get());
    m.Pass(4);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 500);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[1], -501);  // (g * s) >> 16 floors
    EXPECT_EQ(m.mixer->GetMonoBuffer()[2], 32767);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[3], -32768);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.Left(i), m.mixer->GetMonoBuffer()[i]);
        EXPECT_EQ(m.Right(i), m.mixer->GetMonoBuffer()[i]);
    }
    m.Pass(4);  // both sounds ended: they leave the mixer
    m.Pass(4);
    EXPECT_EQ(m.mixer->GetVoiceCount(), 0u);
    EXPECT_FALSE(a->IsInMixer());
}

TEST(AudioMixer, StereoChannelsLandOnTheirAngle) {
    Mixer m;
    // Interleaved samples: two frames with 1000 in channel 0 and -2000 in channel 1.
    SmartPtr<FakeSource> stereo(new FakeSource({1000, -2000, 1000, -2000}, 2));
    m.Play(stereo.Get());
    m.Pass(2);
    // Channel 0 plays at -pi/4, the second output channel; channel 1 at +pi/4.
    EXPECT_EQ(m.Left(0), -2000);
    EXPECT_EQ(m.Right(0), 1000);
    EXPECT_EQ(m.Left(1), -2000);
    // Shows why the samples above are exact: the other output channel is pi/2 away, and its weight
    // is far too small to give even one step of the 16-bit gain.
    EXPECT_LT(std::exp(-5.0 * std::pow(1.5707963 / 0.234112, 2)), 1e-90);
}

TEST(AudioMixer, VolumeRampStepsPerFrameAndEndsInsideThePass) {
    Mixer m;
    SmartPtr<AudioVoice> v = m.Play(Mono(std::vector<int16_t>(1000, 10000)).Get());
    v->FadeVolume(0.0f, 1.0f, 100.0f / 44100.0f);  // reaches 1 at frame 100
    m.Pass(200);
    const int16_t* mono = m.mixer->GetMonoBuffer();
    EXPECT_EQ(mono[0], 0);
    // After 50 steps the gain is 50 * 655 = 32750, and 32750 * 10000 >> 16 is 4997. Rounding the
    // step down leaves the ramp slightly short at frame 99; from frame 100 the exact target is
    // used.
    EXPECT_EQ(mono[50], 4997);  // gain step floor(0.01 * 65536) = 655
    EXPECT_LT(mono[99], 10000);
    EXPECT_EQ(mono[100], 10000);
    EXPECT_EQ(mono[199], 10000);
    // The applied state moves on only when the next pass advances the voice, so the finished ramp
    // shows up here.
    m.Pass(10);
    EXPECT_FLOAT_EQ(v->GetAppliedState().volume, 1.0f);
    EXPECT_EQ(v->GetAppliedState().volumeRate, 0.0f);

    // A ramp that would end within 2 frames snaps to its target at once.
    v->FadeVolume(1.0f, 0.5f, 2.0f / 44100.0f);
    m.Pass(10);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 5000);
    EXPECT_FLOAT_EQ(v->GetAppliedState().volume, 0.5f);
}

TEST(AudioMixer, FadeOutWithStopWhenSilentEndsTheVoice) {
    Mixer m;
    // Loops from frame 0, so the sound cannot run out by itself; only the finished fade can end
    // the voice.
    SmartPtr<AudioVoice> v = m.Play(Mono(std::vector<int16_t>(44100, 10000), 0).Get());
    m.Pass(1764);
    v->FadeVolumeTo(0.0f, 0.5f);
    v->SetStopWhenSilent();
    int passes = 0;
    // The limit of 40 passes keeps a voice that never stops from hanging the test.
    while (v->IsInMixer() && passes < 40) {
        m.Pass(1764);
        ++passes;
    }
    // 0.5 s is 12.5 passes of 1764 frames.
    EXPECT_GE(passes, 13);
    EXPECT_LE(passes, 14);
    EXPECT_EQ(m.mixer->GetVoiceCount(), 0u);
}

// The sound is 1000 frames long and loops to 200. The second pass starts at 990, so it plays 10
// frames up to the end and then 20 from the loop point, which leaves the third pass at 220.
TEST(AudioMixer, LoopWrapsInsideAPass) {
    Mixer m;
    SmartPtr<FakeSource> source = Mono(AudioTest::Ramp(1000), 200);
    m.Play(source.Get());
    m.Pass(990);
    m.Pass(30);
    const int16_t* mono = m.mixer->GetMonoBuffer();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(mono[i], 990 + i);
    for (int i = 10; i < 30; ++i) EXPECT_EQ(mono[i], 200 + i - 10);
    m.Pass(1);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 220);
}

TEST(AudioMixer, PitchTwoConsumesTwoFramesPerFrame) {
    Mixer m;
    SmartPtr<AudioVoice> v = m.Play(Mono(AudioTest::Ramp(100)).Get());
    // The value set is not the speed factor itself: 1.0 makes the voice take two source frames for
    // each output frame.
    v->SetPitch(1.0f);
    m.Pass(10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m.mixer->GetMonoBuffer()[i], 2 * i);
    m.Pass(10);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 20);
    int passes = 2;
    while (v->IsInMixer()) {
        m.Pass(10);
        ++passes;
    }
    EXPECT_EQ(passes, 6);  // 100 frames in 50 output frames, dropped at the next advance
}

// StopAll drops the queued voice at once but lets the active one go only at the next update. A
// voice added after the call is not affected, so it is the only one heard in the next pass.
TEST(AudioMixer, StopAllKeepsLaterAddsAndRemoveDropsPending) {
    Mixer m;
    SmartPtr<FakeSource> s = Mono(std::vector<int16_t>(10000, 100));
    SmartPtr<AudioVoice> a = m.Play(s.Get());
    m.Pass(10);
    SmartPtr<AudioVoice> queued = m.Play(s.Get());
    m.mixer->StopAll();
    SmartPtr<AudioVoice> later = m.Play(s.Get());
    EXPECT_EQ(m.mixer->GetVoiceCount(), 2u);  // one active as of the last update, one pending
    m.Pass(10);
    EXPECT_EQ(m.mixer->GetVoiceCount(), 1u);
    EXPECT_FALSE(a->IsInMixer());
    EXPECT_TRUE(later->IsInMixer());
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 100);

    // One voice is removed while still pending and the other while playing; neither may be heard
    // in the pass that follows.
    SmartPtr<AudioVoice> removed = m.Play(s.Get());
    m.mixer->RemoveVoice(removed.Get());
    m.mixer->RemoveVoice(later.Get());
    m.Pass(10);
    EXPECT_EQ(m.mixer->GetVoiceCount(), 0u);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 0);
}

TEST(AudioMixer, AddingAVoiceTwiceBeforeAPassPlaysItOnce) {
    Mixer m;
    SmartPtr<FakeSource> s = Mono(std::vector<int16_t>(10000, 100));
    SmartPtr<AudioVoice> v = m.Play(s.Get());
    m.mixer->AddVoice(v.Get());
    m.Pass(10);
    // A voice mixed twice would give 200.
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 100);
    m.Pass(10);
    EXPECT_TRUE(v->IsInMixer());
    EXPECT_EQ(m.mixer->GetVoiceCount(), 1u);
}

TEST(AudioMixer, PausedVoiceHoldsItsPosition) {
    Mixer m;
    SmartPtr<AudioVoice> v = m.Play(Mono(AudioTest::Ramp(1000)).Get());
    m.Pass(10);
    v->SetPaused(true);
    EXPECT_TRUE(v->IsPauseRequested());
    m.Pass(10);
    // A paused voice stays in the mixer but adds silence.
    EXPECT_EQ(m.mixer->GetMonoBuffer()[5], 0);
    v->SetPaused(false);
    m.Pass(10);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 10);  // the paused pass consumed nothing
    v->Rewind();
    m.Pass(10);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[0], 0);
}

// Gains multiply along the way: the mono sound gives 8000 * 0.5 * 0.5 = 2000 and the stereo one
// 4000 * 0.5 = 2000. The mono part reaches both sides through the fold, so each side sums to 4000.
TEST(AudioSubMixer, ForwardsWithTheBusGainIntoItsTarget) {
    Mixer m;
    SmartPtr<Gantry::AudioSubMixer> bus(new Gantry::AudioSubMixer());
    SmartPtr<AudioVoice> busVoice = m.mixer->CreateVoice(bus.Get());
    busVoice->SetVolume(0.5f);
    SmartPtr<SoundData> mono(new SoundData(Mono(std::vector<int16_t>(1000, 8000)).Get(), "mono"));
    SmartPtr<AudioVoice> inner = bus->CreateVoice(mono.Get());
    inner->SetVolume(0.5f);
    SmartPtr<FakeSource> stereo(new FakeSource(std::vector<int16_t>(2000, 4000), 2));
    SmartPtr<SoundData> st(new SoundData(stereo.Get(), "stereo"));
    bus->CreateVoice(st.Get());
    m.Pass(10);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[3], 2000);
    EXPECT_EQ(m.Left(3), 2000 + 2000);
    EXPECT_EQ(m.Right(3), 2000 + 2000);
    EXPECT_TRUE(m.mixer->HasMono());
    EXPECT_TRUE(m.mixer->HasMultichannel());
    // The sub-mix advances with its voice.
    m.Pass(1000);
    m.Pass(10);
    // Both inner sounds are 1000 frames long and 1010 were rendered before the last pass, whose
    // advance removes them from the bus.
    EXPECT_EQ(bus->GetVoiceCount(), 0u);

    std::string text = m.mixer->Describe();
    // A result of 0 from rfind with position 0 means the text starts with this. The voice's
    // address varies, so only the text on either side of it is compared.
    EXPECT_EQ(text.rfind("<AudioMixer>\r\n<ActiveVoice ptr=\"0x", 0), 0u);
    EXPECT_NE(text.find("\"><AudioMixer>\r\n</AudioMixer>\r\n</ActiveVoice>\r\n</AudioMixer>\r\n"),
              std::string::npos);
}

TEST(AudioSubMixer, BusRampEndingMidPassContinuesTheSubMix) {
    Mixer m;
    SmartPtr<Gantry::AudioSubMixer> bus(new Gantry::AudioSubMixer());
    SmartPtr<AudioVoice> busVoice = m.mixer->CreateVoice(bus.Get());
    // The samples count up from 100, so each value shows which source frame was played.
    bus->CreateVoice(SmartPtr<SoundData>(new SoundData(Mono(AudioTest::Ramp(1000, 100)).Get(), "r")).Get());
    busVoice->FadeVolume(0.5f, 1.0f, 50.0f / 44100.0f);
    m.Pass(100);
    // After the ramp ends at frame 50 the sub-mix goes on from frame 50.
    EXPECT_EQ(m.mixer->GetMonoBuffer()[60], 160);
    EXPECT_EQ(m.mixer->GetMonoBuffer()[99], 199);
}

// The same file is opened twice, once streamed and once decoded whole, and the streamed output
// must match the whole one byte for byte. That catches gaps or repeats where one streamed block
// meets the next.
TEST(AudioMixer, StreamedOggLoopsAtItsTaggedFrame) {
    std::ifstream in(std::string(TUNEMOOR_AUDIO_FIXTURES) + "/tone22k_loop.ogg", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SmartPtr<Gantry::OggFileSource> a(new Gantry::OggFileSource()), b(new Gantry::OggFileSource());
    ASSERT_TRUE(a->OpenMemory(bytes));
    ASSERT_TRUE(b->OpenMemory(bytes));
    SmartPtr<Gantry::BufferedAudioSource> streamed = Gantry::BuildAudioChain(a.Get(), true);
    SmartPtr<Gantry::BufferedAudioSource> whole = Gantry::BuildAudioChain(b.Get(), false);
    ASSERT_EQ(streamed->GetLength(), 88200u);
    ASSERT_EQ(streamed->GetLoopStart(), 44100u);
    Mixer m;
    m.mixer->CreateVoice(SmartPtr<SoundData>(new SoundData(streamed.Get(), "loop")).Get());
    const int16_t* reference = whole->GetFrames(0, 88200);
    for (int pass = 0; pass < 50; ++pass) {
        m.Pass(1764);
        ASSERT_EQ(std::memcmp(m.mixer->GetMonoBuffer(), reference + pass * 1764, 1764 * 2), 0) << pass;
    }
    // 50 passes are the whole sound: the next one starts again at frame 44100.
    m.Pass(1764);
    EXPECT_EQ(std::memcmp(m.mixer->GetMonoBuffer(), reference + 44100, 1764 * 2), 0);
}

TEST(AudioMixer, KernelsUseFixedPointGainPositionAndPanWeight) {
    SmartPtr<AudioMixer> mixer(new AudioMixer());
    const float angles[2] = {0.0f, 0.1f};
    mixer->SetChannelAngles(2, angles);
    // No voices are added, so this only sets up a pass of 8 frames for the kernels below to write
    // into.
    mixer->Render(8, true);
    const std::vector<int16_t> ramp = AudioTest::Ramp(16, 1000, 1000);
    // Pitch 1.5 in 8.24 steps: source frames 0, 1, 3, 4, 6, 7, 9, 10.
    mixer->MixPanned(0, 8, 1, ramp.data(), 0.0f, 1.0f, 0.0f, 1.5f, 0.0f);
    const int expected[8] = {0, 1, 3, 4, 6, 7, 9, 10};
    // The second channel is 0.1 rad off: weight e^(-5 (0.1 / 0.234112)^2).
    const int64_t gain = int64_t(std::floor(std::exp(-5.0 * std::pow(0.1 / 0.234112, 2)) * 65536));
    // The first output channel lies on the sound's own angle and gets the full gain; the second
    // gets a weight of about 0.4, rounded down to 16 bits of fraction.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mixer->GetBuffer()[i * 2], ramp[expected[i]]) << i;
        EXPECT_EQ(mixer->GetBuffer()[i * 2 + 1], (gain * ramp[expected[i]]) >> 16) << i;
    }
    // A count past the pass is cut; a start past it mixes nothing.
    mixer->MixMono(6, 10, 2, ramp.data(), 1.0f, 0.0f, 1.0f, 0.0f);
    mixer->MixMono(8, 1, 1, ramp.data(), 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(mixer->GetMonoBuffer()[6], 1000);
    EXPECT_EQ(mixer->GetMonoBuffer()[7], 3000);
}

TEST(AudioFrames, NeededAndOutputFrameConversions) {
    EXPECT_EQ(Gantry::FramesNeeded(100, 1, 0), 100u);
    EXPECT_EQ(Gantry::FramesNeeded(100, 2, 0), 201u);
    // The pitch rises by 441 a second, so over 100 frames at 44100 it goes from 1 to 2. The need
    // is the same as for a steady pitch of 2, enough for the fastest point of the ramp.
    EXPECT_EQ(Gantry::FramesNeeded(100, 1, 441), 201u);
    EXPECT_EQ(Gantry::OutputFramesFor(100, 1, 0), 100u);
    // The other way round: 11 source frames at pitch 2 last for 5 whole output frames.
    EXPECT_EQ(Gantry::OutputFramesFor(11, 2, 0), 5u);
    EXPECT_EQ(Gantry::OutputFramesFor(0, 2, 0), 0u);
    EXPECT_GT(Gantry::OutputFramesFor(100, 1, 441), 0u);
}

}  // namespace
