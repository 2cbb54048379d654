/*
 * Encrypts and decrypts buffers with AES-128 in CBC mode. AesCipher pads the input into a buffer,
 * expands its key into a new context and hands both to the routine its subclass chose.
 * AesCbcEncrypt and AesCbcDecrypt give whole blocks to libcrypto first and let the table rounds
 * finish what it did not do. Both paths share the context's chain, which holds the last ciphertext
 * block done, so one can take over where the other stopped. A context has to go through Init
 * before either routine uses it.
 */
#include "engine/core/crypto/Aes.h"

#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstring>

#include "engine/core/Debug.h"

namespace Gantry {
namespace {

// Multiplies by 2 in AES's byte field: a bit shifted out of the top is folded back as 0x1b, so
// 0x57 gives 0xae and 0xae gives 0x47.
constexpr uint8_t XTime(uint8_t x) {
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0x00));
}

// Adds up the doublings of a picked by the bits of b, with XOR as the addition. For 0x57 times
// 0x13 it combines 0x57, 0xae and 0x07 into 0xfe.
constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b != 0) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

constexpr uint32_t Rotr8(uint32_t x) {
    return (x >> 8) | (x << 24);
}

struct Tables {
    uint8_t sbox[256];
    uint8_t inverse[256];
    uint32_t te[4][256];  // SubBytes, ShiftRows and MixColumns combined
    uint32_t td[4][256];  // and their inverses
};

constexpr Tables MakeTables() {
    Tables t{};
    // The S-box from the multiplicative inverse and the affine map.
    uint8_t p = 1, q = 1;
    // p is multiplied by 3 and q divided by 3 on each pass, so q stays the inverse of p. Powers of
    // 3 reach each nonzero byte once before p is 1 again; that last pass has q = 1 and stores 0x1f
    // ^ 0x63 = 0x7c for 1.
    do {
        p = static_cast<uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1b : 0));
        q ^= static_cast<uint8_t>(q << 1);
        q ^= static_cast<uint8_t>(q << 2);
        q ^= static_cast<uint8_t>(q << 4);
        if (q & 0x80) q ^= 0x09;
        uint8_t x = static_cast<uint8_t>(q ^ (q << 1 | q >> 7) ^ (q << 2 | q >> 6) ^ (q << 3 | q >> 5) ^
                                         (q << 4 | q >> 4));
        t.sbox[p] = static_cast<uint8_t>(x ^ 0x63);
    } while (p != 1);
    // Zero has no inverse and the loop never visits it, so its entry is set by hand before the
    // inverse table is filled.
    t.sbox[0] = 0x63;
    for (int i = 0; i < 256; ++i) t.inverse[t.sbox[i]] = static_cast<uint8_t>(i);
    for (int i = 0; i < 256; ++i) {
        uint8_t s = t.sbox[i];
        // One MixColumns column for the substituted byte: 2s, s, s, 3s from the top. For i = 0, s
        // is 0x63 and the word is 0xc66363a5.
        uint32_t e = (uint32_t{XTime(s)} << 24) | (uint32_t{s} << 16) | (uint32_t{s} << 8) |
                     uint32_t{static_cast<uint8_t>(XTime(s) ^ s)};
        uint8_t v = t.inverse[i];
        uint32_t d = (uint32_t{GfMul(v, 0x0e)} << 24) | (uint32_t{GfMul(v, 0x09)} << 16) |
                     (uint32_t{GfMul(v, 0x0d)} << 8) | uint32_t{GfMul(v, 0x0b)};
        // Table k serves the byte in row k, whose column is the same word turned k bytes to the
        // right.
        for (int k = 0; k < 4; ++k) {
            t.te[k][i] = e;
            t.td[k][i] = d;
            e = Rotr8(e);
            d = Rotr8(d);
        }
    }
    return t;
}

constexpr Tables kTables = MakeTables();
constexpr auto& S = kTables.sbox;
constexpr auto& Si = kTables.inverse;
constexpr auto& Te0 = kTables.te[0];
constexpr auto& Te1 = kTables.te[1];
constexpr auto& Te2 = kTables.te[2];
constexpr auto& Te3 = kTables.te[3];
constexpr auto& Td0 = kTables.td[0];
constexpr auto& Td1 = kTables.td[1];
constexpr auto& Td2 = kTables.td[2];
constexpr auto& Td3 = kTables.td[3];

static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed && kTables.sbox[0xff] == 0x16);

inline uint32_t Load32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void Store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline uint32_t SubWord(uint32_t w) {
    return (uint32_t{S[w >> 24]} << 24) | (uint32_t{S[(w >> 16) & 0xff]} << 16) |
           (uint32_t{S[(w >> 8) & 0xff]} << 8) | uint32_t{S[w & 0xff]};
}

