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
    uint8_t byte = static_cast<uint8_t>(p[i]);
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte + 32);
    if (kSlashFold && byte == '\\') byte = '/';
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(byte)));
}

template <bool kSlashFold>
uint32_t Lookup2(const char* k, size_t length) {
    uint32_t a = kGolden, b = kGolden, c = kInitial;
    size_t left = length;
    while (left >= 12) {
        a += Key<kSlashFold>(k, 0) + (Key<kSlashFold>(k, 1) << 8) + (Key<kSlashFold>(k, 2) << 16) +
             (Key<kSlashFold>(k, 3) << 24);
        b += Key<kSlashFold>(k, 4) + (Key<kSlashFold>(k, 5) << 8) + (Key<kSlashFold>(k, 6) << 16) +
             (Key<kSlashFold>(k, 7) << 24);
        c += Key<kSlashFold>(k, 8) + (Key<kSlashFold>(k, 9) << 8) + (Key<kSlashFold>(k, 10) << 16) +
             (Key<kSlashFold>(k, 11) << 24);
        Mix(a, b, c);
        k += 12;
        left -= 12;
    }
    c += static_cast<uint32_t>(length);
    switch (left) {
        case 11:
            c += Key<kSlashFold>(k, 10) << 24;
            [[fallthrough]];
        case 10:
            c += Key<kSlashFold>(k, 9) << 16;
            [[fallthrough]];
        case 9:
            c += Key<kSlashFold>(k, 8) << 8;
            [[fallthrough]];
        case 8:
            b += Key<kSlashFold>(k, 7) << 24;
            [[fallthrough]];
        case 7:
            b += Key<kSlashFold>(k, 6) << 16;
            [[fallthrough]];
        case 6:
            b += Key<kSlashFold>(k, 5) << 8;
            [[fallthrough]];
        case 5:
            b += Key<kSlashFold>(k, 4);
            [[fallthrough]];
        case 4:
            a += Key<kSlashFold>(k, 3) << 24;
            [[fallthrough]];
        case 3:
            a += Key<kSlashFold>(k, 2) << 16;
            [[fallthrough]];
        case 2:
            a += Key<kSlashFold>(k, 1) << 8;
            [[fallthrough]];
        case 1:
            a += Key<kSlashFold>(k, 0);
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
    return Lookup2<true>(text, std::strlen(text));
}

uint32_t HashNameN(const char* text, size_t length) {
    if (text == nullptr || text[0] == '\0') return 0;
    return Lookup2<false>(text, length);
}

}  // namespace Gantry
