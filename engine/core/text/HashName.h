// The engine's one name hash: case-insensitive lookup2 (initial value 2053).
// Mount keys, archive entries, sounds, events and every AsciiString's cached
// hash use it, and tables built from data files depend on it bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gantry {

// Hashes a NUL-terminated text; '\\' hashes as '/' so that both spellings of
// a path give one key. The empty text hashes as a text of length 0 (not 0).
uint32_t HashName(const char* text);

// Hashes exactly `length` bytes, '\\' kept as it is. A null pointer or a
// text whose first byte is NUL gives 0, whatever the length.
uint32_t HashNameN(const char* text, size_t length);

// The published lookup2 (initial value 2053) over raw bytes: case-sensitive,
// bytes unsigned, nothing folded; empty input hashes as length 0. The online
// client's values are keyed by it.
uint32_t HashBytes(const void* bytes, size_t length);

}  // namespace Gantry
