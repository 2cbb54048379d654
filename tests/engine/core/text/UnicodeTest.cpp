/*
 * Tests UTF-8 decoding, counting and stepping through UTF-8 text, and conversion to and from
 * arrays of 32-bit cells. Each cell holds one UTF-16 unit, so a character above U+FFFF takes two
 * cells. The converters report through a status that is also read on entry: an earlier error makes
 * the call do nothing, while a "not terminated" warning does not. The helpers fill their buffers
 * with a marker and add two spare places, so a write past the capacity shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/text/Unicode.h"

namespace {

using namespace Gantry;

TEST(DecodeUtf8, ByteVectors) {
    struct Case {
        const char* bytes;
        uint32_t codePoint;
        int consumed;
    };
    // A result of 0 means the text ended, even when bytes were consumed, while 0xFFFD marks a
    // malformed or refused sequence. For E2 82 AC the payload bits give 0x2000 + 0x80 + 0x2C =
    // 0x20AC.
    const Case cases[] = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xC0\x80", 0xFFFD, 2},      // overlong
        {"\xED\xA0\x80", 0xFFFD, 3},  // surrogate
        {"\xEF\xBF\xBF", 0xFFFD, 3},  // above U+FFFD in three bytes
        {"\xEF\xBF\xBD", 0xFFFD, 3},  // U+FFFD itself
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x90\x80\x80", 0x110000, 4},  // beyond U+10FFFF still returned
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\x80", 0xFFFD, 1},  // lone continuation byte
        {"\xFE", 0xFFFD, 1},
        {"\xE2(", 0xFFFD, 1},  // stops on the non-continuation byte
        {"\xE2\x82", 0, 2},    // text ends inside the sequence
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        const char* cursor = c.bytes;
        EXPECT_EQ(DecodeUtf8(cursor), c.codePoint) << c.bytes;
        // Malformed input must still move the cursor by at least one byte, or a decoding loop
        // would never end.
        EXPECT_EQ(cursor - c.bytes, c.consumed) << c.bytes;
    }
    const char* text = "\x80Z";
    DecodeUtf8(text);
    EXPECT_EQ(DecodeUtf8(text), static_cast<uint32_t>('Z'));
}

TEST(Utf8Text, CountsAndIterates) {
    Utf8Text empty(nullptr);
    EXPECT_EQ(empty.Data(), nullptr);
    EXPECT_EQ(empty.CodePointCount(), 0u);
    Utf8Iterator none(empty);
    EXPECT_EQ(none.Current(), 0u);
    // Advancing over null text must neither read nor move.
    none.Advance(3);

    Utf8Text text("a\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(text.ByteLength(), 7u);
    EXPECT_EQ(text.CodePointCount(), 3u);
    Utf8Text copy;
    copy.Copy(text);
    // Copy shares the pointer and does not duplicate the bytes, so they must outlive both objects.
    EXPECT_EQ(copy.Data(), text.Data());
    EXPECT_EQ(copy.CodePointCount(), 3u);

    Utf8Iterator it(copy);
    EXPECT_EQ(it.Current(), 0x61u);
    it.Advance(1);
    EXPECT_EQ(it.Current(), 0xE9u);
    it.Advance(0);
    // Zero and negative steps are ignored; the iterator only goes forward.
    it.Advance(-4);
    EXPECT_EQ(it.Current(), 0xE9u);
    it.Advance(1);
    EXPECT_EQ(it.Current(), 0x1F600u);
    // One character is left and five are asked for: the iterator stops on the terminator.
    it.Advance(5);
    EXPECT_EQ(it.Current(), 0u);
    EXPECT_EQ(*it.Position(), '\0');
}

struct ToCells {
    std::vector<uint32_t> cells;
    // -99 is no possible length, so it shows when the converter left the field alone.
    int32_t length = -99;
    int32_t status = 0;
};

ToCells Convert(const std::string& bytes, int32_t capacity, bool explicitLength, int32_t status = 0) {
    ToCells r;
    r.cells.assign(capacity + 2, 0xAAAA);
    r.status = status;
    // A length of -1 makes the converter stop at the first zero byte.
    Utf8ToUtf32(r.cells.data(), capacity, &r.length, bytes.c_str(),
                explicitLength ? static_cast<int32_t>(bytes.size()) : -1, &r.status);
    return r;
}

TEST(Utf8ToUtf32, VectorsAndTermination) {
    ToCells euro = Convert("\xE2\x82\xAC", 4, true);
    EXPECT_EQ(euro.status, 0);
    EXPECT_EQ(euro.length, 1);
    EXPECT_EQ(euro.cells[0], 0x20ACu);
    EXPECT_EQ(euro.cells[1], 0u);

    ToCells smile = Convert("\xF0\x9F\x98\x80", 4, false);
    EXPECT_EQ(smile.length, 2);
    // 0x1F600 - 0x10000 = 0xF600. Its top ten bits, 0x3D, give 0xD83D, and its low ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(smile.cells[0], 0xD83Du);
    EXPECT_EQ(smile.cells[1], 0xDE00u);

    // Lenient: bytes below 0xC0 pass as they are, trail bytes are not checked.
    ToCells loose = Convert("\x80\xC3(", 4, true);
    EXPECT_EQ(loose.length, 2);
    EXPECT_EQ(loose.cells[0], 0x80u);
    // C3 gives 3 << 6 = 0xC0, and "(" is 0x28 and is taken as a trail byte: 0xE8.
    EXPECT_EQ(loose.cells[1], 0xE8u);

    ToCells cut = Convert("a\xE2\x82", 8, true);
    EXPECT_EQ(cut.length, 2);
    EXPECT_EQ(cut.cells[1], 0xFFFDu);
    ToCells cutAtNul = Convert("a\xE2\x82", 8, false);
    EXPECT_EQ(cutAtNul.length, 2);
    EXPECT_EQ(cutAtNul.cells[1], 0xFFFDu);

    // Three units fill three cells: the text is whole, but there is no room for the zero.
    ToCells full = Convert("abc", 3, false);
    EXPECT_EQ(full.status, kUnicodeNotTerminated);
    EXPECT_EQ(full.length, 3);
    EXPECT_EQ(full.cells[3], 0xAAAAu);
    ToCells cleared = Convert("abc", 4, false, kUnicodeNotTerminated);
    EXPECT_EQ(cleared.status, 0);
}

TEST(Utf8ToUtf32, OverflowAndArguments) {
    // With an explicit length, text that is too long leaves the buffer untouched, yet the needed
    // length is reported.
    ToCells tooSmall = Convert("abcd", 3, true);
    EXPECT_EQ(tooSmall.status, kUnicodeBufferOverflow);
    EXPECT_EQ(tooSmall.length, 4);
    EXPECT_EQ(tooSmall.cells[0], 0xAAAAu);

    // Without a length, the units that fit are written and the rest counted: a, b, the euro sign,
    // c and d make 5. The literal is split so that "c" and "d" are not read as more digits of the
    // hex escape.
    ToCells counted = Convert(
        "ab\xE2\x82\xAC"
        "cd",
        2, false);
    EXPECT_EQ(counted.status, kUnicodeBufferOverflow);
    EXPECT_EQ(counted.length, 5);
    EXPECT_EQ(counted.cells[1], static_cast<uint32_t>('b'));
    EXPECT_EQ(counted.cells[2], 0xAAAAu);

    ToCells failed = Convert("abc", 8, true, kUnicodeBufferOverflow);
    EXPECT_EQ(failed.status, kUnicodeBufferOverflow);
    EXPECT_EQ(failed.length, -99);

    uint32_t cell = 0;
    int32_t status = 0;
    Utf8ToUtf32(&cell, 1, nullptr, nullptr, 3, &status);
    EXPECT_EQ(status, kUnicodeIllegalArgument);
    status = 0;
    Utf8ToUtf32(nullptr, 2, nullptr, "a", 1, &status);
    EXPECT_EQ(status, kUnicodeIllegalArgument);
    status = 0;
    Utf8ToUtf32(&cell, -1, nullptr, "a", 1, &status);
    EXPECT_EQ(status, kUnicodeIllegalArgument);
    status = 0;
    Utf8ToUtf32(&cell, 1, nullptr, "a", -2, &status);
    EXPECT_EQ(status, kUnicodeIllegalArgument);
}

struct BackResult {
    std::string bytes;
    int32_t length = -99;
    int32_t substitutions = -99;
    int32_t status = 0;
};

BackResult Back(std::vector<uint32_t> cells, int32_t capacity, uint32_t substitution = 0xFFFD) {
    BackResult r;
    std::string out(capacity + 2, '#');
    Utf32ToUtf8(out.data(), capacity, &r.length, cells.data(), static_cast<int32_t>(cells.size()),
                substitution, &r.substitutions, &r.status);
    r.bytes = out;
    return r;
}

TEST(Utf32ToUtf8, VectorsSubstitutionAndCapacity) {
    BackResult lone = Back({0xD800}, 8);
    // The explicit count of 4 takes the terminating zero into the comparison.
    EXPECT_EQ(lone.bytes.substr(0, 4), std::string("\xEF\xBF\xBD\0", 4));
    EXPECT_EQ(lone.substitutions, 1);
    EXPECT_EQ(lone.status, 0);

    // The surrogate pair joins into one four-byte character; the 0xDC00 after it has no partner
    // and becomes "?".
    BackResult mixed = Back({0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xDC00}, 16, '?');
    EXPECT_EQ(mixed.bytes.substr(0, mixed.length), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80?");
    EXPECT_EQ(mixed.substitutions, 1);

    BackResult exact = Back({0x41, 0xE9}, 3);
    EXPECT_EQ(exact.status, kUnicodeNotTerminated);
    EXPECT_EQ(exact.bytes, "A\xC3\xA9##");

    // Writing stops at the first sequence that does not fit; counting goes on.
    BackResult over = Back({0x41, 0x20AC, 0x42}, 3);
    EXPECT_EQ(over.status, kUnicodeBufferOverflow);
    EXPECT_EQ(over.length, 5);
    // After "A" two bytes are left and the euro sign needs three. "B" would fit but is not
    // written, as that would leave a gap in the text.
    EXPECT_EQ(over.bytes, "A####");

    // The substitute must itself be a valid character, and it is checked even when the input needs
    // no substitution.
    BackResult badSubstitution = Back({0x41}, 4, 0xD800);
    EXPECT_EQ(badSubstitution.status, kUnicodeIllegalArgument);
    EXPECT_EQ(Back({0x41}, 4, 0x110000).status, kUnicodeIllegalArgument);

    uint32_t terminated[] = {0x62, 0x63, 0};
    char out[8];
    int32_t length = 0, status = 0;
    Utf32ToUtf8(out, 8, &length, terminated, -1, 0xFFFD, nullptr, &status);
    EXPECT_STREQ(out, "bc");
    EXPECT_EQ(length, 2);
}

}  // namespace
