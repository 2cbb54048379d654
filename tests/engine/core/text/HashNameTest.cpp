/*
 * Checks the two name-hash functions against a local lookup2 that is started with 2053. The
 * terminated form folds upper case to lower and backslash to slash, while the counted form folds
 * case only and returns zero for null or empty input. The reference maps nothing, so each test
 * hands it text that is already folded. Both forms widen bytes as signed chars, which changes the
 * result for many names with bytes of 0x80 and above.
 */
#include "engine/core/text/HashName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Bob Jenkins' lookup2 hash() as published (1996), over bytes that the caller
// has already mapped; `signedBytes` widens each byte as a signed char.
uint32_t ReferenceLookup2(const std::string& bytes, uint32_t initval, bool signedBytes) {
    // Signed widening turns 0xE9 into 0xFFFFFFE9, unsigned widening into 0x000000E9.
    auto k = [&](size_t i) -> uint32_t {
        const unsigned char u = static_cast<unsigned char>(bytes[i]);
        return signedBytes ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(u))) : u;
    };
// The arguments must be uint32_t: the subtractions rely on wrapping and the right shifts on
// filling with zeros. Each line uses values changed by the lines before it, so the order is part
// of the hash.
#define MIX(a, b, c)    \
    {                   \
        a -= b;         \
        a -= c;         \
        a ^= (c >> 13); \
        b -= c;         \
        b -= a;         \
        b ^= (a << 8);  \
        c -= a;         \
        c -= b;         \
        c ^= (b >> 13); \
        a -= b;         \
        a -= c;         \
        a ^= (c >> 12); \
        b -= c;         \
        b -= a;         \
        b ^= (a << 16); \
        c -= a;         \
        c -= b;         \
        c ^= (b >> 5);  \
        a -= b;         \
        a -= c;         \
        a ^= (c >> 3);  \
        b -= c;         \
        b -= a;         \
        b ^= (a << 10); \
        c -= a;         \
        c -= b;         \
        c ^= (b >> 15); \
    }
    uint32_t a = 0x9e3779b9, b = 0x9e3779b9, c = initval;
    size_t len = bytes.size(), o = 0;
    while (len >= 12) {
        // Bytes are joined low first, with addition. An OR would give another result for
        // sign-extended bytes, whose high bits carry into their neighbours' places.
        a += k(o + 0) + (k(o + 1) << 8) + (k(o + 2) << 16) + (k(o + 3) << 24);
        b += k(o + 4) + (k(o + 5) << 8) + (k(o + 6) << 16) + (k(o + 7) << 24);
        c += k(o + 8) + (k(o + 9) << 8) + (k(o + 10) << 16) + (k(o + 11) << 24);
        MIX(a, b, c);
        o += 12;
        len -= 12;
    }
    // Adds the whole length, not what is left: 13 bytes add 13 here although len is 1.
    c += static_cast<uint32_t>(bytes.size());
    // Enters at the last tail byte and falls through to the first. With five bytes left, byte 4
    // goes into b and bytes 3 to 0 into a. With none left nothing is added, but the final mix
    // still runs.
    switch (len) {
        case 11:
            c += k(o + 10) << 24;
            [[fallthrough]];
        case 10:
            c += k(o + 9) << 16;
            [[fallthrough]];
        case 9:
            c += k(o + 8) << 8;
            [[fallthrough]];
        case 8:
            b += k(o + 7) << 24;
            [[fallthrough]];
        case 7:
            b += k(o + 6) << 16;
            [[fallthrough]];
        case 6:
            b += k(o + 5) << 8;
            [[fallthrough]];
        case 5:
            b += k(o + 4);
            [[fallthrough]];
        case 4:
            a += k(o + 3) << 24;
            [[fallthrough]];
        case 3:
            a += k(o + 2) << 16;
            [[fallthrough]];
        case 2:
            a += k(o + 1) << 8;
            [[fallthrough]];
        case 1:
            a += k(o + 0);
            [[fallthrough]];
        default:
            break;
    }
    MIX(a, b, c);
#undef MIX
    return c;
}