// Needed because DecryptBlock adds its key after InvMixColumns, so the middle round keys must have
// passed through that step too.
inline uint32_t InvMixColumn(uint32_t w) {
    // Td maps through the inverse S-box first; undo that with S.
    return Td0[S[w >> 24]] ^ Td1[S[(w >> 16) & 0xff]] ^ Td2[S[(w >> 8) & 0xff]] ^ Td3[S[w & 0xff]];
}

// rk is read through all 44 words. The block is loaded before anything is stored, so in and out
// may be the same memory.
void EncryptBlock(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
    uint32_t s0 = Load32(in) ^ rk[0], s1 = Load32(in + 4) ^ rk[1];
    uint32_t s2 = Load32(in + 8) ^ rk[2], s3 = Load32(in + 12) ^ rk[3];
    for (int round = 1; round < 10; ++round) {
        rk += 4;
        // Taking row 1 from the next column, row 2 from the one after and so on is ShiftRows. All
        // four results need the old state, hence the temporaries.
        uint32_t t0 = Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xff] ^ Te2[(s2 >> 8) & 0xff] ^ Te3[s3 & 0xff] ^ rk[0];
        uint32_t t1 = Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xff] ^ Te2[(s3 >> 8) & 0xff] ^ Te3[s0 & 0xff] ^ rk[1];
        uint32_t t2 = Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xff] ^ Te2[(s0 >> 8) & 0xff] ^ Te3[s1 & 0xff] ^ rk[2];
        uint32_t t3 = Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xff] ^ Te2[(s1 >> 8) & 0xff] ^ Te3[s2 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return ((uint32_t{S[a >> 24]} << 24) | (uint32_t{S[(b >> 16) & 0xff]} << 16) |
                (uint32_t{S[(c >> 8) & 0xff]} << 8) | uint32_t{S[d & 0xff]}) ^
               k;
    };
    Store32(out, last(s0, s1, s2, s3, rk[0]));
    Store32(out + 4, last(s1, s2, s3, s0, rk[1]));
    Store32(out + 8, last(s2, s3, s0, s1, rk[2]));
    Store32(out + 12, last(s3, s0, s1, s2, rk[3]));
}

// Has the shape of EncryptBlock only because its keys are prepared for it: rk must be decryptKeys
// from Init, already in reverse order.
void DecryptBlock(const uint32_t* rk, const uint8_t* in, uint8_t* out) {
    uint32_t s0 = Load32(in) ^ rk[0], s1 = Load32(in + 4) ^ rk[1];
    uint32_t s2 = Load32(in + 8) ^ rk[2], s3 = Load32(in + 12) ^ rk[3];
    for (int round = 1; round < 10; ++round) {
        rk += 4;
        // The columns run the other way here (s0, s3, s2, s1), which undoes ShiftRows.
        uint32_t t0 = Td0[s0 >> 24] ^ Td1[(s3 >> 16) & 0xff] ^ Td2[(s2 >> 8) & 0xff] ^ Td3[s1 & 0xff] ^ rk[0];
        uint32_t t1 = Td0[s1 >> 24] ^ Td1[(s0 >> 16) & 0xff] ^ Td2[(s3 >> 8) & 0xff] ^ Td3[s2 & 0xff] ^ rk[1];
        uint32_t t2 = Td0[s2 >> 24] ^ Td1[(s1 >> 16) & 0xff] ^ Td2[(s0 >> 8) & 0xff] ^ Td3[s3 & 0xff] ^ rk[2];
        uint32_t t3 = Td0[s3 >> 24] ^ Td1[(s2 >> 16) & 0xff] ^ Td2[(s1 >> 8) & 0xff] ^ Td3[s0 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t k) {
        return ((uint32_t{Si[a >> 24]} << 24) | (uint32_t{Si[(b >> 16) & 0xff]} << 16) |
                (uint32_t{Si[(c >> 8) & 0xff]} << 8) | uint32_t{Si[d & 0xff]}) ^
               k;
    };
    Store32(out, last(s0, s3, s2, s1, rk[0]));
    Store32(out + 4, last(s1, s0, s3, s2, rk[1]));
    Store32(out + 8, last(s2, s1, s0, s3, rk[2]));
    Store32(out + 12, last(s3, s2, s1, s0, rk[3]));
}

}  // namespace

