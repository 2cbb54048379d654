/*
 * Decodes UTF-8 and converts between it and arrays of 32-bit cells. Utf8Text and Utf8Iterator
 * count and walk characters with the strict decoder, which turns malformed input into a
 * replacement character. The two array converters follow different rules: they report through a
 * status that must be below 1 on entry, accept -1 as the length of a zero-terminated source, and
 * go on counting past a full destination to report the size needed. Cells hold characters above
 * 0xFFFF as surrogate pairs, which one converter writes and the other joins.
 */
#include "engine/core/text/Unicode.h"

#include <cstring>

namespace Gantry {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

bool IsSurrogate(uint32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Trail bytes a lead byte announces in the lenient decoder.
int LenientTrailCount(uint8_t lead) {
    // Stray trail bytes (0x80 to 0xBF) count as single characters here, and leads from 0xF8 up are
    // taken as four-byte ones.
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    return 3;
}

}  // namespace

// Returns the next character and moves the cursor past it. 0 means the end, with the cursor
// resting on the NUL, so further calls keep returning 0. C3 A9 gives 3 << 6 | 0x29 = 0xE9.
uint32_t DecodeUtf8(const char*& cursor) {
    auto* p = reinterpret_cast<const uint8_t*>(cursor);
    uint32_t lead = *p;
    if (lead == 0) return 0;
    if (lead < 0x80) {
        ++cursor;
        return lead;
    }
    ++p;
    cursor = reinterpret_cast<const char*>(p);
    int trail;
    uint32_t value;
    uint32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        trail = 1, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        trail = 2, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        trail = 3, value = lead & 0x07, smallest = 0x10000;
    } else if ((lead & 0xFC) == 0xF8) {
        trail = 4, value = lead & 0x03, smallest = 0x200000;
    } else if ((lead & 0xFE) == 0xFC) {
        trail = 5, value = lead & 0x01, smallest = 0x4000000;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < trail; ++k) {
        uint8_t c = *p;
        // A sequence cut off by the end of the text yields 0 and not a replacement, so it ends the
        // text and is not counted.
        if (c == 0) {
            cursor = reinterpret_cast<const char*>(p);
            return 0;
        }
        // The cursor stops on the offending byte, not past it, so that a valid character starting
        // there is still decoded.
        if ((c & 0xC0) != 0x80) {
            cursor = reinterpret_cast<const char*>(p);
            return kReplacement;
        }
        value = value << 6 | (c & 0x3F);
        ++p;
    }
    cursor = reinterpret_cast<const char*>(p);
    // Rejects overlong forms: C0 80 decodes to 0, which is below 0x80, and so cannot pass for the
    // end of the text.
    if (value < smallest) return kReplacement;
    if (trail == 2 && (IsSurrogate(value) || value > 0xFFFD)) return kReplacement;
    return value;
}

void Utf8Text::Copy(const Utf8Text& other) {
    text_ = other.text_;
    byteLength_ = other.byteLength_;
    codePoints_ = other.codePoints_;
}

// The byte length excludes the NUL. Each malformed sequence that yields a replacement counts as
// one character.
void Utf8Text::Set(const char* text) {
    text_ = text;
    byteLength_ = 0;
    codePoints_ = 0;
    if (!text) return;
    byteLength_ = static_cast<uint32_t>(std::strlen(text));
    const char* cursor = text;
    while (DecodeUtf8(cursor) != 0) ++codePoints_;
}

// Both pointers start at the first character. The first Advance decodes it and leaves position_ on
// it and next_ behind it, which is the state kept from then on.
Utf8Iterator::Utf8Iterator(const Utf8Text& text) : position_(text.Data()), next_(text.Data()) {
    if (text.CodePointCount() > 0) Advance(1);
}

void Utf8Iterator::Advance(int32_t count) {
    if (!position_) return;
    // Stepping past the last character puts position_ on the NUL and current_ at 0; further steps
    // do nothing.
    for (int32_t k = 0; k < count && *position_ != '\0'; ++k) {
        position_ = next_;
        current_ = DecodeUtf8(next_);
    }
}

