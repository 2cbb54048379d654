/*
 * Checks the audio sources against frames whose values are known beforehand. FakeSource stands in
 * for a decoder under the resampling and streaming wrappers, and its framesRead counter shows how
 * much a wrapper really fetched. Ogg fixtures are then opened from memory and read directly or
 * through BuildAudioChain. Positions are in frames, not samples, and a converted source gives its
 * length and loop start at 44100 Hz, so a loop at 22050 in a 22050 Hz file becomes 44100.
 */
#include "engine/platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/audio/AudioTestSources.h"

namespace {

using AudioTest::FakeSource;
using Gantry::SmartPtr;

// A file that cannot be opened gives an empty vector, which OpenMemory refuses, so a missing
// fixture shows up as a failure in OpenFixture.
std::vector<uint8_t> ReadSourceFixture(const std::string& name) {
    std::ifstream in(std::string(TUNEMOOR_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SmartPtr<Gantry::OggFileSource> OpenFixture(const std::string& name) {
    SmartPtr<Gantry::OggFileSource> source(new Gantry::OggFileSource());
    // This is EXPECT because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(source->OpenMemory(ReadSourceFixture(name))) << name;
    return source;
}

TEST(ResamplingSource, UpsamplingDoublesWithFloorInterpolation) {
    // Alternating signs check the rounding towards minus infinity.
    SmartPtr<FakeSource> source(new FakeSource({0, 101, -100, 7, 8, -3}, 1, 22050, 3));
    SmartPtr<Gantry::ResamplingSource> up(new Gantry::ResamplingSource(source.Get()));
    EXPECT_EQ(up->GetLength(), 12u);
    EXPECT_EQ(up->GetLoopStart(), 6u);
    std::vector<int16_t> out(12, 999);
    up->Read(out.data(), 0, 12);
    // Even frames copy the source and odd ones are the floored mean of two neighbours: (0 + 101) /
    // 2 gives 50, and (-100 + 7) / 2 = -46.5 gives -47, where truncation would give -46. The last
    // frame has no right neighbour and repeats -3.
    const std::vector<int16_t> expected = {0, 50, 101, 0, -100, -47, 7, 7, 8, 2, -3, -3};
    EXPECT_EQ(out, expected);
    // Starting on an odd frame gives the same frames as the whole read.
    std::vector<int16_t> part(5, 999);
    // Output frame 3 lies between source frames 1 and 2, so the read has to begin with an
    // interpolated frame.
    up->Read(part.data(), 3, 8);
    EXPECT_EQ(part, std::vector<int16_t>(expected.begin() + 3, expected.begin() + 8));
    // Past the length nothing is written.
    std::vector<int16_t> none(2, 999);
    up->Read(none.data(), 20, 30);
    EXPECT_EQ(none, std::vector<int16_t>(2, 999));
}

TEST(ResamplingSource, DownsamplingAveragesOneOrTwoFrames) {
    // The ramp runs from -24000 to 23999, which fits 16 bits, so each value tells which source
    // frame it came from.
    SmartPtr<FakeSource> source(new FakeSource(AudioTest::Ramp(48000, -24000), 1, 48000));
    SmartPtr<Gantry::ResamplingSource> down(new Gantry::ResamplingSource(source.Get()));
    EXPECT_EQ(down->GetLength(), 44100u);
    EXPECT_EQ(down->GetLoopStart(), Gantry::kNoLoop);
    std::vector<int16_t> out(20);
    down->Read(out.data(), 0, 20);
    // d = 1, r = 3900: the error passes 44100 at the 12th frame, which takes two.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(out[i], -24000 + i) << i;
    // The sum is -47977, and C++ division truncates towards zero, so the expected value is -23988,
    // not the floor -23989.
    EXPECT_EQ(out[11], (-24000 + 11 + -24000 + 12) / 2);
    EXPECT_EQ(out[12], -24000 + 13);
}

TEST(ResamplingSource, LongReadsMatchShortReads) {
    // Spans over the 2049-frame work buffer are read in chunks.
    for (uint32_t rate : {22050u, 32000u, 48000u}) {
        std::vector<int16_t> samples(20000);
        // The subtraction is done in size_t and wraps for small values; the cast to int16_t brings
        // back the negative number. Since 7919 shares no factor with 20000, no value repeats, and
        // a misplaced frame cannot match by chance.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 7919) % 20000 - 10000);
        SmartPtr<FakeSource> source(new FakeSource(samples, 2, rate));
        SmartPtr<Gantry::ResamplingSource> rs(new Gantry::ResamplingSource(source.Get()));
        const uint32_t n = rs->GetLength();
        std::vector<int16_t> whole(n * 2), pieces(n * 2);
        rs->Read(whole.data(), 0, n);
        // Each piece spans about 2048 source frames: 1881 * 48000 / 44100 is 2047.3, 4096 / 2 is
        // 2048, and 2822 * 32000 / 44100 is 2047.7. The whole read spans 10000.
        uint32_t chunk = rate == 48000 ? 1881 : (rate == 22050 ? 4096 : 2822);
        for (uint32_t e = 0; e < n; e += chunk) rs->Read(pieces.data() + e * 2, e, std::min(n, e + chunk));
        EXPECT_EQ(whole, pieces) << rate;
    }
    // Sequential reads, as a stream makes them, read each source frame once.
    SmartPtr<FakeSource> source(new FakeSource(AudioTest::Ramp(22050), 1, 22050));
    SmartPtr<Gantry::ResamplingSource> rs(new Gantry::ResamplingSource(source.Get()));
    std::vector<int16_t> out(1764);
    // The 25 reads cover exactly 44100 frames, 882 source frames each. A neighbour fetched again
    // at a boundary would push the count over 22050.
    for (uint32_t e = 0; e + 1764 <= 44100; e += 1764) rs->Read(out.data(), e, e + 1764);
    EXPECT_EQ(source->framesRead, 22050u);
}

TEST(OggFileSource, LoopTagsAndLengths) {
    struct Case {
        const char* file;
        uint32_t loop;
    };
    const Case cases[] = {{"tone44k_stereo.ogg", Gantry::kNoLoop},
                          {"loop_zero.ogg", 0},  // the first matching comment wins
                          {"loop_empty.ogg", 0},
                          {"loop_lower.ogg", Gantry::kNoLoop},
                          {"tone22k_loop.ogg", 22050}};
    // A loop start of 0 and kNoLoop are different results: the first loops the whole sound.
    for (const Case& c : cases) EXPECT_EQ(OpenFixture(c.file)->GetLoopStart(), c.loop) << c.file;

    SmartPtr<Gantry::OggFileSource> ogg = OpenFixture("tone22k_loop.ogg");
    EXPECT_EQ(ogg->GetSampleRate(), 22050u);
    EXPECT_EQ(ogg->GetLength(), 44100u);
    SmartPtr<Gantry::BufferedAudioSource> whole = Gantry::BuildAudioChain(ogg.Get(), false);
    EXPECT_EQ(whole->GetSampleRate(), 44100u);
    EXPECT_EQ(whole->GetLength(), 88200u);
    EXPECT_EQ(whole->GetLoopStart(), 44100u);
    const int16_t* frames = whole->GetFrames(0, 88200);
    int peak = 0;
    for (uint32_t i = 0; i < 88200; ++i) peak = std::max(peak, std::abs(int(frames[i])));
    // Vorbis is lossy, so the half-scale peak is only matched within a margin.
    EXPECT_NEAR(peak, 16384, 1500);

    SmartPtr<Gantry::OggFileSource> bad(new Gantry::OggFileSource());
    EXPECT_FALSE(bad->OpenMemory(std::vector<uint8_t>(100, 'x')));
    EXPECT_FALSE(bad->OpenMemory({}));
    EXPECT_EQ(bad->GetLength(), 0u);
}

TEST(OggFileSource, RandomAccessReadsMatchSequentialDecoding) {
    SmartPtr<Gantry::OggFileSource> ogg = OpenFixture("tone48k.ogg");
    const uint32_t n = ogg->GetLength();
    // ASSERT stops the test here, because the slices below would run past the end of a shorter
    // vector.
    ASSERT_EQ(n, 24000u);
    std::vector<int16_t> whole(n), part(500);
    ogg->Read(whole.data(), 0, n);
    // The read before this one ended at the last frame, so this one also has to go backwards.
    ogg->Read(part.data(), 10000, 10500);
    EXPECT_EQ(part, std::vector<int16_t>(whole.begin() + 10000, whole.begin() + 10500));
}

TEST(StreamingSource, WindowRereadsOnlyNewFrames) {
    SmartPtr<FakeSource> source(new FakeSource(AudioTest::Ramp(10000), 1));
    SmartPtr<Gantry::StreamingSource> stream(new Gantry::StreamingSource(source.Get()));
    stream->Reserve(3000);
    const int16_t* f = stream->GetFrames(100, 1100);
    EXPECT_EQ(f[0], 100);
    EXPECT_EQ(source->framesRead, 1000u);
    f = stream->GetFrames(200, 900);  // inside the window
    EXPECT_EQ(f[0], 200);
    EXPECT_EQ(source->framesRead, 1000u);
    f = stream->GetFrames(800, 1500);  // overlaps the window's end
    // The window held 100 to 1100, so of 800 to 1500 only the 400 frames from 1100 on are new.
    EXPECT_EQ(source->framesRead, 1400u);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(f[i], 800 + i);
    f = stream->GetFrames(600, 1000);  // overlaps its start
    // Frames 600 to 800 were read once already but had left the window, so these 200 count again.
    EXPECT_EQ(source->framesRead, 1600u);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(f[i], 600 + i);
    f = stream->GetFrames(9900, 12000);  // clamped to the length
    // Only 100 frames exist from 9900 on, so index 99 is the last one that may be looked at.
    EXPECT_EQ(f[99], 9999);
    EXPECT_EQ(stream->GetWindowEnd(), 10000u);
}

TEST(StreamingSource, StreamsDecodedMusic) {
    // The fixture's SmartPtr is a temporary that is gone after this statement, so the chain must
    // hold its own reference to the source.
    SmartPtr<Gantry::BufferedAudioSource> music =
        Gantry::BuildAudioChain(OpenFixture("music/b.ogg").Get(), true);
    EXPECT_EQ(music->GetLength(), 176400u);
    EXPECT_EQ(music->GetLoopStart(), 44100u);
    std::vector<int16_t> copy(1764 * 2);
    const int16_t* f = music->GetFrames(50000, 51764);
    // The frames are copied out before Read runs on the same source, so the comparison does not
    // depend on the window staying unchanged.
    std::copy(f, f + copy.size(), copy.begin());
    std::vector<int16_t> direct(1764 * 2);
    music->Read(direct.data(), 50000, 51764);
    EXPECT_EQ(copy, direct);
}

}  // namespace