void AesContext::Init(AesContext& context, int mode, const uint8_t* key, const uint8_t* vector) {
    uint32_t* ek = context.encryptKeys;
    for (int i = 0; i < 4; ++i) ek[i] = Load32(key + 4 * i);
    // Used for words 4, 8 and so on up to 40, doubling each time: 0x01 to 0x80, then 0x1b and
    // 0x36.
    uint32_t rcon = 0x01;
    for (int i = 4; i < 44; ++i) {
        uint32_t w = ek[i - 1];
        if (i % 4 == 0) {
            w = SubWord((w << 8) | (w >> 24)) ^ (rcon << 24);
            rcon = XTime(static_cast<uint8_t>(rcon));
        }
        ek[i] = ek[i - 4] ^ w;
    }
    if (mode <= 2) {
        uint32_t* dk = context.decryptKeys;
        for (int round = 0; round <= 10; ++round)
            for (int j = 0; j < 4; ++j) {
                uint32_t w = ek[4 * (10 - round) + j];
                // Round keys in reverse: dk[4..7] comes from ek[36..39]. The first and last are
                // added outside the InvMixColumns rounds and stay as they are.
                dk[4 * round + j] = (round == 0 || round == 10) ? w : InvMixColumn(w);
            }
    } else {
        std::memset(context.decryptKeys, 0, sizeof(context.decryptKeys));
    }
    if (vector != nullptr)
        std::memcpy(context.chain, vector, kAesBlockSize);
    else
        std::memset(context.chain, 0, kAesBlockSize);
    context.blockLength = kAesBlockSize;
}

namespace {

// The table rounds, for when libcrypto is not at hand.
void TableCbcEncrypt(AesContext& context, const uint8_t* input, uint8_t* output, size_t length) {
    uint8_t block[kAesBlockSize];
    for (size_t pos = 0; pos < length; pos += kAesBlockSize) {
        size_t n = length - pos < kAesBlockSize ? length - pos : kAesBlockSize;
        // Bytes past the end count as zero. The input block is used up before its output is
        // written, which lets the two buffers coincide.
        for (size_t i = 0; i < kAesBlockSize; ++i) block[i] = (i < n ? input[pos + i] : 0) ^ context.chain[i];
        EncryptBlock(context.encryptKeys, block, context.chain);
        std::memcpy(output + pos, context.chain, kAesBlockSize);
    }
}

void TableCbcDecrypt(AesContext& context, const uint8_t* input, uint8_t* output, size_t length) {
    uint8_t cipherBlock[kAesBlockSize];
    uint8_t plain[kAesBlockSize];
    for (size_t pos = 0; pos + kAesBlockSize <= length; pos += kAesBlockSize) {
        // Kept because the output may overwrite it, and the next block still needs it as its
        // chain.
        std::memcpy(cipherBlock, input + pos, kAesBlockSize);
        DecryptBlock(context.decryptKeys, cipherBlock, plain);
        for (size_t i = 0; i < kAesBlockSize; ++i) output[pos + i] = plain[i] ^ context.chain[i];
        std::memcpy(context.chain, cipherBlock, kAesBlockSize);
    }
}

// libcrypto's AES-128-CBC (AES-NI where the processor has it), fetched once;
// null when the library cannot give it, and the table rounds above serve.
const EVP_CIPHER* CbcCipher() {
    static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    return cipher;
}

// One cipher context per thread, kept keyed: a call with the key and
// direction of the last one only sets the vector, which skips libcrypto's key
// schedule.
struct LibraryContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    uint8_t key[kAesKeySize] = {};
    int direction = -1;
    ~LibraryContext() { EVP_CIPHER_CTX_free(ctx); }
};

