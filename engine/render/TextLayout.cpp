/*
 * Turns UTF-8 text into lines, a size that fits and positions in a text box, and strips colour
 * tags. Text is decoded to code points, and TakeLine measures glyphs until the width runs out,
 * with CanBreakBefore judging the gaps between characters. WrapText repeats TakeLine on the
 * remainder, and the two fitting functions rerun WrapText at smaller sizes. PlaceLines works
 * separately, from the ink boxes of lines already measured. TextMarkup numbers characters by code
 * point, as WrapText's start indices do, so run Parse before wrapping if the two are to agree.
 */
#include "engine/render/TextLayout.h"

#include "engine/core/math/MathUtil.h"
#include "engine/core/text/Unicode.h"
#include "engine/render/Font.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Gantry {

namespace {

struct BreakRule {
    uint32_t code;
    uint8_t noStart;
    uint8_t noEnd;
};

// Characters that must not open a line. Order is free, since BreakTable sorts, but list a code
// once: these are added without a duplicate check.
const uint32_t kNoStart[] = {
    0x0021, 0x0025, 0x0027, 0x0029, 0x002C, 0x002E, 0x002F, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2,
    0x00A8, 0x00A9, 0x00AE, 0x00B0, 0x00B7, 0x02C7, 0x02C9, 0x200B, 0x2013, 0x2014, 0x2015, 0x2016, 0x2019,
    0x201D, 0x2022, 0x2025, 0x2026, 0x2027, 0x2032, 0x2033, 0x2103, 0x2122, 0x2236, 0x2574, 0x3001, 0x3002,
    0x3003, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x301E, 0x301F, 0x3041, 0x3043,
    0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3099, 0x309A, 0x309B, 0x309C, 0x309D,
    0x309E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6,
    0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFE30, 0xFE50, 0xFE51, 0xFE52, 0xFE54, 0xFE55, 0xFE56, 0xFE57, 0xFE5A,
    0xFE5C, 0xFE5E, 0xFF01, 0xFF02, 0xFF05, 0xFF07, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D,
    0xFF40, 0xFF5C, 0xFF5D, 0xFF5E, 0xFF61, 0xFF64, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0,
};
const uint32_t kNoEnd[] = {
    0x0024, 0x0027, 0x0028, 0x002F, 0x005B, 0x005C, 0x007B, 0x00A3, 0x00A5, 0x00A7, 0x00B7, 0x2018,
    0x201C, 0x2035, 0x266F, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3012, 0x3014, 0x3016, 0x301D,
    0xFE59, 0xFE5B, 0xFE5D, 0xFF04, 0xFF08, 0xFF20, 0xFF3B, 0xFF5B, 0xFFE0, 0xFFE1, 0xFFE5, 0xFFE6,
};

// The table of both lists, merged and ordered by code point.
const std::vector<BreakRule>& BreakTable() {
    static const std::vector<BreakRule> table = [] {
        std::vector<BreakRule> rules;
        for (uint32_t c : kNoStart) rules.push_back({c, 1, 0});
        // FindRule reads a single row per code, so a code already added gets its second flag
        // there: 0x0027 ends as {0x0027, 1, 1}, not as two rows.
        for (uint32_t c : kNoEnd) {
            auto it =
                std::find_if(rules.begin(), rules.end(), [c](const BreakRule& r) { return r.code == c; });
            if (it != rules.end()) {
                it->noEnd = 1;
            } else {
                rules.push_back({c, 0, 1});
            }
        }
        // The binary search in FindRule depends on this order.
        std::sort(rules.begin(), rules.end(),
                  [](const BreakRule& a, const BreakRule& b) { return a.code < b.code; });
        return rules;
    }();
    return table;
}

const BreakRule* FindRule(uint32_t code) {
    const auto& table = BreakTable();
    auto it = std::lower_bound(table.begin(), table.end(), code,
                               [](const BreakRule& r, uint32_t c) { return r.code < c; });
    return it != table.end() && it->code == code ? &*it : nullptr;
}

// Newline is not among these: TakeLine handles it separately, as an unconditional end of line.
bool IsHardSpace(uint32_t c) {
    return c == 9 || c == 13 || c == 32 || c == 0x3000;
}

// Fills offsets with the byte position of each code point plus the end of the text, so code i
// spans offsets[i] to offsets[i + 1], even for the last one. Characters of 1, 3 and 1 bytes give
// 0, 1, 4, 5.
std::vector<uint32_t> Decode(const char* text, std::vector<size_t>* offsets = nullptr) {
    std::vector<uint32_t> codes;
    const char* cursor = text;
    for (;;) {
        const char* start = cursor;
        const uint32_t c = DecodeUtf8(cursor);
        if (c == 0) break;
        if (offsets != nullptr) offsets->push_back(size_t(start - text));
        codes.push_back(c);
    }
    if (offsets != nullptr) offsets->push_back(std::strlen(text));
    return codes;
}

}  // namespace

