/*
 * Hashes texts and raw bytes to 32 bits with one lookup2 core that takes its byte reader as a
 * template argument. The public functions settle null and empty input, pick the reader that
 * decides on case, slash and sign handling, and pass a pointer and a length to the core. The core
 * adds 12 bytes at a time to three words, scrambles them after each block, and returns the third
 * word once the partial last block is mixed in. No state is kept between calls.
 */
#include "engine/core/text/HashName.h"

#include <cstring>

namespace Gantry {

namespace {

constexpr uint32_t kGolden = 0x9E3779B9u;
constexpr uint32_t kInitial = 2053u;

inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= b;
    a -= c;
    a ^= (c >> 13);
    b -= c;
    b -= a;
    b ^= (a << 8);
    c -= a;
    c -= b;
    c ^= (b >> 13);
    a -= b;
    a -= c;
    a ^= (c >> 12);
    b -= c;
    b -= a;
    b ^= (a << 16);
    c -= a;
    c -= b;
    c ^= (b >> 5);
    a -= b;
    a -= c;
    a ^= (c >> 3);
    b -= c;
    b -= a;
    b ^= (a << 10);
    c -= a;
    c -= b;
    c ^= (b >> 15);
}

// Bytes enter as signed chars widened to 32 bits, as the original data tables
// were hashed; a byte above 0x7F therefore adds its negative value.
template <bool kSlashFold>
inline uint32_t Key(const char* p, size_t i) {
    // Folding works on the unsigned byte, before the sign widening: 'A' (0x41) becomes 0x61, while
    // 0xE9 matches neither fold and widens to 0xFFFFFFE9.
    uint8_t byte = static_cast<uint8_t>(p[i]);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte + 32);
    if (kSlashFold && byte == '\\') byte = '/';
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
}

// The published lookup2 byte reading: unsigned, no folding of any kind.
struct RawKey {
    static uint32_t Get(const char* p, size_t i) { return static_cast<uint8_t>(p[i]); }
};
template <bool kSlashFold>
struct NameKey {
    static uint32_t Get(const char* p, size_t i) { return Key<kSlashFold>(p, i); }
};

template <typename K>
uint32_t Lookup2(const char* k, size_t length) {
    uint32_t a = kGolden, b = kGolden, c = kInitial;
    size_t left = length;
    while (left >= 12) {
        a += K::Get(k, 0) + (K::Get(k, 1) << 8) + (K::Get(k, 2) << 16) + (K::Get(k, 3) << 24);
        b += K::Get(k, 4) + (K::Get(k, 5) << 8) + (K::Get(k, 6) << 16) + (K::Get(k, 7) << 24);
        c += K::Get(k, 8) + (K::Get(k, 9) << 8) + (K::Get(k, 10) << 16) + (K::Get(k, 11) << 24);
        Mix(a, b, c);
        k += 12;
        left -= 12;
    }
    // The total length, not the remainder, enters at the low end of c, which is why tail bytes 8
    // to 10 start at shift 8. For 14 bytes one block is mixed, c gains 14, and cases 2 and 1 add
    // the last two bytes to a.
    c += static_cast<uint32_t>(length);
    switch (left) {
        case 11:
            c += K::Get(k, 10) << 24;
            [[fallthrough]];
        case 10:
            c += K::Get(k, 9) << 16;
            [[fallthrough]];
        case 9:
            c += K::Get(k, 8) << 8;
            [[fallthrough]];
        case 8:
            b += K::Get(k, 7) << 24;
            [[fallthrough]];
        case 7:
            b += K::Get(k, 6) << 16;
            [[fallthrough]];
        case 6:
            b += K::Get(k, 5) << 8;
            [[fallthrough]];
        case 5:
            b += K::Get(k, 4);
            [[fallthrough]];
        case 4:
            a += K::Get(k, 3) << 24;
            [[fallthrough]];
        case 3:
            a += K::Get(k, 2) << 16;
            [[fallthrough]];
        case 2:
            a += K::Get(k, 1) << 8;
            [[fallthrough]];
        case 1:
            a += K::Get(k, 0);
            [[fallthrough]];
        default:
            break;
    }
    Mix(a, b, c);
    return c;
}

}  // namespace

uint32_t HashName(const char* text) {
    if (text == nullptr) text = "";
    return Lookup2<NameKey<true>>(text, std::strlen(text));
}

uint32_t HashNameN(const char* text, size_t length) {
    // The null test has to precede the read of text[0]. A non-empty text without '\\' gets the
    // same value here as from HashName when `length` is its strlen.
    if (text == nullptr || text[0] == '\0') return 0;
    return Lookup2<NameKey<false>>(text, length);
}

}  // namespace Gantry

namespace Gantry {

uint32_t HashBytes(const void* bytes, size_t length) {
    // With length 0 the core reads no byte, so the null pointer is never dereferenced.
    if (bytes == nullptr) length = 0;
    return Lookup2<RawKey>(static_cast<const char*>(bytes), length);
}

}  // namespace Gantry