// CBC over whole blocks through libcrypto from the context's chain, which
// it moves on to the last ciphertext block done. Returns the bytes done: all
// of them, unless libcrypto refused, when the table rounds finish the rest.
size_t LibraryCbc(AesContext& context, int direction, const uint8_t* input, uint8_t* output, size_t length) {
    const EVP_CIPHER* cipher = CbcCipher();
    thread_local LibraryContext library;
    if (length == 0) return 0;
    if (cipher == nullptr || library.ctx == nullptr) return 0;
    // The first round key is the raw key.
    uint8_t key[kAesKeySize];
    for (int i = 0; i < 4; ++i) Store32(key + 4 * i, context.encryptKeys[i]);
    // A new key or direction needs the full setup. Otherwise the nulls and the -1 in the second
    // call keep cipher, key and direction and replace just the vector.
    if (direction != library.direction || std::memcmp(key, library.key, kAesKeySize) != 0) {
        // Cleared first, so that a failure below leaves no half-set context for a later call to
        // reuse.
        library.direction = -1;
        if (EVP_CipherInit_ex(library.ctx, cipher, nullptr, key, context.chain, direction) != 1) return 0;
        // Without this, decryption holds the last block back for a padding check.
        if (EVP_CIPHER_CTX_set_padding(library.ctx, 0) != 1) return 0;
        std::memcpy(library.key, key, kAesKeySize);
        library.direction = direction;
    } else if (EVP_CipherInit_ex(library.ctx, nullptr, nullptr, nullptr, context.chain, -1) != 1) {
        library.direction = -1;
        return 0;
    }
    size_t done = 0;
    while (done < length) {
        constexpr size_t kMaxRun = size_t{1} << 30;  // libcrypto counts in int
        const size_t run = length - done < kMaxRun ? length - done : kMaxRun;
        // Decrypting in place overwrites the block the next one chains on.
        uint8_t next[kAesBlockSize];
        if (direction == 0) std::memcpy(next, input + done + run - kAesBlockSize, kAesBlockSize);
        int written = 0;
        if (EVP_CipherUpdate(library.ctx, output + done, &written, input + done, static_cast<int>(run)) !=
                1 ||
            static_cast<size_t>(written) != run) {
            library.direction = -1;
            return done;
        }
        if (direction == 1) std::memcpy(next, output + done + run - kAesBlockSize, kAesBlockSize);
        // Moved on together with done after each run, so that after a refusal the two still agree
        // and the table rounds can go on from there.
        std::memcpy(context.chain, next, kAesBlockSize);
        done += run;
    }
    return done;
}

}  // namespace

// A 20-byte input goes as one whole block and a tail of 4 bytes and 12 zeros, and fills 32 bytes
// of output.
void AesCbcEncrypt(AesContext& context, const uint8_t* input, uint8_t* output, size_t length) {
    const size_t whole = length / kAesBlockSize * kAesBlockSize;
    uint8_t last[kAesBlockSize] = {};
    if (whole < length) std::memcpy(last, input + whole, length - whole);
    const size_t done = LibraryCbc(context, 1, input, output, whole);
    if (done < whole) TableCbcEncrypt(context, input + done, output + done, whole - done);
    // The tail goes last, as it chains on the ciphertext of the whole blocks, whichever path made
    // it.
    if (whole < length && LibraryCbc(context, 1, last, output + whole, kAesBlockSize) == 0)
        TableCbcEncrypt(context, last, output + whole, kAesBlockSize);
}

void AesCbcDecrypt(AesContext& context, const uint8_t* input, uint8_t* output, size_t length) {
    GANTRY_ASSERT(length % kAesBlockSize == 0);
    const size_t whole = length / kAesBlockSize * kAesBlockSize;
    const size_t done = LibraryCbc(context, 0, input, output, whole);
    if (done < whole) TableCbcDecrypt(context, input + done, output + done, whole - done);
}

void AesCipher::SetKey(const void* key, const void* vector) {
    std::memcpy(m_key, key, kAesKeySize);
    std::memcpy(m_vector, vector, kAesBlockSize);
}

// Works on a padded copy and a local context, so the stored key and vector stay as they were. A
// length of 20 becomes 32; 16 stays 16.
std::string AesCipher::Run(const void* bytes, size_t length, bool encrypt) const {
    size_t rounded = (length + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize;
    std::string buffer(rounded, '\0');
    if (rounded == 0) return buffer;
    std::memcpy(buffer.data(), bytes, length);
    AesContext context;
    AesContext::Init(context, GetMode(), m_key, m_vector);
    // A subclass with a decrypt routine must give a mode of 2 or less, or Init leaves the
    // decryption keys zero.
    AesRoutine routine = encrypt ? GetEncryptRoutine() : GetDecryptRoutine();
    uint8_t* data = reinterpret_cast<uint8_t*>(buffer.data());
    routine(context, data, data, rounded);
    return buffer;
}

std::string AesCipher::EncryptToString(const void* bytes, size_t length) const {
    return Run(bytes, length, true);
}

std::string AesCipher::EncryptToString(const char* text) const {
    return text != nullptr ? Run(text, std::strlen(text), true) : std::string();
}

// Run's result is a separate buffer, so output may be the input's own memory. It can be up to 15
// bytes longer than length, and the surplus is dropped.
void AesCipher::DecryptInPlace(const void* bytes, size_t length, void* output) const {
    std::string plain = Run(bytes, length, false);
    if (length > 0) std::memcpy(output, plain.data(), length);
}

std::string AesCipher::DecryptToString(const void* bytes, size_t length) const {
    return Run(bytes, length, false);
}

}  // namespace Gantry
