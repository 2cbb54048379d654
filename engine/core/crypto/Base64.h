// Base64 (standard alphabet, '=' padding) into caller buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gantry {

// Encoded length plus the terminator.
size_t Base64EncodedSize(size_t length);
// 1 on success (NUL-terminated); 0 without writing when the output is too small.
int Base64Encode(const uint8_t* bytes, size_t length, char* output, size_t capacity);
// Bytes written, or -1 when they do not fit. Characters outside the alphabet
// (line breaks, spaces) are skipped and missing padding is tolerated.
int Base64Decode(const char* text, uint8_t* output, size_t capacity);

}  // namespace Gantry
