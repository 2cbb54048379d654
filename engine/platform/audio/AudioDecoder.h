// Encoded audio in, 16-bit PCM out: the byte stream a decoder reads from, the
// decoder interface and the registry that picks a decoder for a stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gantry {

class AudioDataStream {
public:
    virtual bool IsSeekable() = 0;
    // origin: 0 from the start, 1 from the current position, 2 from the end.
    virtual bool Seek(int32_t offset, int origin) = 0;
    virtual int32_t Tell() = 0;
    virtual int32_t Remaining() = 0;
    // Answers the number of whole items copied, as fread does.
    virtual size_t Read(void* buffer, size_t itemSize, size_t itemCount) = 0;
    virtual void Reserved() {}
    virtual ~AudioDataStream() = default;
};

// A stream over a block somebody else owns.
class MemoryDataStream : public AudioDataStream {
public:
    MemoryDataStream(const void* data, int32_t size);

    bool IsSeekable() override { return true; }
    bool Seek(int32_t offset, int origin) override;
    int32_t Tell() override { return m_position; }
    int32_t Remaining() override { return m_size - m_position; }
    size_t Read(void* buffer, size_t itemSize, size_t itemCount) override;

private:
    const uint8_t* m_data;
    int32_t m_size;
    int32_t m_position = 0;
};

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    virtual int64_t GetTotalFrames() = 0;
    virtual int64_t GetTotalMilliseconds() = 0;
    virtual bool SeekFrame(int64_t frame) = 0;
    virtual bool SeekFramePage(int64_t frame) = 0;
    virtual bool SeekMilliseconds(int64_t ms) = 0;
    virtual bool SeekMillisecondsPage(int64_t ms) = 0;
    virtual int64_t TellFrame() = 0;
    virtual int64_t TellMilliseconds() = 0;
    virtual int32_t GetSampleRate() = 0;
    virtual int32_t GetChannels() = 0;
    virtual int32_t GetCommentCount() = 0;
    // Null past the last comment.
    virtual const char* GetComment(int32_t index) = 0;
    // Signed 16-bit little-endian interleaved samples; 0 at the end, negative on error.
    virtual int32_t Read(void* buffer, int32_t byteCount) = 0;
};

using AudioDecoderFactory = AudioDecoder* (*)(AudioDataStream* stream, bool ownsStream);

// Appends a factory to the registry; factories are asked in the order added.
void RegisterAudioDecoder(AudioDecoderFactory factory);

// The first registered factory that accepts the stream wins. When none does
// and ownsStream is set, the stream is deleted.
AudioDecoder* CreateAudioDecoder(AudioDataStream* stream, bool ownsStream);

// The Tremor decoder's factory (registered at start-up).
AudioDecoder* CreateVorbisDecoder(AudioDataStream* stream, bool ownsStream);

}  // namespace Gantry