TEST(HashName, KnownValues) {
    EXPECT_EQ(Gantry::HashName("data"), 0x012BEC18u);
    EXPECT_EQ(Gantry::HashName("DATA"), 0x012BEC18u);
    // Empty text has a non-zero hash in the terminated form, unlike the counted form, so the two
    // do not agree on it.
    EXPECT_EQ(Gantry::HashName(""), 0x6185E088u);
    EXPECT_EQ(Gantry::HashNameN("data", 4), 0x012BEC18u);
}

TEST(HashName, CountedFormGivesZeroForNullOrEmpty) {
    EXPECT_EQ(Gantry::HashNameN("", 0), 0u);
    EXPECT_EQ(Gantry::HashNameN(nullptr, 5), 0u);
    EXPECT_EQ(Gantry::HashNameN("\0abc", 4), 0u);  // first byte NUL, whatever the length
}

TEST(HashName, BackslashIsSlashOnlyInPathForm) {
    EXPECT_EQ(Gantry::HashName("Sound\\X"), Gantry::HashName("sound/x"));
    EXPECT_EQ(Gantry::HashNameN("AbC", 3), Gantry::HashName("abc"));
    EXPECT_NE(Gantry::HashNameN("a\\b", 3), Gantry::HashName("a\\b"));
    // The two references show which mapping each form applies: the counted one hashes the
    // backslash itself, the terminated one hashes a slash.
    EXPECT_EQ(Gantry::HashNameN("a\\b", 3), ReferenceLookup2("a\\b", 2053, false));
    EXPECT_EQ(Gantry::HashName("a\\b"), ReferenceLookup2("a/b", 2053, false));
}

TEST(HashName, BlockLoopAndTailMatchPublishedLookup2) {
    // Lengths around the 12-byte block boundary; upper case folds to lower.
    for (const char* text : {"a", "abcdefghijk", "abcdefghijkl", "Abcdefghijklm", "abcdefghijklmnopqrstuvwx",
                             "textures/ui/Button_Large.png", "DataIOS/xml/services/ServiceManager.xml"}) {
        // The reference does not fold case, so the text is lowered first. None of these names has
        // a backslash, so both forms must agree on them.
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        SCOPED_TRACE(text);
        EXPECT_EQ(Gantry::HashName(text), ReferenceLookup2(lower, 2053, false));
        EXPECT_EQ(Gantry::HashNameN(text, std::strlen(text)), Gantry::HashName(text));
    }
}

TEST(HashName, HighBytesAreSignExtended) {
    // 0xE9 ('é' in Latin-1) at every position of a block and of the tail.
    for (size_t length : {1u, 4u, 7u, 11u, 12u, 13u, 24u}) {
        for (size_t pos = 0; pos < length; ++pos) {
            std::string text(length, 'x');
            text[pos] = static_cast<char>(0xE9);
            SCOPED_TRACE(testing::Message() << "length " << length << " pos " << pos);
            const uint32_t h = Gantry::HashNameN(text.data(), text.size());
            EXPECT_EQ(h, ReferenceLookup2(text, 2053, true));
            EXPECT_EQ(h, Gantry::HashName(text.c_str()));
            // Only a byte shifted into the top 8 bits loses its sign extension
            // (in the tail, c's low byte holds the length, so its bytes sit one higher).
            const bool inTail = pos >= length - length % 12;
            const size_t inBlock = pos % 12;
            // In the tail, index 10 is the one shifted by 24 into c, and index 11 cannot occur
            // there. Elsewhere it is every fourth byte. For length 13, position 12 is in the tail
            // at index 0, so the two widenings must differ.
            const bool topByte = (inTail && inBlock >= 8) ? inBlock == 10 : pos % 4 == 3;
            if (!topByte) {
                EXPECT_NE(h, ReferenceLookup2(text, 2053, false));
            }
        }
    }
    // Pinned so that a change to the widening cannot go unnoticed.
    EXPECT_EQ(Gantry::HashName("caf\xC3\xA9"), ReferenceLookup2("caf\xC3\xA9", 2053, true));
    EXPECT_NE(Gantry::HashName("caf\xC3\xA9"), ReferenceLookup2("caf\xC3\xA9", 2053, false));
}

}  // namespace
