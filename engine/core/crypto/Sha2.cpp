/*
 * Computes SHA-256 and SHA-512 over data that arrives in pieces of any size. Both share templates
 * for buffering, padding and output, which differ only in word type, block size and compression
 * function. Begin sets the starting state, Hash gathers bytes in the context's block and
 * compresses it whenever it fills, and End pads the rest and writes the digest. The byte count in
 * the context also tells where the next byte goes in the block, so the calls must come in that
 * order on one context.
 */
#include "engine/core/crypto/Sha2.h"

#include <cstring>

namespace Gantry {
namespace {

constexpr uint32_t kSha256Init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint64_t kSha512Init[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                     0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                     0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};

// Round i adds entry i, so the order matters and the length matches the 80 rounds of
// Sha512Compile.
constexpr uint64_t kSha512K[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817};

// The count must stay between 1 and 31: at 0 the left shift would be by the full 32 bits, which
// C++ leaves undefined.
inline uint32_t Rotr32(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}
inline uint64_t Rotr64(uint64_t x, int n) {
    return (x >> n) | (x << (64 - n));
}

// Message words arrive big-endian; the buffer is swapped in place before a block is compiled.
template <typename Word>
void SwapToMachineOrder(Word* words, size_t count) {
    // The swap is unconditional, so the result is in machine order only on a little-endian
    // platform.
    for (size_t i = 0; i < count; ++i) {
        if constexpr (sizeof(Word) == 4)
            words[i] = __builtin_bswap32(words[i]);
        else
            words[i] = __builtin_bswap64(words[i]);
    }
}

// The block holds raw message bytes between calls and is swapped only once full. With SHA-256 and
// 10 bytes already buffered, a 100-byte call takes 54 to fill the block, compresses it and leaves
// 46 at its start for the next call.
template <typename Context, typename Word, size_t kBlock, void (*Compile)(Context&)>
void HashBytes(const void* bytes, size_t length, Context& context) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // Must be read before the count grows, since it is the fill level left by earlier calls.
    size_t pos = static_cast<size_t>(context.count[0] % kBlock);
    Word before = context.count[0];
    context.count[0] += static_cast<Word>(length);
    // Unsigned addition wraps, so a smaller sum means a carry: 0xFFFFFFF0 plus 0x20 gives 0x10.
    if (context.count[0] < before) ++context.count[1];
    // With 32-bit words the cast above drops the upper half of a 64-bit length; it is added to the
    // high word here.
    if constexpr (sizeof(size_t) > sizeof(Word)) context.count[1] += static_cast<Word>(length >> 32);
    uint8_t* block = reinterpret_cast<uint8_t*>(context.block);
    while (length > 0) {
        size_t take = kBlock - pos;
        if (take > length) take = length;
        std::memcpy(block + pos, in, take);
        in += take;
        length -= take;
        pos += take;
        if (pos == kBlock) {
            SwapToMachineOrder(context.block, 16);
            Compile(context);
            pos = 0;
        }
    }
}

// Pads after the buffered bytes and appends the bit length in the last two words.
template <typename Context, typename Word, size_t kBlock, void (*Compile)(Context&)>
void FinishBlocks(Context& context) {
    constexpr size_t kWordBytes = sizeof(Word);
    size_t pos = static_cast<size_t>(context.count[0] % kBlock);
    uint8_t* block = reinterpret_cast<uint8_t*>(context.block);
    // There is room for this byte, because a full block is compressed at once and the fill level
    // is therefore below kBlock.
    block[pos++] = 0x80;
    // The length needs the last two words. For SHA-256, 55 buffered bytes bring pos to 56 and
    // still fit; 56 bring it to 57, so this block is zero-filled and compressed and the length
    // goes into another one.
    if (pos > kBlock - 2 * kWordBytes) {
        std::memset(block + pos, 0, kBlock - pos);
        SwapToMachineOrder(context.block, 16);
        Compile(context);
        pos = 0;
    }
    std::memset(block + pos, 0, kBlock - pos);
    // Only the first 14 words hold message bytes and padding. The two length words are stored as
    // numbers, already in machine order, and must not be swapped.
    SwapToMachineOrder(context.block, 14);
    constexpr int kTopShift = static_cast<int>(kWordBytes * 8 - 3);
    // Bytes times 8 is a shift by 3 across both words, so the top three bits of the low word move
    // into the high one. For SHA-256, 0x20000000 bytes give a high word of 1 and a low word of 0.
    context.block[14] = (context.count[1] << 3) | (context.count[0] >> kTopShift);
    context.block[15] = context.count[0] << 3;
    Compile(context);
}

// Shifting out the bytes from the top makes the output independent of the machine's byte order.
template <typename Word>
void WriteBigEndian(const Word* words, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i)
        for (size_t b = 0; b < sizeof(Word); ++b)
            *out++ = static_cast<uint8_t>(words[i] >> (8 * (sizeof(Word) - 1 - b)));
}

}  // namespace

