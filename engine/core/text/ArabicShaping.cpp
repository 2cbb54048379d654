#include "engine/core/text/ArabicShaping.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/core/text/Unicode.h"

namespace Gantry {

namespace {

constexpr uint16_t kLinkRight = 1;
constexpr uint16_t kLinkLeft = 2;
constexpr uint16_t kLinkBoth = kLinkRight | kLinkLeft;
constexpr uint16_t kTransparent = 4;
constexpr uint16_t kFormsInFB50 = 8;
constexpr uint16_t kLam = 16;
constexpr uint16_t kAlef = 32;
constexpr uint16_t kShaddaClass = 64;
constexpr uint16_t kCombinesWithShadda = 128;

// Stand-ins of the lam-alef ligatures while shaping: the four alef kinds map
// to U+065C..U+065F, whose isolated forms are U+FEF5, U+FEF7, U+FEF9, U+FEFB.
constexpr uint32_t kLamAlefSpace = 0xFFFF;

constexpr uint16_t FormOffset(uint32_t isolatedForm) {
    return isolatedForm >= 0xFE70 ? static_cast<uint16_t>((isolatedForm - 0xFE70) << 8)
                                  : static_cast<uint16_t>((isolatedForm - 0xFB50) << 8 | kFormsInFB50);
}
constexpr uint16_t R(uint32_t form) {
    return kLinkRight | FormOffset(form);
}
constexpr uint16_t D(uint32_t form) {
    return kLinkBoth | FormOffset(form);
}
constexpr uint16_t Alef(uint32_t form) {
    return kLinkRight | kAlef | FormOffset(form);
}
constexpr uint16_t Mark(uint16_t kind, uint16_t flags = 0) {
    return static_cast<uint16_t>(kTransparent | flags | kind << 8);
}
constexpr uint16_t N = 0;            // does not join
constexpr uint16_t R0 = kLinkRight;  // joins right, no presentation forms
constexpr uint16_t D0 = kLinkBoth;   // joins both ways, no presentation forms
constexpr uint16_t A0 = kLinkRight | kAlef;

// U+0622 .. U+06D3.
constexpr uint16_t kArabicBlock[] = {
    Alef(0xFE81),
    Alef(0xFE83),
    R(0xFE85),
    Alef(0xFE87),
    D(0xFE89),
    Alef(0xFE8D),
    D(0xFE8F),
    R(0xFE93),  // 0622
    D(0xFE95),
    D(0xFE99),
    D(0xFE9D),
    D(0xFEA1),
    D(0xFEA5),
    R(0xFEA9),
    R(0xFEAB),
    R(0xFEAD),  // 062A
    R(0xFEAF),
    D(0xFEB1),
    D(0xFEB5),
    D(0xFEB9),
    D(0xFEBD),
    D(0xFEC1),
    D(0xFEC5),
    D(0xFEC9),  // 0632
    D(0xFECD),
    N,
    N,
    N,
    N,
    N,
    D0,
    D(0xFED1),  // 063A
    D(0xFED5),
    D(0xFED9),
    static_cast<uint16_t>(D(0xFEDD) | kLam),
    D(0xFEE1),
    D(0xFEE5),
    D(0xFEE9),  // 0642
    R(0xFEED),
    R(0xFEEF),  //
    D(0xFEF1),
    Mark(1),
    Mark(1, kCombinesWithShadda),
    Mark(1, kCombinesWithShadda),  // 064A
    Mark(1, kCombinesWithShadda),
    Mark(1, kCombinesWithShadda),
    Mark(1, kCombinesWithShadda),  //
    Mark(3, kShaddaClass),         //
    Mark(1),
    Mark(7),
    Mark(8),
    Mark(8),
    Mark(1),
    N,
    N,
    N,  // 0652
    N,
    N,
    R(0xFEF5),
    R(0xFEF7),
    R(0xFEF9),
    R(0xFEFB),
    N,
    N,  // 065A
    N,
    N,
    N,
    N,
    N,
    N,
    N,
    N,  // 0662
    N,
    N,
    N,
    N,
    N,
    N,
    Mark(6),
    R(0xFB50),  // 066A
    A0,
    A0,
    N,
    A0,
    R0,
    R0,
    D0,
    D(0xFB66),  // 0672
    D(0xFB5E),
    D(0xFB52),
    D0,
    D0,
    D(0xFB56),
    D0,
    D0,
    D0,  // 067A
    D0,
    D0,
    D0,
    D0,
    D(0xFB7A),
    D0,
    R(0xFB88),
    R0,  // 0682
    R0,
    R0,
    R(0xFB84),
    R(0xFB82),
    R(0xFB86),
    R0,
    R0,
    R(0xFB8C),  // 068A
    R0,
    R0,
    R0,
    R0,
    R0,
    R0,
    R(0xFB8A),
    R0,  // 0692
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,  // 069A
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,
    D(0xFB8E),  // 06A2
    D0,
    D0,
    D0,
    D0,
    D0,
    D(0xFB92),
    D0,
    D0,  // 06AA
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,
    D0,  // 06B2
    R(0xFB9E),
    D(0xFBA0),
    D0,
    D0,
    D(0xFBAA),
    D0,
    R(0xFBA4),
    D(0xFBA6),  // 06BA
    R0,
    R0,
    R0,
    R(0xFBE0),
    R(0xFBD9),
    R(0xFBD7),
    R(0xFBDB),
    R(0xFBE2),  // 06C2
    R0,
    R(0xFBDE),
    D(0xFBFC),
    R0,
    D0,
    D0,
    D(0xFBE4),
    D0,  // 06CA
    R(0xFBAE),
    R(0xFBB0),  // 06D2
};
static_assert(sizeof kArabicBlock / sizeof kArabicBlock[0] == 0x06D3 - 0x0622 + 1);

// Presentation forms and the letter each stands for. Forms inside a group
// run isolated, final, initial, medial.
struct FormGroup {
    uint16_t first;
    uint8_t count;
    uint16_t base;
};

constexpr FormGroup kFormsB[] = {
    {0xFE70, 2, 0x064B}, {0xFE72, 2, 0x064C}, {0xFE74, 2, 0x064D}, {0xFE76, 2, 0x064E}, {0xFE78, 2, 0x064F},
    {0xFE7A, 2, 0x0650}, {0xFE7C, 2, 0x0651}, {0xFE7E, 2, 0x0652}, {0xFE80, 1, 0x0621}, {0xFE81, 2, 0x0622},
    {0xFE83, 2, 0x0623}, {0xFE85, 2, 0x0624}, {0xFE87, 2, 0x0625}, {0xFE89, 4, 0x0626}, {0xFE8D, 2, 0x0627},
    {0xFE8F, 4, 0x0628}, {0xFE93, 2, 0x0629}, {0xFE95, 4, 0x062A}, {0xFE99, 4, 0x062B}, {0xFE9D, 4, 0x062C},
    {0xFEA1, 4, 0x062D}, {0xFEA5, 4, 0x062E}, {0xFEA9, 2, 0x062F}, {0xFEAB, 2, 0x0630}, {0xFEAD, 2, 0x0631},
    {0xFEAF, 2, 0x0632}, {0xFEB1, 4, 0x0633}, {0xFEB5, 4, 0x0634}, {0xFEB9, 4, 0x0635}, {0xFEBD, 4, 0x0636},
    {0xFEC1, 4, 0x0637}, {0xFEC5, 4, 0x0638}, {0xFEC9, 4, 0x0639}, {0xFECD, 4, 0x063A}, {0xFED1, 4, 0x0641},
    {0xFED5, 4, 0x0642}, {0xFED9, 4, 0x0643}, {0xFEDD, 4, 0x0644}, {0xFEE1, 4, 0x0645}, {0xFEE5, 4, 0x0646},
    {0xFEE9, 4, 0x0647}, {0xFEED, 2, 0x0648}, {0xFEEF, 2, 0x0649}, {0xFEF1, 4, 0x064A}, {0xFEF5, 2, 0x065C},
    {0xFEF7, 2, 0x065D}, {0xFEF9, 2, 0x065E}, {0xFEFB, 2, 0x065F},
};

constexpr FormGroup kFormsA[] = {
    {0xFB50, 2, 0x0671}, {0xFB52, 4, 0x067B}, {0xFB56, 4, 0x067E}, {0xFB5E, 4, 0x067A}, {0xFB66, 4, 0x0679},
    {0xFB7A, 4, 0x0686}, {0xFB82, 2, 0x068D}, {0xFB84, 2, 0x068C}, {0xFB86, 2, 0x068E}, {0xFB88, 2, 0x0688},
    {0xFB8A, 2, 0x0698}, {0xFB8C, 2, 0x0691}, {0xFB8E, 4, 0x06A9}, {0xFB92, 4, 0x06AF}, {0xFB9E, 2, 0x06BA},
    {0xFBA0, 4, 0x06BB}, {0xFBA4, 2, 0x06C0}, {0xFBA6, 4, 0x06C1}, {0xFBAA, 4, 0x06BE}, {0xFBAE, 2, 0x06D2},
    {0xFBB0, 2, 0x06D3}, {0xFBD7, 2, 0x06C7}, {0xFBD9, 2, 0x06C6}, {0xFBDB, 2, 0x06C8}, {0xFBDE, 2, 0x06CB},
    {0xFBE0, 2, 0x06C5}, {0xFBE2, 2, 0x06C9}, {0xFBE4, 4, 0x06D0}, {0xFBFC, 4, 0x06CC},
};

template <size_t N>
const FormGroup* FindGroup(const FormGroup (&groups)[N], uint32_t c) {
    for (const FormGroup& g : groups)
        if (c >= g.first && c < g.first + g.count) return &g;
    return nullptr;
}

// The links of a presentation form are those of its shape: final joins
// right, initial left, medial both. Tashkeel forms count as joining both
// ways, except the tail fragment U+FE73 and the unassigned U+FE75. Only a
// few groups of the U+FB50 block carry link data.
uint16_t PresentationLinks(uint32_t c) {
    if (c >= 0xFE70 && c <= 0xFE7F) return (c == 0xFE73 || c == 0xFE75) ? 0 : kLinkBoth;
    if (c >= 0xFE70) {
        const FormGroup* g = FindGroup(kFormsB, c);
        return g ? static_cast<uint16_t>(c - g->first) : 0;
    }
    if (c >= 0xFC5E) return kTransparent;  // shadda ligatures
    static constexpr uint16_t kWithLinks[] = {0xFB50, 0xFB56, 0xFB7A, 0xFB8A, 0xFB8E, 0xFB92, 0xFBFC};
    const FormGroup* g = FindGroup(kFormsA, c);
    if (g && std::find(std::begin(kWithLinks), std::end(kWithLinks), g->first) != std::end(kWithLinks))
        return static_cast<uint16_t>(c - g->first);
    return 0;
}

// Maps presentation forms back to the letters they show, so that text
// already holding some forms is shaped afresh.
uint32_t NormaliseForm(uint32_t c) {
    if (c >= 0xFB50 && c <= 0xFBFF) {
        const FormGroup* g = FindGroup(kFormsA, c);
        return g ? g->base : c;
    }
    if (c >= 0xFE70 && c <= 0xFEFC) {
        const FormGroup* g = FindGroup(kFormsB, c);
        return g ? g->base : c;
    }
    return c;
}

bool IsTashkeel(uint32_t c) {
    return c >= 0x064B && c <= 0x0652;
}

uint32_t LamAlefStandIn(uint32_t alef) {
    switch (alef) {
        case 0x0622:
            return 0x065C;
        case 0x0623:
            return 0x065D;
        case 0x0625:
            return 0x065E;
        case 0x0627:
            return 0x065F;
        default:
            return 0;
    }
}

bool IsAlefForLigature(uint32_t c) {
    return LamAlefStandIn(c) != 0;
}

// Form index (0 isolated, 1 final, 2 initial, 3 medial) from the links of
// the character, the one before it in reading order and the one after it.
unsigned FormIndex(uint16_t before, uint16_t self, uint16_t after) {
    unsigned joinsBefore = (self & kLinkRight) && (before & kLinkLeft) ? 1 : 0;
    unsigned joinsAfter = (self & kLinkLeft) && (after & kLinkRight) ? 2 : 0;
    return joinsBefore | joinsAfter;
}

// The letter pass over text in visual left-to-right order, so reading order
// runs from the end of the buffer to its start. Returns whether a lam-alef
// ligature was made (its alef cell then holds kLamAlefSpace).
bool ShapeLetters(std::vector<uint32_t>& text, bool tashkeelJoins) {
    for (uint32_t& c : text) c = NormaliseForm(c);

    const int32_t n = static_cast<int32_t>(text.size());
    bool madeLigature = false;
    uint16_t before = 0;        // links of the last joining character read
    uint16_t beforeThat = 0;    // ... and of the one read before it
    int32_t beforePos = n - 1;  // where that last joining character sits
    int32_t afterPos = -2;      // next joining character ahead, once looked up
    uint16_t after = 0;
    int32_t i = n - 1;
    uint16_t self = GetArabicJoiningType(text[i]);
    while (i != -1) {
        if ((self & 0xFF00) || (GetArabicJoiningType(text[i]) & kTransparent)) {
            for (int32_t k = i - 1; afterPos < 0;) {
                if (k == -1) {
                    after = 0;
                    afterPos = 3000;
                } else {
                    after = GetArabicJoiningType(text[k]);
                    if (after & kTransparent)
                        --k;
                    else
                        afterPos = k;
                }
            }

            if ((self & kAlef) && (before & kLam)) {
                madeLigature = true;
                uint32_t standIn = LamAlefStandIn(text[i]);
                if (standIn) {
                    // The ligature takes the lam's place; the cells between are read again.
                    text[i] = kLamAlefSpace;
                    text[beforePos] = standIn;
                    i = beforePos;
                }
                before = beforeThat;
                self = GetArabicJoiningType(standIn);
            }

            unsigned form = FormIndex(before, self, after);
            if ((self & kLinkBoth) == kLinkRight) {
                form &= 1;
            } else if (IsTashkeel(text[i])) {
                // A mark between two joined letters takes its form on the tatweel,
                // except between lam and alef, which become one ligature.
                bool between = (before & kLinkLeft) && (after & kLinkRight);
                if (tashkeelJoins && between && text[i] != 0x064C && text[i] != 0x064D)
                    form = ((after & kAlef) && (before & kLam)) ? 0 : 1;
                else
                    form = 0;
            }
            uint32_t c = text[i];
            if (c >= 0x0600 && c <= 0x06FF) {
                if (IsTashkeel(c))
                    text[i] = 0xFE70 + 2 * (c - 0x064B) + form;
                else if (self & kFormsInFB50)
                    text[i] = 0xFB50 + (self >> 8) + form;
                else if ((self >> 8) && !(self & kTransparent))
                    text[i] = 0xFE70 + (self >> 8) + form;
            }
        }

        if (!(self & kTransparent)) {
            beforeThat = before;
            before = self;
            beforePos = i;
        }
        --i;
        if (i == afterPos) {
            self = after;
            afterPos = -2;
        } else if (i != -1) {
            self = GetArabicJoiningType(text[i]);
        }
    }
    return madeLigature;
}

// Leading and trailing spaces stay in place when logical text is turned
// around for the letter pass.
void ReverseBetweenSpaces(std::vector<uint32_t>& text) {
    size_t size = text.size();
    size_t left = 0;
    while (left < size && text[left] == 0x20) ++left;
    size_t right = 0;
    if (left < size)
        while (text[size - 1 - right] == 0x20) ++right;
    if (left < size - right) std::reverse(text.begin() + left, text.end() - right);
}

// What the text will need before shaping, counted the quick way: adjacent
// alef-lam pairs and tashkeel presentation forms are expected to go.
int32_t ExpectedLength(const uint32_t* source, int32_t count, uint32_t options) {
    int32_t size = count;
    bool visual = (options & kShapeTextDirectionMask) == kShapeTextVisualLtr;
    for (int32_t i = 0; i < count; ++i) {
        bool pair = i + 1 < count && (visual ? IsAlefForLigature(source[i]) && source[i + 1] == 0x0644
                                             : source[i] == 0x0644 && IsAlefForLigature(source[i + 1]));
        if (pair || (source[i] >= 0xFE70 && source[i] <= 0xFE7F)) --size;
    }
    return size;
}

}  // namespace

uint16_t GetArabicJoiningType(uint32_t c) {
    if (c >= 0x0622 && c <= 0x06D3) return kArabicBlock[c - 0x0622];
    if (c == 0x200D) return kLinkBoth;
    if (c >= 0x206D && c <= 0x206F) return kTransparent;
    if ((c >= 0xFB50 && c <= 0xFC62) || (c >= 0xFE70 && c <= 0xFEFC)) return PresentationLinks(c);
    return 0;
}

int32_t ShapeArabic(const uint32_t* source, int32_t count, uint32_t* dest, int32_t capacity, uint32_t options,
                    int32_t* status) {
    if (!status || *status >= 1) return 0;
    const uint32_t supported = kShapeLamAlefMask | kShapeTextDirectionMask | kShapeLettersMask;
    const uint32_t letters = options & kShapeLettersMask;
    const uint32_t lamAlef = options & kShapeLamAlefMask;
    if (!source || count < -1 || (!dest && capacity != 0) || capacity < 0 || (options & ~supported) ||
        letters == kShapeLettersUnshape || (lamAlef != kShapeLamAlefResize && lamAlef != kShapeLamAlefNear)) {
        *status = kUnicodeIllegalArgument;
        return 0;
    }
    if (count == -1) {
        count = 0;
        while (source[count] != 0) ++count;
    }
    if (count == 0) return TerminateUnicodeOutput(dest, capacity, 0, status);
    if (dest && ((source <= dest && dest < source + count) || (dest <= source && source < dest + capacity))) {
        *status = kUnicodeIllegalArgument;
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (source[i] > 0xFFFF) {
            *status = kUnicodeIllegalArgument;
            return 0;
        }
    }

    if (letters == kShapeLettersNoop) {
        if (capacity < count) {
            *status = kUnicodeBufferOverflow;
            return count;
        }
        std::memcpy(dest, source, count * sizeof(uint32_t));
        return TerminateUnicodeOutput(dest, capacity, count, status);
    }

    int32_t expected = lamAlef == kShapeLamAlefResize ? ExpectedLength(source, count, options) : count;
    if (expected > capacity) {
        *status = kUnicodeBufferOverflow;
        return expected;
    }

    std::vector<uint32_t> text(source, source + count);
    const bool logical = (options & kShapeTextDirectionMask) == kShapeTextLogical;
    if (logical) ReverseBetweenSpaces(text);
    if (ShapeLetters(text, letters == kShapeLetters)) {
        if (lamAlef == kShapeLamAlefNear) {
            std::replace(text.begin(), text.end(), kLamAlefSpace, 0x20u);
        } else {
            text.erase(std::remove(text.begin(), text.end(), kLamAlefSpace), text.end());
            // The shaped text ends at its first 0 cell.
            text.erase(std::find(text.begin(), text.end(), 0u), text.end());
        }
    }
    if (logical) ReverseBetweenSpaces(text);

    int32_t length = static_cast<int32_t>(text.size());
    std::memcpy(dest, text.data(), std::min(length, capacity) * sizeof(uint32_t));
    if (length > capacity) {
        *status = kUnicodeBufferOverflow;
        return length;
    }
    return TerminateUnicodeOutput(dest, capacity, length, status);
}

namespace {

bool IsArabicLetter(uint32_t c) {
    bool inBlocks =
        (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08FF);
    bool digit = (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
    return inBlocks && !digit;
}

bool IsNeutral(uint32_t c) {
    return c == '\n' || c == '\r' || c == '_' || c == ' ' || c == '!' || c == ':' || c == '=' || c == '(' ||
           c == ')';
}

}  // namespace

ArabicTextShaper& ArabicTextShaper::GetInstance() {
    static ArabicTextShaper instance;
    return instance;
}

bool ArabicTextShaper::ShapeText(const char* utf8, std::string& output) {
    if (!utf8) return false;
    const int32_t n = static_cast<int32_t>(std::strlen(utf8)) + 1;
    std::vector<uint32_t> cells(n);
    int32_t length = 0;
    int32_t status = kUnicodeOk;
    Utf8ToUtf32(cells.data(), n, &length, utf8, n, &status);
    if (status >= 1 || length == 0) return false;

    // Without Arabic letters there is nothing to turn around; the reordering
    // below would move leading neutrals such as '(' to the end.
    if (std::none_of(cells.begin(), cells.begin() + (length - 1), IsArabicLetter)) {
        output = utf8;
        return true;
    }

    // Visual order: Arabic runs read right to left, so the whole text is
    // turned around, with runs of other text pre-reversed to stay readable.
    const int32_t m = length - 1;
    std::vector<uint32_t> ordered;
    ordered.reserve(m);
    for (int32_t i = 0; i < m;) {
        uint32_t c = cells[i];
        if (IsArabicLetter(c) || IsNeutral(c)) {
            if (c == '(')
                cells[i] = ')';
            else if (c == ')')
                cells[i] = '(';
            ordered.push_back(cells[i++]);
            continue;
        }
        int32_t end = i;
        while (end < m && !IsArabicLetter(cells[end])) ++end;
        for (int32_t k = end - 1; k >= i; --k) ordered.push_back(cells[k]);
        i = end;
    }
    for (int32_t k = 0; k < m; ++k) cells[k] = ordered[m - 1 - k];

    const int32_t shapedCapacity = 2 * (m + 1);
    std::vector<uint32_t> shaped(shapedCapacity);
    status = kUnicodeOk;
    int32_t r = ShapeArabic(cells.data(), m, shaped.data(), shapedCapacity,
                            kShapeLetters | kShapeTextVisualLtr, &status);
    if (status >= 1 && r <= 0) return false;
    r = std::min(r, shapedCapacity);

    std::string result(static_cast<size_t>(r) * 3 + 1, '\0');
    int32_t bytes = 0;
    status = kUnicodeOk;
    Utf32ToUtf8(result.data(), static_cast<int32_t>(result.size()), &bytes, shaped.data(), r, 0xFFFD, nullptr,
                &status);
    if (status >= 1) return false;
    result.resize(bytes);
    output = std::move(result);
    return true;
}

}  // namespace Gantry
