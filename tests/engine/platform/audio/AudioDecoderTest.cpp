/*
 * Checks the memory stream that feeds the decoder, then the Vorbis decoder on top of it. The
 * decoder is made from a stream and reports the format, length and comments before any sound is
 * read; samples then come out as interleaved 16-bit values. Input that is not Vorbis gives no
 * decoder at all.
 */
#include "engine/platform/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/audio/AudioSource.h"

namespace {

// A file that cannot be opened gives an empty vector, which is why the decoding test checks for
// that first.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(TUNEMOOR_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MemoryDataStream, ReadsWholeItemsAndSeeksWithinBounds) {
    const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    Gantry::MemoryDataStream stream(data, 10);
    char out[8] = {};
    EXPECT_EQ(stream.Read(out, 4, 2), 2u);
    EXPECT_EQ(stream.Tell(), 8);
    EXPECT_EQ(stream.Read(out, 4, 2), 0u);  // two bytes left: no whole item
    EXPECT_EQ(stream.Tell(), 8);
    // With items of one byte the two bytes left can be read, though five were asked for.
    EXPECT_EQ(stream.Read(out, 1, 5), 2u);
    EXPECT_EQ(stream.Remaining(), 0);

    struct Case {
        int32_t offset;
        int origin;
        bool ok;
        int32_t position;
    };
    // The cases run on from one another, starting at position 10. Origins 0, 1 and 2 count from
    // the start, the current position and the end. The end itself is a valid position; one past
    // it, one before the start (10 - 11) and an unknown origin are refused and leave the position
    // alone.
    const Case cases[] = {{3, 0, true, 3},   {2, 1, true, 5},     {-1, 2, true, 9}, {0, 2, true, 10},
                          {1, 2, false, 10}, {-11, 1, false, 10}, {0, 3, false, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.ok) << c.offset << "/" << c.origin;
        EXPECT_EQ(stream.Tell(), c.position);
    }
}

TEST(VorbisDecoder, DecodesFixtureFromMemory) {
    std::vector<uint8_t> bytes = ReadFixture("tone44k_stereo.ogg");
    ASSERT_FALSE(bytes.empty());
    std::unique_ptr<Gantry::AudioDecoder> decoder(
        Gantry::CreateAudioDecoder(new Gantry::MemoryDataStream(bytes.data(), int32_t(bytes.size())), true));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetSampleRate(), 44100);
    EXPECT_EQ(decoder->GetChannels(), 2);
    EXPECT_EQ(decoder->GetTotalFrames(), 22050);
    // 22050 frames at 44100 a second.
    EXPECT_EQ(decoder->GetTotalMilliseconds(), 500);
    ASSERT_GE(decoder->GetCommentCount(), 1);
    EXPECT_STREQ(decoder->GetComment(0), "TITLE=stereo");
    // An index one past the last comment gives null.
    EXPECT_EQ(decoder->GetComment(decoder->GetCommentCount()), nullptr);

    std::vector<int16_t> pcm(22050 * 2);
    int64_t total = 0;
    int32_t got;
    // Read may deliver less than asked, so it is called until it returns nothing. Sizes and the
    // running total are in bytes, hence the offset on a char pointer.
    while ((got = decoder->Read(reinterpret_cast<char*>(pcm.data()) + total,
                                int32_t(pcm.size() * 2 - total))) > 0)
        total += got;
    // Two channels of two bytes make four bytes a frame.
    EXPECT_EQ(total, 22050 * 4);
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
    // Vorbis is lossy, so the peak is only near half of full scale.
    EXPECT_NEAR(peak, 16384, 1500);

    // The stream has been read to its end, so this seek goes backwards.
    EXPECT_TRUE(decoder->SeekFrame(1000));
    EXPECT_EQ(decoder->TellFrame(), 1000);
}

TEST(VorbisDecoder, RefusesWhatIsNotVorbis) {
    std::string junk(4000, 'x');
    EXPECT_EQ(
        Gantry::CreateAudioDecoder(new Gantry::MemoryDataStream(junk.data(), int32_t(junk.size())), true),
        nullptr);
    // A cut-off file: the headers do not parse.
    std::vector<uint8_t> bytes = ReadFixture("tone44k_stereo.ogg");
    bytes.resize(60);
    EXPECT_EQ(
        Gantry::CreateAudioDecoder(new Gantry::MemoryDataStream(bytes.data(), int32_t(bytes.size())), true),
        nullptr);
    EXPECT_EQ(Gantry::CreateAudioDecoder(nullptr, true), nullptr);
}

}  // namespace