uint32_t* Utf8ToUtf32(uint32_t* dest, int32_t capacity, int32_t* lengthOut, const char* source,
                      int32_t sourceLength, int32_t* status) {
    if (!status || *status >= 1) return dest;
    if ((!source && sourceLength != 0) || sourceLength < -1 || capacity < 0 || (!dest && capacity > 0)) {
        *status = kUnicodeIllegalArgument;
        return dest;
    }
    // A source of n bytes never needs more than n cells, so n is reported as a sufficient size
    // before anything is converted.
    if (sourceLength >= 0 && capacity < sourceLength) {
        if (lengthOut) *lengthOut = sourceLength;
        *status = kUnicodeBufferOverflow;
        return dest;
    }
    int32_t count = 0;
    auto put = [&](uint32_t cell) {
        // Counting goes on when the cell no longer fits, which makes the final count the full
        // length.
        if (count < capacity) dest[count] = cell;
        ++count;
    };
    auto* s = reinterpret_cast<const uint8_t*>(source);
    const bool terminated = sourceLength < 0;
    int32_t i = 0;
    while (terminated ? s[i] != 0 : i < sourceLength) {
        uint8_t lead = s[i];
        int trail = LenientTrailCount(lead);
        bool cut = false;
        // Looks at the trail bytes in order and stops at the first one missing, so a
        // zero-terminated source is not read past its NUL.
        for (int k = 1; k <= trail && !cut; ++k) cut = terminated ? s[i + k] == 0 : i + k >= sourceLength;
        if (cut) {
            put(kReplacement);
            break;
        }
        uint32_t cp;
        switch (trail) {
            case 0:
                cp = lead;
                break;
            case 1:
                cp = (lead & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu);
                break;
            case 2:
                cp = (lead & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu);
                break;
            default:
                cp = (lead & 0x07u) << 18 | (s[i + 1] & 0x3Fu) << 12 | (s[i + 2] & 0x3Fu) << 6 |
                     (s[i + 3] & 0x3Fu);
                break;
        }
        if (trail == 3) {
            // 0xD7C0 is 0xD800 less 0x10000 >> 10, which saves a subtraction. 0x1F600 gives 0xD7C0
            // + 0x7D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00.
            put(0xD7C0 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
        i += trail + 1;
    }
    if (lengthOut) *lengthOut = count;
    TerminateUnicodeOutput(dest, capacity, count, status);
    return dest;
}

char* Utf32ToUtf8(char* dest, int32_t capacity, int32_t* lengthOut, const uint32_t* source, int32_t count,
                  uint32_t substitution, int32_t* substitutionsOut, int32_t* status) {
    if (!status || *status >= 1) return dest;
    // The substitution must itself be encodable, as it goes through the same emit step as ordinary
    // characters.
    if ((!source && count != 0) || count < -1 || capacity < 0 || (!dest && capacity > 0) ||
        substitution >= 0x110000 || IsSurrogate(substitution)) {
        *status = kUnicodeIllegalArgument;
        return dest;
    }
    int32_t length = 0;
    int32_t substitutions = 0;
    bool full = false;
    auto emit = [&](uint32_t cp) {
        uint8_t bytes[4];
        int n;
        if (cp < 0x80) {
            bytes[0] = static_cast<uint8_t>(cp), n = 1;
        } else if (cp < 0x800) {
            bytes[0] = static_cast<uint8_t>(0xC0 | cp >> 6),
            bytes[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F)), n = 2;
        } else if (cp < 0x10000) {
            // 0x20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            bytes[0] = static_cast<uint8_t>(0xE0 | cp >> 12);
            bytes[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            bytes[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<uint8_t>(0xF0 | cp >> 18);
            bytes[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            bytes[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            bytes[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            n = 4;
        }
        // Once a sequence does not fit nothing more is written, but the
        // length is still counted to the end.
        if (!full && length + n <= capacity)
            std::memcpy(dest + length, bytes, n);
        else
            full = true;
        length += n;
    };
    const bool terminated = count < 0;
    for (int32_t i = 0; terminated ? source[i] != 0 : i < count; ++i) {
        uint32_t c = source[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // In a zero-terminated source the next cell can always be read; at worst it is the
            // terminator, which is no low surrogate.
            bool hasNext = terminated || i + 1 < count;
            uint32_t low = hasNext ? source[i + 1] : 0;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // The pair 0xD83D, 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
                // of i skips the low half.
                emit(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // Cells beyond the code space cannot be encoded either.
        if (IsSurrogate(c) || c >= 0x110000) {
            emit(substitution);
            ++substitutions;
            continue;
        }
        emit(c);
    }
    // On overflow this is the number of bytes the whole text needs, so a caller can retry with a
    // larger buffer.
    if (lengthOut) *lengthOut = length;
    if (substitutionsOut) *substitutionsOut = substitutions;
    if (full)
        *status = kUnicodeBufferOverflow;
    else
        TerminateUnicodeOutput(dest, capacity, length, status);
    return dest;
}

}  // namespace Gantry
