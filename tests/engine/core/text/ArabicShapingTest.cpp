/*
 * Checks the Arabic shaper against hand-written expectations and against ICU's u_shapeArabic. Ours
 * and Icu run the same input through the two shapers and pack the outcome into the same record, so
 * a single comparison covers output, length and status. The comparison runs over whole character
 * ranges in fixed contexts and then over seeded random texts with tight buffers. The last tests go
 * through ArabicTextShaper, which takes UTF-8 in reading order and returns shaped text in visual
 * order.
 */
#include <gtest/gtest.h>
#include <unicode/ushape.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/text/ArabicShaping.h"
#include "engine/core/text/Unicode.h"

namespace {

using namespace Gantry;

// Holds the whole output buffer, not just the reported length, so the defaulted comparison also
// catches cells written beyond the result.
struct Shaped {
    std::vector<uint32_t> cells;
    int32_t length;
    int32_t status;
    bool operator==(const Shaped&) const = default;
};

Shaped Ours(const std::vector<uint32_t>& in, int32_t capacity, uint32_t options) {
    // One cell more than the shaper is told about. Both buffers start out as 0xAAAA, so a write
    // past the capacity shows up as a difference from ICU. The extra cell also gives a capacity of
    // 0 a real buffer to point to.
    Shaped r{std::vector<uint32_t>(capacity + 1, 0xAAAA), 0, 0};
    r.length =
        ShapeArabic(in.data(), static_cast<int32_t>(in.size()), r.cells.data(), capacity, options, &r.status);
    return r;
}

Shaped Icu(const std::vector<uint32_t>& in, int32_t capacity, uint32_t options) {
    // ICU works on 16-bit units, so this holds for code points up to 0xFFFF, as in the lists
    // below.
    std::vector<UChar> src(in.begin(), in.end());
    std::vector<UChar> out(capacity + 1, 0xAAAA);
    UErrorCode error = U_ZERO_ERROR;
    int32_t length =
        u_shapeArabic(src.data(), static_cast<int32_t>(src.size()), out.data(), capacity, options, &error);
    // The status is compared as a number, so the engine's codes must equal ICU's, for warnings as
    // well as errors.
    return Shaped{std::vector<uint32_t>(out.begin(), out.end()), length, static_cast<int32_t>(error)};
}

std::string CellsHex(const std::vector<uint32_t>& cells) {
    std::string s;
    // Room for the longest code point: six hex digits, a blank and the terminator make 8.
    char buf[8];
    for (uint32_t c : cells) {
        snprintf(buf, sizeof buf, "%04X ", c);
        s += buf;
    }
    return s;
}

TEST(ShapeArabic, KnownForms) {
    struct Case {
        // The leftmost cell comes first, so the last cell is the letter read first. That is why
        // lam, read before alef, stands on the right in {0x0627, 0x0644}.
        std::vector<uint32_t> in;  // visual left-to-right order
        std::vector<uint32_t> out;
    };
    const Case cases[] = {
        {{0x0628}, {0xFE8F}},                                  // beh alone: isolated
        {{0x0628, 0x0628}, {0xFE90, 0xFE91}},                  // right one initial, left one final
        {{0x0628, 0x0628, 0x0628}, {0xFE90, 0xFE92, 0xFE91}},  // medial in the middle
        {{0x0627, 0x0644}, {0xFEFB}},                          // lam then alef: one ligature
        {{0x0627, 0x0644, 0x0628}, {0xFEFC, 0xFE91}},          // ... joined to the beh before it
        {{0x0627, 0x064E, 0x0644}, {0xFE76, 0xFEFB}},          // a mark between them stays
        {{0x0628, 0x064E, 0x0628}, {0xFE90, 0xFE77, 0xFE91}},  // mark between joined letters: tatweel form
        {{0x0628, 0x0670, 0x0628}, {0xFE90, 0x0670, 0xFE91}},  // other marks are skipped over
        {{0x067E, 0x067E}, {0xFB57, 0xFB58}},                  // peh from the U+FB50 block
        {{0xFE8F, 0x0628}, {0xFE90, 0xFE91}},                  // presentation forms are shaped afresh
        {{0x0621, 0x0041}, {0x0621, 0x0041}},
    };
    for (const Case& c : cases) {
        Shaped r = Ours(c.in, 8, kShapeLetters | kShapeTextVisualLtr);
        EXPECT_EQ(r.status, 0) << CellsHex(c.in);
        // The result can be shorter than the input: lam and alef make one cell out of two. What
        // lies beyond the length is not part of the text.
        std::vector<uint32_t> got(r.cells.begin(), r.cells.begin() + r.length);
        EXPECT_EQ(CellsHex(got), CellsHex(c.out)) << CellsHex(c.in);
    }
}

TEST(ShapeArabic, JoiningData) {
    EXPECT_EQ(GetArabicJoiningType(0x200D), 3);
    EXPECT_EQ(GetArabicJoiningType(0x206E), 4);
    EXPECT_EQ(GetArabicJoiningType(0x0041), 0);
    EXPECT_EQ(GetArabicJoiningType(0x0621), 0);
    // The part above 255 is an offset to the presentation form: 0xFE70 + 0x1F is 0xFE8F, the
    // isolated beh expected in KnownForms. For peh the base is 0xFB50, and adding 0x06 gives
    // 0xFB56, just before its final form 0xFB57.
    EXPECT_EQ(GetArabicJoiningType(0x0628), 3 + 256 * 0x1F);
    EXPECT_EQ(GetArabicJoiningType(0x0644), 3 + 16 + 256 * 0x6D);
    EXPECT_EQ(GetArabicJoiningType(0x0627), 1 + 32 + 256 * 0x1D);
    EXPECT_EQ(GetArabicJoiningType(0x067E), 3 + 8 + 256 * 0x06);
    EXPECT_EQ(GetArabicJoiningType(0xFE92), 3);
    EXPECT_EQ(GetArabicJoiningType(0xFB58), 2);
    EXPECT_EQ(GetArabicJoiningType(0xFC60), 4);
}

// Every character the tables know, alone and between letters that join.
TEST(ShapeArabic, EveryCharacterInContextMatchesIcu) {
    std::vector<uint32_t> chars;
    for (uint32_t c = 0x0600; c <= 0x06FF; ++c) chars.push_back(c);
    for (uint32_t c = 0xFB50; c <= 0xFC64; ++c) chars.push_back(c);
    for (uint32_t c = 0xFE70; c <= 0xFEFF; ++c) chars.push_back(c);
    for (uint32_t c : {0x200Du, 0x206Du, 0x206Eu, 0x206Fu, 0x20u, 0x41u}) chars.push_back(c);
    // The entry without kShapeTextVisualLtr has the same cells taken in logical order, which
    // reverses the neighbours each letter joins to.
    const uint32_t optionsList[] = {kShapeLetters | kShapeTextVisualLtr, kShapeLetters,
                                    kShapeLettersTashkeelIsolated | kShapeTextVisualLtr};
    for (uint32_t c : chars) {
        // Puts the character at either end, between two letters that join on both sides, and
        // between lam and alef in both orders, where it may or may not interrupt the ligature.
        const std::vector<std::vector<uint32_t>> contexts = {
            {c}, {c, 0x0628}, {0x0628, c}, {0x0628, c, 0x0628}, {0x0627, c, 0x0644}, {0x0644, c, 0x0627},
        };
        for (const auto& in : contexts)
            for (uint32_t options : optionsList)
                ASSERT_EQ(Ours(in, 8, options), Icu(in, 8, options))
                    << CellsHex(in) << " options " << options;
    }
}

TEST(ShapeArabic, RandomTextsMatchIcu) {
    // Lam is listed three times and the blank twice, so ligatures and word ends turn up more often
    // than an even draw would give.
    const std::vector<uint32_t> alphabet = {
        0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0626, 0x0627, 0x0628, 0x0629, 0x062A, 0x062F,
        0x0633, 0x0640, 0x0644, 0x0644, 0x0644, 0x0645, 0x0647, 0x0648, 0x0649, 0x064A, 0x064B,
        0x064C, 0x064E, 0x0651, 0x0652, 0x0654, 0x0670, 0x0671, 0x0672, 0x0675, 0x067E, 0x0686,
        0x0688, 0x06A9, 0x06AF, 0x06CC, 0x06D2, 0x0660, 0xFE8F, 0xFE91, 0xFEFB, 0xFEF5, 0xFE71,
        0xFE73, 0xFB58, 0xFC5E, 0x200D, 0x206D, 0x0020, 0x0020, 0x0041, 0x0031, 0x0028,
    };
    const uint32_t optionsList[] = {
        kShapeLetters | kShapeTextVisualLtr,
        kShapeLetters,
        kShapeLettersTashkeelIsolated | kShapeTextVisualLtr,
        kShapeLetters | kShapeTextVisualLtr | kShapeLamAlefNear,
        kShapeLettersTashkeelIsolated | kShapeLamAlefNear,
        kShapeLettersNoop | kShapeTextVisualLtr,
    };
    // A fixed seed, with draws taken by remainder rather than through a standard distribution,
    // whose results vary between libraries: a failing text comes back on the next run.
    std::mt19937 random(0xA1EF);
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint32_t> in(1 + random() % 12);
        for (uint32_t& c : in) c = alphabet[random() % alphabet.size()];
        uint32_t options = optionsList[random() % std::size(optionsList)];
        int32_t size = static_cast<int32_t>(in.size());
        // Room to spare, an exact fit, one cell short and no room at all. In the short cases both
        // shapers must still agree on the length, the status and whatever they left in the buffer.
        for (int32_t capacity : {size + 2, size, size - 1, 0}) {
            if (capacity < 0) continue;
            ASSERT_EQ(Ours(in, capacity, options), Icu(in, capacity, options))
                << CellsHex(in) << " options " << options << " capacity " << capacity;
        }
    }
}