bool IsNoBreakStart(uint32_t code) {
    const BreakRule* r = FindRule(code);
    return r != nullptr && r->noStart != 0;
}

bool IsNoBreakEnd(uint32_t code) {
    const BreakRule* r = FindRule(code);
    return r != nullptr && r->noEnd != 0;
}

bool IsCjkCodePoint(uint32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3000 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFDC);
}

bool IsBreakSpace(uint32_t code) {
    return IsHardSpace(code);
}

// Weighs two characters on either side of the gap; one outside the text reads as 0, which is no
// space and has no rule. Position 0 is refused because the line before it would be empty.
bool CanBreakBefore(const uint32_t* codes, size_t count, size_t position) {
    if (position == 0) return false;
    const uint32_t current = codes[position - 1];
    const uint32_t previous = position >= 2 ? codes[position - 2] : 0;
    const uint32_t next = position < count ? codes[position] : 0;
    const uint32_t after = position + 1 < count ? codes[position + 1] : 0;
    // A break at this space would drop it and open the next line with a character that must not
    // stand there.
    if (IsBreakSpace(next) && IsNoBreakStart(after)) return false;
    if (current == '"' && IsBreakSpace(previous) && !IsBreakSpace(next)) return false;  // an opening quote
    bool checkScripts;
    // From a space to a word the script check applies, so in "a b" the gap before the space passes
    // and the one after it fails; TakeLine breaks on the space itself.
    if (IsBreakSpace(current)) {
        checkScripts = !IsBreakSpace(next);
    } else if (IsHardSpace(next)) {
        checkScripts = false;
    } else {
        if (next == '"' && IsBreakSpace(after)) return false;  // a closing quote
        checkScripts = true;
    }
    // Two Latin letters do not part, but a hyphen may end a line: in "re-do" the gap after '-'
    // passes and the one before it fails.
    if (checkScripts && !(IsCjkCodePoint(next) || IsCjkCodePoint(current) || current == '-')) return false;
    if (IsNoBreakStart(next)) return false;
    if (IsNoBreakEnd(current)) return false;
    return true;
}