void Sha256Begin(Sha256Context& context) {
    // The block needs no clearing: a zero count makes writing start at its first byte, and padding
    // overwrites whatever the message leaves.
    context.count[0] = context.count[1] = 0;
    std::memcpy(context.hash, kSha256Init, sizeof(kSha256Init));
}

// Expects the block's 16 words in machine order, as HashBytes and FinishBlocks leave them, and
// works on a copy, so the block itself stays unchanged.
void Sha256Compile(Sha256Context& context) {
    uint32_t w[64];
    std::memcpy(w, context.block, sizeof(context.block));
    // Each further word depends on words up to 16 places back, so the schedule has to be built in
    // ascending order.
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = Rotr32(w[i - 15], 7) ^ Rotr32(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = Rotr32(w[i - 2], 17) ^ Rotr32(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = context.hash[0], b = context.hash[1], c = context.hash[2], d = context.hash[3];
    uint32_t e = context.hash[4], f = context.hash[5], g = context.hash[6], h = context.hash[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 =
            h + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) + ((e & f) ^ (~e & g)) + kSha256K[i] + w[i];
        uint32_t t2 = (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The variables move down one place starting from h, so each is read before it is
        // overwritten; e must take d before d takes c.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the previous state, rather than replacing it, chains this block to those before
    // it. Sums wrap at 32 bits by design.
    context.hash[0] += a;
    context.hash[1] += b;
    context.hash[2] += c;
    context.hash[3] += d;
    context.hash[4] += e;
    context.hash[5] += f;
    context.hash[6] += g;
    context.hash[7] += h;
}

void Sha256Hash(const void* bytes, size_t length, Sha256Context& context) {
    HashBytes<Sha256Context, uint32_t, 64, &Sha256Compile>(bytes, length, context);
}

// Padding changes the hash state but not the count, so the context needs Sha256Begin before it can
// take another message.
void Sha256End(uint8_t* digest, Sha256Context& context) {
    FinishBlocks<Sha256Context, uint32_t, 64, &Sha256Compile>(context);
    WriteBigEndian(context.hash, 8, digest);
}

void Sha512Begin(Sha512Context& context) {
    context.count[0] = context.count[1] = 0;
    std::memcpy(context.hash, kSha512Init, sizeof(kSha512Init));
}

// Same scheme as Sha256Compile with 64-bit words, 80 rounds and its own rotation and shift
// amounts; the two sets are not interchangeable.
void Sha512Compile(Sha512Context& context) {
    uint64_t w[80];
    std::memcpy(w, context.block, sizeof(context.block));
    for (int i = 16; i < 80; ++i) {
        uint64_t s0 = Rotr64(w[i - 15], 1) ^ Rotr64(w[i - 15], 8) ^ (w[i - 15] >> 7);
        uint64_t s1 = Rotr64(w[i - 2], 19) ^ Rotr64(w[i - 2], 61) ^ (w[i - 2] >> 6);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint64_t a = context.hash[0], b = context.hash[1], c = context.hash[2], d = context.hash[3];
    uint64_t e = context.hash[4], f = context.hash[5], g = context.hash[6], h = context.hash[7];
    for (int i = 0; i < 80; ++i) {
        uint64_t t1 =
            h + (Rotr64(e, 14) ^ Rotr64(e, 18) ^ Rotr64(e, 41)) + ((e & f) ^ (~e & g)) + kSha512K[i] + w[i];
        uint64_t t2 = (Rotr64(a, 28) ^ Rotr64(a, 34) ^ Rotr64(a, 39)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    context.hash[0] += a;
    context.hash[1] += b;
    context.hash[2] += c;
    context.hash[3] += d;
    context.hash[4] += e;
    context.hash[5] += f;
    context.hash[6] += g;
    context.hash[7] += h;
}

void Sha512Hash(const void* bytes, size_t length, Sha512Context& context) {
    HashBytes<Sha512Context, uint64_t, 128, &Sha512Compile>(bytes, length, context);
}

// The digest must have room for 64 bytes: eight words of eight bytes each.
void Sha512End(uint8_t* digest, Sha512Context& context) {
    FinishBlocks<Sha512Context, uint64_t, 128, &Sha512Compile>(context);
    WriteBigEndian(context.hash, 8, digest);
}

void Sha512Digest(const void* bytes, size_t length, uint8_t* digest) {
    // A context of its own on the stack: nothing is allocated per digest.
    Sha512Context context;
    Sha512Begin(context);
    Sha512Hash(bytes, length, context);
    Sha512End(digest, context);
}

}  // namespace Gantry