TEST(ShapeArabic, ArgumentsAndUnsupportedOptions) {
    std::vector<uint32_t> in = {0x0628};
    uint32_t out[4];
    int32_t status = 0;
    EXPECT_EQ(ShapeArabic(in.data(), -2, out, 4, kShapeLetters, &status), 0);
    EXPECT_EQ(status, kUnicodeIllegalArgument);
    for (uint32_t options : {0x10u | 0x4u, 0x8u | 0x20u, 0x8u | 0x8000u, 0x8u | 0x3u, 0x8u | 0x80000u}) {
        // Must be cleared before every call: a status that already holds an error makes
        // ShapeArabic return 0 without working, as the kUnicodeBufferOverflow check below shows.
        status = 0;
        ShapeArabic(in.data(), 1, out, 4, options, &status);
        EXPECT_EQ(status, kUnicodeIllegalArgument) << options;
    }
    // Needs more than 16 bits and is refused, although cells are 32 bits wide.
    std::vector<uint32_t> wide = {0x1F600};
    status = 0;
    ShapeArabic(wide.data(), 1, out, 4, kShapeLetters, &status);
    EXPECT_EQ(status, kUnicodeIllegalArgument);
    status = kUnicodeBufferOverflow;
    EXPECT_EQ(ShapeArabic(in.data(), 1, out, 4, kShapeLetters, &status), 0);
    std::vector<uint32_t> terminated = {0x0628, 0x0628, 0};
    status = 0;
    // A length of -1 means the text ends at its first 0, so two letters are shaped and a
    // terminator follows them. Other negative lengths, such as the -2 above, are errors.
    EXPECT_EQ(ShapeArabic(terminated.data(), -1, out, 4, kShapeLetters | kShapeTextVisualLtr, &status), 2);
    EXPECT_EQ(out[2], 0u);
}

