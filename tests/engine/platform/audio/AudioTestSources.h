// Sources with known frames for the audio tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/platform/audio/AudioSource.h"

namespace AudioTest {

// Frames held in memory; counts the frames read so tests can see rereads.
class FakeSource : public Gantry::BufferedAudioSource {
public:
    FakeSource(std::vector<int16_t> samples, uint32_t channels, uint32_t rate = 44100,
               uint32_t loopStart = Gantry::kNoLoop)
        : samples(std::move(samples)), channels(channels), rate(rate), loopStart(loopStart) {}

    uint32_t GetSampleRate() override { return rate; }
    uint32_t GetChannels() override { return channels; }
    uint32_t GetLoopStart() override { return loopStart; }
    // Samples are interleaved, so six samples in two channels are three frames. The channel count
    // must not be zero.
    uint32_t GetLength() override { return uint32_t(samples.size() / channels); }
    // Only frames that exist are copied and counted: asking for 9900 to 12000 of 10000 adds 100 to
    // framesRead. The rest of the buffer keeps its old contents.
    void Read(int16_t* buffer, uint32_t first, uint32_t end) override {
        first = std::min(first, GetLength());
        end = std::min(end, GetLength());
        if (end <= first) return;
        framesRead += end - first;
        std::memcpy(buffer, samples.data() + first * channels, (end - first) * channels * sizeof(int16_t));
    }
    void Reserve(uint32_t) override {}
    // This points straight into samples and does not count as a read. The end is ignored, so the
    // caller must stay within GetLength().
    const int16_t* GetFrames(uint32_t first, uint32_t) override {
        return samples.data() + std::min(first, GetLength()) * channels;
    }

    std::vector<int16_t> samples;
    uint32_t channels;
    uint32_t rate;
    uint32_t loopStart;
    uint32_t framesRead = 0;
};

// With the defaults each value equals its frame index, up to 32767, the largest an int16_t holds.
inline std::vector<int16_t> Ramp(uint32_t count, int start = 0, int step = 1) {
    std::vector<int16_t> v(count);
    for (uint32_t i = 0; i < count; ++i) v[i] = int16_t(start + int(i) * step);
    return v;
}

}  // namespace AudioTest
