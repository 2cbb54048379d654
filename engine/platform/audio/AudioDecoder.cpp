/*
 * Decodes Ogg Vorbis through Tremor and keeps the list of factories that CreateAudioDecoder tries
 * in turn. A factory wraps the stream in a decoder and probes it; from then on Tremor pulls bytes
 * back through static callbacks whenever the decoder is read or seeked. The stream changes hands
 * only on success: a refusing factory must leave it alive, because the next factory, or the final
 * delete, still needs it.
 */
#include "engine/platform/audio/AudioDecoder.h"

#include <tremor/ivorbisfile.h>

#include <cstring>
#include <vector>

namespace Gantry {

MemoryDataStream::MemoryDataStream(const void* data, int32_t size)
    : m_data(static_cast<const uint8_t*>(data)), m_size(size < 0 ? 0 : size) {}

// The sum is made in 64 bits so a large offset cannot wrap. The end itself is a valid position:
// with 100 bytes, origin 2 and offset 0 give 100, while offset 1 gives 101 and is refused with the
// position unchanged.
bool MemoryDataStream::Seek(int32_t offset, int origin) {
    int64_t base;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = m_position;
            break;
        case 2:
            base = m_size;
            break;
        default:
            return false;
    }
    int64_t target = base + offset;
    if (target < 0 || target > m_size) return false;
    m_position = static_cast<int32_t>(target);
    return true;
}

size_t MemoryDataStream::Read(void* buffer, size_t itemSize, size_t itemCount) {
    if (itemSize == 0 || itemCount == 0) return 0;
    size_t remaining = static_cast<size_t>(m_size - m_position);
    // Dividing first keeps itemSize * itemCount from overflowing. With 10 bytes left and 4-byte
    // items, 2 items are copied and the last 2 bytes stay unread.
    size_t items = remaining / itemSize;
    if (items > itemCount) items = itemCount;
    size_t bytes = items * itemSize;
    if (bytes > 0) std::memcpy(buffer, m_data + m_position, bytes);
    m_position += static_cast<int32_t>(bytes);
    return items;
}

namespace {

class VorbisDecoder : public AudioDecoder {
public:
    VorbisDecoder(AudioDataStream* stream, bool ownsStream) : m_stream(stream), m_ownsStream(ownsStream) {
        std::memset(&m_file, 0, sizeof(m_file));
    }
    ~VorbisDecoder() override {
        // Tremor lets go of the stream before it may be deleted below.
        if (m_opened) ov_clear(&m_file);
        if (m_ownsStream) delete m_stream;
    }

    bool Open() {
        ov_callbacks callbacks;
        callbacks.read_func = &ReadCallback;
        callbacks.seek_func = &SeekCallback;
        callbacks.close_func = &CloseCallback;
        callbacks.tell_func = &TellCallback;
        if (ov_test_callbacks(m_stream, &m_file, nullptr, 0, callbacks) != 0) return false;
        // Set between the two opening steps: once the probe has succeeded the library holds state,
        // so even a failed ov_test_open needs ov_clear.
        m_opened = true;
        return ov_test_open(&m_file) == 0;
    }
    // The registry decides what happens to the stream of a refused decoder.
    void DisownStream() { m_ownsStream = false; }

    // Link -1 asks for all chained links together; on an unseekable stream Tremor answers with a
    // negative error code instead of a length.
    int64_t GetTotalFrames() override { return ov_pcm_total(&m_file, -1); }
    int64_t GetTotalMilliseconds() override { return ov_time_total(&m_file, -1); }
    bool SeekFrame(int64_t frame) override { return ov_pcm_seek(&m_file, frame) == 0; }
    // The page variants are quicker but coarser: they land on a page boundary before the frame
    // asked for.
    bool SeekFramePage(int64_t frame) override { return ov_pcm_seek_page(&m_file, frame) == 0; }
    bool SeekMilliseconds(int64_t ms) override { return ov_time_seek(&m_file, ms) == 0; }
    bool SeekMillisecondsPage(int64_t ms) override { return ov_time_seek_page(&m_file, ms) == 0; }
    int64_t TellFrame() override { return ov_pcm_tell(&m_file); }
    int64_t TellMilliseconds() override { return ov_time_tell(&m_file); }
    int32_t GetSampleRate() override {
        vorbis_info* info = ov_info(&m_file, -1);
        return info ? static_cast<int32_t>(info->rate) : 0;
    }
    int32_t GetChannels() override {
        vorbis_info* info = ov_info(&m_file, -1);
        return info ? info->channels : 0;
    }
    int32_t GetCommentCount() override {
        vorbis_comment* comment = ov_comment(&m_file, -1);
        return comment ? comment->comments : 0;
    }
    const char* GetComment(int32_t index) override {
        vorbis_comment* comment = ov_comment(&m_file, -1);
        if (!comment || index < 0 || index >= comment->comments) return nullptr;
        return comment->user_comments[index];
    }
    int32_t Read(void* buffer, int32_t byteCount) override {
        int link = 0;
        // One call may give fewer bytes than asked for, so a caller filling a buffer has to loop.
        // The link index is dropped.
        return static_cast<int32_t>(ov_read(&m_file, static_cast<char*>(buffer), byteCount, &link));
    }

private:
    static size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
        return static_cast<AudioDataStream*>(source)->Read(ptr, size, count);
    }
    static int SeekCallback(void* source, ogg_int64_t offset, int whence) {
        auto* stream = static_cast<AudioDataStream*>(source);
        // Tremor tries a seek while opening and takes exactly -1 to mean the source cannot seek;
        // -2 reports an ordinary failed seek.
        if (!stream->IsSeekable()) return -1;
        return stream->Seek(static_cast<int32_t>(offset), whence) ? 0 : -2;
    }
    // Closing is left to the stream's owner, so ov_clear never frees it.
    static int CloseCallback(void*) { return 0; }
    static long TellCallback(void* source) { return static_cast<AudioDataStream*>(source)->Tell(); }

    OggVorbis_File m_file;
    AudioDataStream* m_stream;
    bool m_ownsStream;
    bool m_opened = false;
};

std::vector<AudioDecoderFactory>& Registry() {
    // Built on first use, so static initialisers can register in whatever order they run, and
    // never destroyed.
    static std::vector<AudioDecoderFactory>* registry = new std::vector<AudioDecoderFactory>();
    return *registry;
}

struct RegisterVorbis {
    RegisterVorbis() { RegisterAudioDecoder(&CreateVorbisDecoder); }
} g_registerVorbis;

}  // namespace

void RegisterAudioDecoder(AudioDecoderFactory factory) {
    Registry().push_back(factory);
}

AudioDecoder* CreateAudioDecoder(AudioDataStream* stream, bool ownsStream) {
    if (!stream) return nullptr;
    for (AudioDecoderFactory factory : Registry()) {
        if (AudioDecoder* decoder = factory(stream, ownsStream)) return decoder;
    }
    if (ownsStream) delete stream;
    return nullptr;
}

AudioDecoder* CreateVorbisDecoder(AudioDataStream* stream, bool ownsStream) {
    auto* decoder = new VorbisDecoder(stream, ownsStream);
    if (!decoder->Open()) {
        // Without this the destructor could delete a stream that CreateAudioDecoder is about to
        // offer to the next factory or delete itself.
        decoder->DisownStream();
        delete decoder;
        return nullptr;
    }
    return decoder;
}

}  // namespace Gantry