// Remembers the latest place to break and goes back there when a character overflows. With each
// character taking 10 in all and a width of 45, "ab cd" overflows at 'd' (50), returns to the
// space at index 2, and gives "ab", width 20, remainder "cd" and count 3.
void TakeLine(Font& font, AsciiString& text, AsciiString& remainder, float size, int letterSpacing,
              float width, float* widthOut, bool* forcedOut, int* countOut) {
    std::vector<size_t> offsets;
    const std::vector<uint32_t> codes = Decode(text.CStr(), &offsets);
    const size_t n = codes.size();
    // Summed in 64 bits: a spacing from a screen file can be as large as an int.
    const float spacing = float(int64_t(letterSpacing) + FontManager::GetInstance().ExtraSpacing) /
                          std::max(font.GetScale(), 1e-6f);
    float total = 0.0f;
    // Index of the character to end the line before, -1 while there is none; skip says whether
    // that character is dropped, and breakWidth is the width up to it.
    long breakAt = -1;
    bool skip = false;
    float breakWidth = 0.0f;
    bool previousAllowed = false;
    bool forced = false;
    bool ended = false;
    std::unique_ptr<Glyph> previous;

    for (size_t c = 0; c < n && !ended; ++c) {
        const uint32_t code = codes[c];
        std::unique_ptr<Glyph> glyph = font.GetGlyphMetrics(code, size);
        const bool allowed = CanBreakBefore(codes.data(), n, c + 1);
        if (IsBreakSpace(code) || code == 0x200B) {
            breakAt = long(c), skip = true, breakWidth = total;
        } else if (previousAllowed) {
            breakAt = long(c), skip = false, breakWidth = total;
        }
        // The answer is for the gap after this character, so it is used one turn later, when the
        // next character may start a line.
        previousAllowed = allowed;
        if (code == '\n') {
            breakAt = long(c), skip = true, breakWidth = total;
            ended = true;
            break;
        }
        // A character without a glyph still takes the spacing and the extra unit, and the next one
        // gets no kerning.
        float advance = glyph ? glyph->advanceX : 0.0f;
        if (previous && glyph) advance += font.GetKerning(previous->code, glyph->code, size);
        const float next = total + spacing + advance + 1.0f;
        // An exact fit stays on the line. With no break recorded, the word itself is cut before
        // this character and reported as forced.
        if (width != -1.0f && next > width) {
            if (breakAt < 0) {
                forced = true;
                breakAt = long(c), skip = false, breakWidth = total;
            }
            ended = true;
            break;
        }
        total = next;
        previous = std::move(glyph);
    }

    if (!ended || (breakAt == 0 && codes[0] != '\n')) {
        // Everything fits, or not even the first character does: one line.
        remainder = AsciiString();
        if (widthOut) *widthOut = total;
        if (forcedOut) *forcedOut = ended && forced;
        if (countOut) *countOut = int(n);
        return;
    }
    // Decode stored n + 1 offsets, so resume may equal n, as after a trailing newline; the
    // remainder is then empty.
    const size_t cut = size_t(breakAt);
    const size_t resume = cut + (skip ? 1 : 0);
    const std::string all(text.CStr(), text.Length());
    remainder = AsciiString(all.c_str() + offsets[resume], all.size() - offsets[resume]);
    text = AsciiString(all.c_str(), offsets[cut]);
    if (widthOut) *widthOut = breakWidth;
    if (forcedOut) *forcedOut = forced;
    if (countOut) *countOut = int(resume);
}

// Start indices count dropped characters too: "a\n\nb" gives "a", "" and "b" starting at 0, 2 and
// 3. Null or empty text gives no lines, and a newline at the very end adds no empty line.
bool WrapText(Font& font, float size, const char* text, int letterSpacing, float width,
              std::vector<AsciiString>& lines, std::vector<int>& startIndices) {
    lines.clear();
    startIndices.clear();
    bool anyForced = false;
    AsciiString rest(text != nullptr ? text : "");
    int index = 0;
    while (rest.Length() > 0) {
        AsciiString line(rest), remainder;
        float w = 0.0f;
        bool forced = false;
        int count = 0;
        TakeLine(font, line, remainder, size, letterSpacing, width, &w, &forced, &count);
        lines.push_back(line);
        startIndices.push_back(index);
        anyForced = anyForced || forced;
        index += count;
        if (count <= 0 && remainder.Length() >= rest.Length()) break;  // no progress: never loop
        rest = remainder;
    }
    return anyForced;
}

