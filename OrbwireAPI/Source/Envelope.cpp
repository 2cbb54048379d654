/*
 * Turns JSON text into a deflated, encrypted message and back. Packing writes two little-endian
 * 32-bit lengths, the compressed one first and the original one second, and puts one zlib stream
 * behind the header; EncodeMessage then encrypts the whole. Decoding goes the other way: decrypt,
 * check the lengths against the received size and the caller's limit, inflate. The zlib streams
 * are thread-local and reset before each use, so threads share no compression state.
 */
#include "OrbwireAPI/Public/Envelope.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "config/Deployment.h"

namespace Orbwire {

namespace {

constexpr size_t kDefaultMaxInflated = size_t(16) << 20;
// Where an announced length of 0 starts the doubling.
constexpr size_t kMinInflateBuffer = 256;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// One deflate and one inflate stream per thread, reset between bodies:
// compress2 and uncompress would build and free some 300 KB of zlib state on
// every call. The bytes are those of compress2 at the same level.
struct Deflater {
    Deflater() { ready = deflateInit(&stream, kBodyCompressionLevel) == Z_OK; }
    ~Deflater() {
        if (ready) deflateEnd(&stream);
    }
    z_stream stream{};
    bool ready = false;
};

struct Inflater {
    Inflater() { ready = inflateInit(&stream) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&stream);
    }
    z_stream stream{};
    bool ready = false;
};

enum class InflateResult { kDone, kBufferTooSmall, kFailed };

// Inflates all of the input in one Z_FINISH call into the room that out already has. The reset
// makes each call start from the first input byte, so the caller can enlarge out and simply call
// again.
InflateResult Inflate(const uint8_t* input, uint32_t length, std::string& out, size_t& produced) {
    thread_local Inflater inflater;
    if (!inflater.ready || inflateReset(&inflater.stream) != Z_OK) return InflateResult::kFailed;
    z_stream& z = inflater.stream;
    z.next_in = const_cast<Bytef*>(input);
    z.avail_in = length;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    produced = z.total_out;
    if (rc == Z_STREAM_END) return InflateResult::kDone;
    // Out of room, as opposed to a stream that stops short.
    if (rc == Z_BUF_ERROR && z.avail_out == 0) return InflateResult::kBufferTooSmall;
    return InflateResult::kFailed;
}

}  // namespace

// Read on the first call and kept for the life of the process. Text without a leading number, or a
// value of 0, gives the default of 16 << 20 = 16777216 bytes.
size_t GetMaxInflatedSize() {
    static const size_t limit = [] {
        const std::string text = Tunemoor::Config::Get("ORBWIRE_MAX_BODY_BYTES");
        char* end = nullptr;
        const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
        return (end == text.c_str() || v == 0) ? kDefaultMaxInflated : static_cast<size_t>(v);
    }();
    return limit;
}

BodyError PackBody(std::string_view json, std::string& body) {
    if (json.size() > UINT32_MAX) return BodyError::kCompress;
    thread_local Deflater deflater;
    const uLong bound = compressBound(static_cast<uLong>(json.size()));
    // The room given by compressBound lets a single deflate call reach Z_STREAM_END. The bound
    // also has to fit avail_out, which is narrower than size_t on 64-bit platforms.
    if (!deflater.ready || bound > UINT32_MAX || deflateReset(&deflater.stream) != Z_OK)
        return BodyError::kCompress;
    body.resize(kBodyHeaderSize + bound);
    auto* out = reinterpret_cast<Bytef*>(body.data());
    z_stream& z = deflater.stream;
    z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(json.data()));
    z.avail_in = static_cast<uInt>(json.size());
    z.next_out = out + kBodyHeaderSize;
    z.avail_out = static_cast<uInt>(bound);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) return BodyError::kCompress;
    const auto compressed = static_cast<uint32_t>(z.total_out);
    WriteU32(out, compressed);
    WriteU32(out + 4, static_cast<uint32_t>(json.size()));
    body.resize(kBodyHeaderSize + compressed);
    return BodyError::kNone;
}

BodyError UnpackBody(const uint8_t* body, size_t length, size_t maxInflated, std::string& json) {
    if (body == nullptr || length < kBodyHeaderSize) return BodyError::kTooShort;
    const uint32_t compressed = ReadU32(body);
    const uint32_t announced = ReadU32(body + 4);
    // Cannot wrap, as length is at least the header size here. Bytes behind the compressed part
    // are tolerated and ignored.
    if (length - kBodyHeaderSize < compressed) return BodyError::kInconsistentLength;
    if (announced > maxInflated) return BodyError::kTooLarge;
    // The announced length is only a first guess: a stream that holds more makes the loop grow the
    // buffer, and one that holds less is cut to what was produced.
    size_t size = announced > 0 ? announced : kMinInflateBuffer;
    if (size > maxInflated) size = maxInflated;
    for (;;) {
        json.resize(size);
        size_t produced = 0;
        const InflateResult rc = Inflate(body + kBodyHeaderSize, compressed, json, produced);
        if (rc == InflateResult::kDone) {
            json.resize(produced);
            return BodyError::kNone;
        }
        if (rc == InflateResult::kFailed) break;
        if (size >= maxInflated) {
            json.clear();
            return BodyError::kTooLarge;
        }
        // With a limit of 1000 and an announced length of 0 the tries are 256, 512 and 1000: 512
        // is more than 1000 / 2, so the limit itself comes next. Comparing with half the limit
        // keeps size * 2 from overflowing.
        size = size > maxInflated / 2 ? maxInflated : size * 2;
    }
    json.clear();
    return BodyError::kInflate;
}

BodyError EncodeMessage(const Gantry::AesCipher& cipher, std::string_view json, std::string& out) {
    std::string body;
    const BodyError e = PackBody(json, body);
    if (e != BodyError::kNone) return e;
    out = cipher.EncryptToString(body.data(), body.size());
    return BodyError::kNone;
}

BodyError DecodeMessage(const Gantry::AesCipher& cipher, const void* bytes, size_t length, size_t maxInflated,
                        std::string& json) {
    if (length < kBodyHeaderSize) return BodyError::kTooShort;
    const std::string body = cipher.DecryptToString(bytes, length);
    // Only the received bytes count: the block padding the cipher added is not body.
    return UnpackBody(reinterpret_cast<const uint8_t*>(body.data()), length, maxInflated, json);
}

// Only the received text is folded to lower case, so the constant must be lower case itself. The
// whole text has to match: a parameter after the type changes the length and fails.
bool IsEnvelopeContentType(std::string_view contentType) {
    const std::string_view expected = kEnvelopeContentType;
    if (contentType.size() != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i) {
        char c = contentType[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != expected[i]) return false;
    }
    return true;
}

}  // namespace Orbwire
