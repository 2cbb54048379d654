// The body format of requests, replies and signed static data: two
// little-endian length words (compressed, then JSON length) and one zlib
// stream, encrypted whole with the message cipher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/crypto/Aes.h"

namespace Orbwire {

inline constexpr size_t kBodyHeaderSize = 8;
inline constexpr int kBodyCompressionLevel = 9;
inline constexpr const char* kEnvelopeContentType = "application/x-orbwire";
inline constexpr uint32_t kProtocolVersion = 3001;

enum class BodyError {
    kNone,
    kTooShort,            // no room for the header
    kInconsistentLength,  // the compressed length runs past the body
    kTooLarge,            // the JSON would pass the inflate limit
    kInflate,             // zlib refused the stream
    kCompress,
};

// The largest JSON text a body may inflate to (ORBWIRE_MAX_BODY_BYTES): the
// announced length comes from outside, so neither it nor the doubling after
// a wrong announcement may run past this.
size_t GetMaxInflatedSize();

// Header and zlib stream at level 9, not encrypted.
BodyError PackBody(std::string_view json, std::string& body);
BodyError UnpackBody(const uint8_t* body, size_t length, size_t maxInflated, std::string& json);

// Packed, then encrypted (zero bytes up to a whole block).
BodyError EncodeMessage(const Gantry::AesCipher& cipher, std::string_view json, std::string& out);
BodyError DecodeMessage(const Gantry::AesCipher& cipher, const void* bytes, size_t length, size_t maxInflated,
                        std::string& json);

// The whole text, ASCII letters in any case.
bool IsEnvelopeContentType(std::string_view contentType);

}  // namespace Orbwire