float FitTextSize(Font& font, const char* text, const TextFitRequest& request,
                  std::vector<AsciiString>& lines, std::vector<int>& startIndices) {
    const float width = request.wraps ? request.width : -1.0f;
    // Each trial rewrites lines and startIndices, and the loops below run it before their other
    // tests, so the output matches the size returned.
    auto overflows = [&](float size) {
        const bool forced = WrapText(font, size, text, request.letterSpacing, width, lines, startIndices);
        return (request.maxLines > 0 && int(lines.size()) > request.maxLines) || forced;
    };
    float size = request.size;
    if (request.sizeLadder == nullptr || request.sizeLadder->empty()) {
        while (overflows(size) && size > 5.0f && request.wraps) size -= 1.0f;
        return size;
    }
    const std::vector<int>& ladder = *request.sizeLadder;
    // Finds the nearest rung strictly below the request: with rungs 8, 10, 12, 16 and a request of
    // 12, step starts at 1 and the trials go 12, 10, 8. A step of -1 means nothing smaller is
    // left.
    auto below = std::lower_bound(ladder.begin(), ladder.end(), request.size);
    long step = long(below - ladder.begin()) - 1;
    while (overflows(size) && request.wraps && step >= 0) size = float(ladder[size_t(step--)]);
    return size;
}

float FitSizeToHeight(Font& font, const char* text, const TextFitRequest& request, float lineGap,
                      float boxHeight) {
    std::vector<AsciiString> lines;
    std::vector<int> starts;
    float size = request.size;
    for (;;) {
        WrapText(font, size, text, request.letterSpacing, request.wraps ? request.width : -1.0f, lines,
                 starts);
        const float n = float(lines.size());
        // The comparison is strict: three lines of 12 with a gap of 2 need 40, so a box of 40
        // sends the size to 11.
        if (n * size + (n - 1.0f) * lineGap < boxHeight || size <= 6.0f) break;
        size -= 1.0f;
    }
    return size;
}

float LineAdvance(float effectiveSize, float requestedSize, float lineGap) {
    return effectiveSize + lineGap - (requestedSize - effectiveSize) / 2.0f;
}

// Here y is 0 at the top of the box and -boxHeight at the bottom. The vertical branches are tried
// in order, and the centre test must precede the bottom test, because both look at bit 0x08.
std::vector<LinePosition> PlaceLines(const std::vector<InkBox>& lines, const LinePlacement& p) {
    std::vector<LinePosition> out(lines.size());
    if (lines.empty()) return out;
    const float e = p.effectiveSize;
    const int h = TruncToInt32(LineAdvance(e, p.requestedSize, p.lineGap));
    const size_t count = lines.size();
    std::vector<float> ys(count);
    if (p.flags & kAlignBaseline) {
        for (size_t i = 0; i < count; ++i) ys[i] = -e - float(i) * float(h);
    } else if ((p.flags & 0x0C) == 0x0C || (p.flags & kAlignCentreKeepEnd)) {
        // A single line is centred by its ink above the baseline: box 40 and maxY 10 give -25.
        // Simple centring uses the size plus 4 instead: size 12 gives -20 - 8 = -28.
        if (count == 1) {
            ys[0] = p.simpleCentring ? -p.boxHeight / 2.0f - (e + 4.0f) / 2.0f
                                     : -(p.boxHeight + lines[0].maxY) / 2.0f;
        } else {
            // The block is centred using its tallest ink: two lines with h 20, ink 10 and a box of
            // 100 start at -5 + 20 - 50 - 10 = -45, and the second sits at -65.
            float tallest = 0.0f;
            for (const InkBox& b : lines) tallest = std::max(tallest, b.Height());
            // In 64 bits: a size near the int range takes the lines past it,
            // and each place then takes the nearest end.
            const int64_t first = int64_t{TruncToInt32(-tallest) / 2} + int64_t(count) * h / 2 -
                                  TruncToInt32(p.boxHeight) / 2 - h / 2;
            for (size_t i = 0; i < count; ++i) ys[i] = float(ClampToInt32(first - int64_t(i) * h));
        }
    } else if (p.flags & kAlignBottom) {
        const float first = -p.boxHeight - lines[0].minY;
        for (size_t i = 0; i < count; ++i) ys[i] = first + float(i) * float(h);
    } else {
        for (size_t k = 0; k < count; ++k) {
            // Centres the ink of line k in its own row: with h 20 and ink from -2 to 8, the first
            // y is -10 - 5 + 2 = -13, so the ink spans -15 to -5.
            ys[k] = -float(h) / 2.0f - float(k) * float(h) - lines[k].Height() / 2.0f - lines[k].minY;
        }
        if (p.firstLineInkTop) ys[0] = -lines[0].maxY;
    }
    for (size_t i = 0; i < count; ++i) {
        const float inkWidth = lines[i].Width();
        float x = 0.0f;
        if (p.flags & kAlignCentreKeepEnd) {
            // Text that is too wide gets a negative x, which keeps its end in the box: ink 130 in
            // a box of 100 starts at -30.
            x = inkWidth <= p.boxWidth ? 0.0f : p.boxWidth - inkWidth;
        } else if ((p.flags & 3) == 2) {
            x = p.boxWidth - inkWidth;
        } else if ((p.flags & 3) == 3) {
            x = p.boxWidth / 2.0f - inkWidth / 2.0f;
        }
        // A box as large as an int reaches past it: the nearest end.
        out[i].x = TruncToInt32(x + p.offsetX);
        out[i].y = TruncToInt32(ys[i] + p.offsetY);
    }
    if (p.reverseLineOrder) {
        // Only y is swapped; x came from each line's own width and must stay with it.
        for (size_t i = 0; i < count / 2; ++i) std::swap(out[i].y, out[count - 1 - i].y);
    }
    return out;
}

