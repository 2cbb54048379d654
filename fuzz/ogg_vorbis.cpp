// libFuzzer target: Ogg Vorbis files through the Tremor decoder: open, read
// the comments, decode a while, seek and decode again.
//   make fuzz FUZZ_TARGETS=ogg_vorbis FUZZ_SECONDS=60
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/audio/AudioDecoder.h"

namespace {
// Enough decoding to cross a few pages without making each run slow.
constexpr int kMaxReads = 64;
constexpr size_t kMaxInput = 1 << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    // An exact-size copy, so that any read past the bytes is caught.
    std::vector<uint8_t> bytes(data, data + size);
    // A factory that refuses a stream leaves it to the caller: the stream is ours.
    Gantry::MemoryDataStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
    std::unique_ptr<Gantry::AudioDecoder> decoder(Gantry::CreateVorbisDecoder(&stream, false));
    if (!decoder) return 0;
    for (int32_t i = 0; decoder->GetComment(i) != nullptr && i < 256; ++i) {
    }
    decoder->GetTotalFrames();
    decoder->GetTotalMilliseconds();
    uint8_t pcm[4096];
    for (int i = 0; i < kMaxReads && decoder->Read(pcm, sizeof pcm) > 0; ++i) {
    }
    const int64_t total = decoder->GetTotalFrames();
    if (decoder->SeekFrame(total > 0 ? total / 2 : 0)) decoder->Read(pcm, sizeof pcm);
    if (decoder->SeekMillisecondsPage(0)) decoder->Read(pcm, sizeof pcm);
    return 0;
}
