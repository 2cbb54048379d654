/*
 * Turns bytes into Base64 text and back, working in groups of three bytes and four characters.
 * Decoding draws its characters through a reader that skips foreign ones and adds the missing
 * padding, so the decoding loop sees full groups.
 */
#include "engine/core/crypto/Base64.h"

#include <cstring>

namespace Gantry {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SixBits(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Walks the text and then four '=' after it, so a last group without padding
// still completes.
struct PaddedReader {
    const char* text;
    size_t length;
    size_t pos = 0;

    bool Next(char& out) {
        // Four extra '=' are enough: "QQ" is filled up to "QQ==", and a text of full groups is
        // followed by one group of padding alone, which ends decoding.
        while (pos < length + 4) {
            char c = pos < length ? text[pos] : '=';
            ++pos;
            if (c == '=' || SixBits(c) >= 0) {
                out = c;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

size_t Base64EncodedSize(size_t length) {
    return (length + 2) / 3 * 4 + 1;
}

int Base64Encode(const uint8_t* bytes, size_t length, char* output, size_t capacity) {
    // Zero is tested first because capacity - 1 would wrap around.
    if (capacity == 0 || capacity - 1 < (length + 2) / 3 * 4) return 0;
    char* out = output;
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v =
            static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = kAlphabet[(v >> 6) & 63];
        *out++ = kAlphabet[v & 63];
    }
    size_t rest = length - i;
    if (rest > 0) {
        // One byte 0x41 gives "QQ==", and 0x41 0x42 give "QUI=".
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        *out++ = kAlphabet[v >> 18];
        *out++ = kAlphabet[(v >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
    return 1;
}

int Base64Decode(const char* text, uint8_t* output, size_t capacity) {
    PaddedReader reader{text, text ? std::strlen(text) : 0};
    size_t written = 0;
    for (;;) {
        char group[4];
        for (char& c : group)
            if (!reader.Next(c)) return static_cast<int>(written);
        uint32_t value = 0;
        int padding = 0;
        for (char c : group) {
            if (c == '=') {
                // Zero bits hold the place, so the data keeps its position at the top of the 24
                // bits.
                ++padding;
                value <<= 6;
            } else {
                if (padding > 0) return static_cast<int>(written);  // data after padding ends the text
                value = value << 6 | static_cast<uint32_t>(SixBits(c));
            }
        }
        // A single character carries 6 bits, less than a byte, so three or four '=' yield nothing.
        int count = padding == 0 ? 3 : padding == 1 ? 2 : padding == 2 ? 1 : 0;
        // Checked per group before writing, so on -1 the earlier groups are already in output.
        if (written + static_cast<size_t>(count) > capacity) return -1;
        for (int k = 0; k < count; ++k) output[written++] = static_cast<uint8_t>(value >> (16 - 8 * k));
        if (count < 3) return static_cast<int>(written);
    }
}

}  // namespace Gantry