std::string Utf8(const std::vector<uint32_t>& cells) {
    // Three bytes are enough for a code point up to 0xFFFF, and one more leaves room for a
    // terminator. Larger code points would need four bytes.
    std::string out(cells.size() * 3 + 1, '\0');
    int32_t length = 0, status = 0;
    Utf32ToUtf8(out.data(), static_cast<int32_t>(out.size()), &length, cells.data(),
                static_cast<int32_t>(cells.size()), 0xFFFD, nullptr, &status);
    out.resize(length);
    return out;
}

TEST(ArabicTextShaper, LatinTextIsUnchanged) {
    // Starts with old content, so a result that was appended instead of replacing it would show.
    std::string out = "old";
    ASSERT_TRUE(ArabicTextShaper::GetInstance().ShapeText("Hello, world (42)!", out));
    EXPECT_EQ(out, "Hello, world (42)!");
    // Leading neutrals would otherwise be moved to the end.
    ASSERT_TRUE(ArabicTextShaper::GetInstance().ShapeText("(a) !b", out));
    EXPECT_EQ(out, "(a) !b");
    ASSERT_TRUE(ArabicTextShaper::GetInstance().ShapeText("", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(ArabicTextShaper::GetInstance().ShapeText(nullptr, out));
    EXPECT_EQ(out, "");
}

TEST(ArabicTextShaper, ArabicRunsTurnAroundAndLatinStaysReadable) {
    // "بب Tunemoor سلام" in reading order.
    std::string text = Utf8({0x0628, 0x0628, 0x20}) + "Tunemoor " + Utf8({0x0633, 0x0644, 0x0627, 0x0645});
    std::string out;
    ASSERT_TRUE(ArabicTextShaper::GetInstance().ShapeText(text.c_str(), out));
    // Visual order from the left: meem alone (alef does not join on), lam-alef
    // final, seen initial, the Latin word as written with the blank that
    // followed it, the blank before it, then beh final and beh initial.
    std::string expected = Utf8({0xFEE1, 0xFEFC, 0xFEB3}) + "Tunemoor  " + Utf8({0xFE90, 0xFE91});
    // Four letters give three cells at the front because lam and alef merge.
    EXPECT_EQ(out, expected);
}

TEST(ArabicTextShaper, ParenthesesAroundArabicAreMirrored) {
    std::string text = "(" + Utf8({0x0628}) + ")";
    std::string out;
    ASSERT_TRUE(ArabicTextShaper::GetInstance().ShapeText(text.c_str(), out));
    // Reversing the run alone would leave the closing parenthesis on the left; swapping each for
    // its mirror image makes the text open with "(" again. The beh has no letter beside it, so it
    // takes its isolated form.
    EXPECT_EQ(out, "(" + Utf8({0xFE8F}) + ")");
}

}  // namespace
