// Sources of 16-bit interleaved frames: the Ogg file source, the resampler to
// the mix rate, and the two buffered sources the mixer reads (whole sound in
// memory for effects, a sliding window over a stream for music).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/memory/SmartPtr.h"

namespace Gantry {

class AudioDecoder;
class File;

constexpr uint32_t kNoLoop = 0xFFFFFFFFu;

class AudioSource : public virtual RefCountedBase {
public:
    ~AudioSource() override = default;
    virtual uint32_t GetSampleRate() = 0;
    virtual uint32_t GetChannels() = 0;
    // kNoLoop when the sound does not loop.
    virtual uint32_t GetLoopStart() = 0;
    virtual uint32_t GetLength() = 0;
    // Writes the frames [first, end), both clamped to the length.
    virtual void Read(int16_t* buffer, uint32_t first, uint32_t end) = 0;
};

class BufferedAudioSource : public AudioSource {
public:
    virtual void Reserve(uint32_t frames) = 0;
    // The frames [first, end); valid until the next call.
    virtual const int16_t* GetFrames(uint32_t first, uint32_t end) = 0;
    virtual void ReleaseFrames(const int16_t*) {}
};

class OggFileSource : public AudioSource {
public:
    OggFileSource();
    ~OggFileSource() override;

    // Reads the whole file through the file system and opens a decoder on it.
    bool Open(const char* path);
    // The same over bytes already in memory; the source keeps them.
    bool OpenMemory(std::vector<uint8_t> bytes);

    uint32_t GetSampleRate() override;
    uint32_t GetChannels() override;
    uint32_t GetLoopStart() override { return m_loopStart; }
    uint32_t GetLength() override;
    void Read(int16_t* buffer, uint32_t first, uint32_t end) override;

private:
    void Close();
    bool OpenDecoder(const uint8_t* data, size_t size);

    std::unique_ptr<File> m_file;
    std::vector<uint8_t> m_bytes;
    AudioDecoder* m_decoder = nullptr;
    uint32_t m_loopStart = kNoLoop;
};

// Converts any rate to the output rate by linear interpolation (up) or box
// averaging (down), in integer arithmetic.
class ResamplingSource : public AudioSource {
public:
    static constexpr uint32_t kWorkFrames = 2049;

    explicit ResamplingSource(AudioSource* source, uint32_t outputRate = 44100);

    uint32_t GetSampleRate() override { return m_outputRate; }
    uint32_t GetChannels() override { return m_channels; }
    uint32_t GetLoopStart() override { return m_loopStart; }
    uint32_t GetLength() override { return m_length; }
    void Read(int16_t* buffer, uint32_t first, uint32_t end) override;

private:
    void ReadSpan(int16_t* out, uint32_t e, uint32_t g);

    SmartPtr<AudioSource> m_source;
    uint32_t m_sourceRate;
    uint32_t m_channels;
    std::vector<int16_t> m_work;
    std::vector<int16_t> m_last;
    uint32_t m_lastFrame = kNoLoop;
    uint32_t m_length;
    uint32_t m_loopStart;
    uint32_t m_outputRate;
};

// The whole sound decoded once, at construction.
class PcmBufferSource : public BufferedAudioSource {
public:
    explicit PcmBufferSource(AudioSource& source);

    uint32_t GetSampleRate() override { return m_sampleRate; }
    uint32_t GetChannels() override { return m_channels; }
    uint32_t GetLoopStart() override { return m_loopStart; }
    uint32_t GetLength() override { return m_length; }
    void Read(int16_t* buffer, uint32_t first, uint32_t end) override;
    void Reserve(uint32_t) override {}
    const int16_t* GetFrames(uint32_t first, uint32_t end) override;

private:
    std::vector<int16_t> m_samples;
    uint32_t m_sampleRate;
    uint32_t m_channels;
    uint32_t m_loopStart;
    uint32_t m_length;
};

// A window over a source that rereads nothing it already holds.
class StreamingSource : public BufferedAudioSource {
public:
    explicit StreamingSource(AudioSource* source);

    uint32_t GetSampleRate() override { return m_source->GetSampleRate(); }
    uint32_t GetChannels() override { return m_channels; }
    uint32_t GetLoopStart() override { return m_source->GetLoopStart(); }
    uint32_t GetLength() override { return m_length; }
    void Read(int16_t* buffer, uint32_t first, uint32_t end) override { m_source->Read(buffer, first, end); }
    void Reserve(uint32_t frames) override;
    const int16_t* GetFrames(uint32_t first, uint32_t end) override;

    uint32_t GetWindowStart() const { return m_windowStart; }
    uint32_t GetWindowEnd() const { return m_windowEnd; }

private:
    SmartPtr<AudioSource> m_source;
    uint32_t m_channels;
    uint32_t m_length;
    std::vector<int16_t> m_window;
    uint32_t m_capacity = 0;
    uint32_t m_windowStart = 0;
    uint32_t m_windowEnd = 0;
};

// Builds the chain from a decoded source to a buffered source at 44100 Hz:
// streamed for music, decoded whole for effects. Null when it cannot be read.
SmartPtr<BufferedAudioSource> BuildAudioChain(AudioSource* decoded, bool streamed);

}  // namespace Gantry