int ParseMarkupMode(const char* text) {
    if (text == nullptr) return 0;
    if (std::strcmp(text, "Colourise") == 0) return 1;
    if (std::strcmp(text, "StripTagsOnly") == 0) return 2;
    return 0;
}

void TextMarkup::SetNamedColour(const char* name, const Colour& colour) {
    // Parse looks names up as it runs, so a colour set later does not affect text already parsed.
    m_byName[AsciiString(name)] = colour;
}

bool TextMarkup::GetColour(int index, Colour* out) const {
    auto it = m_byIndex.find(index);
    if (it == m_byIndex.end()) return false;
    const Colour& c = it->second;
    // Parse stores opaque black for an unknown tag name, so a tag that really is opaque black also
    // reads as no colour here.
    if (c.r == 0 && c.g == 0 && c.b == 0 && c.a == 255) return false;
    *out = c;
    return true;
}

// Rebuilds the index map from nothing: "a<red>bc</red>d" becomes "abcd" with entries for 1 and 2.
// A tag left open swallows the rest of the text, while a '>' outside a tag is kept.
void TextMarkup::Parse(AsciiString& text) {
    m_byIndex.clear();
    std::vector<size_t> offsets;
    const std::string source(text.CStr(), text.Length());
    const std::vector<uint32_t> codes = Decode(source.c_str(), &offsets);
    const Colour none(0, 0, 0, 255);
    std::string output;
    std::string tag;
    int depth = 0;
    int visible = 0;
    bool colouring = false;
    Colour current = none;
    for (size_t i = 0; i < codes.size(); ++i) {
        const uint32_t c = codes[i];
        const std::string bytes = source.substr(offsets[i], offsets[i + 1] - offsets[i]);
        if (c == '<') {
            // Nested brackets gather into one tag, acted on when the outermost closes: "<a<b>c>"
            // is looked up as "abc".
            if (depth == 0) tag.clear();
            ++depth;
            continue;
        }
        if (c == '>' && depth > 0) {
            if (depth == 1 && !tag.empty()) {
                // There is no stack: a closing tag ends colouring whatever name it carries.
                if (tag[0] == '/') {
                    colouring = false;
                    current = none;
                } else {
                    auto it = m_byName.find(AsciiString(tag.c_str()));
                    current = it != m_byName.end() ? it->second : none;
                    colouring = true;
                }
            }
            --depth;
            continue;
        }
        if (depth > 0) {
            tag += bytes;
            continue;
        }
        output += bytes;
        if (colouring) m_byIndex[visible] = current;
        ++visible;
    }
    text = AsciiString(output.c_str(), output.size());
}

}  // namespace Gantry
