// SHA-256 and SHA-512 (FIPS 180-2). Plain contexts that callers keep on the
// stack; nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Gantry {

inline constexpr size_t kSha256DigestSize = 32;
inline constexpr size_t kSha512DigestSize = 64;

struct Sha256Context {
    uint32_t count[2];  // bytes hashed, low word first
    uint32_t hash[8];
    uint32_t block[16];  // message bytes of the block being filled
};

struct Sha512Context {
    uint64_t count[2];  // bytes hashed, low word first
    uint64_t hash[8];
    uint64_t block[16];
};

void Sha256Begin(Sha256Context& context);
void Sha256Hash(const void* bytes, size_t length, Sha256Context& context);
void Sha256End(uint8_t* digest, Sha256Context& context);  // writes 32 bytes
void Sha256Compile(Sha256Context& context);

void Sha512Begin(Sha512Context& context);
void Sha512Hash(const void* bytes, size_t length, Sha512Context& context);
void Sha512End(uint8_t* digest, Sha512Context& context);  // writes 64 bytes
void Sha512Compile(Sha512Context& context);

// One-shot SHA-512 of a buffer; writes 64 bytes.
void Sha512Digest(const void* bytes, size_t length, uint8_t* digest);

}  // namespace Gantry
