/*
 * Keeps byte text in a buffer whose size counts the closing NUL, so Length() is the size less one
 * and resizing asks for length + 1. Appending ends in Resize, which sets the cached hash to 0,
 * meaning not yet computed. Code that writes through Data() must do the same unless the hash
 * cannot change. GetHash fills the cache on demand, and Compare, Equals and their case-folding
 * twins test length and hash before they read bytes. Trimming, padding and replacing build new
 * strings and leave the source alone.
 */
#include "engine/core/text/AsciiString.h"

#include <cstdio>
#include <cstring>

#include "engine/core/text/HashName.h"

namespace Gantry {

// Constant initialisation makes this usable from static initialisers in other sources, whatever
// order they run in.
constinit const AsciiString AsciiString::EmptyString;

namespace {

// Folds ASCII only, 'A' (65) to 'a' (97); the bytes of multi-byte UTF-8 characters fall outside
// the range and stay as they are.
inline char FoldLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// memcmp promises only the sign of its result, so this narrows it to the -1, 0 or 1 that Compare
// returns.
inline int32_t Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

AsciiString::AsciiString(const char* text) : m_buffer(Unset()), m_hash(0) {
    if (text != nullptr) {
        SetText(text, std::strlen(text));
    } else {
        m_buffer.SetInline(nullptr, 0, '\0');
    }
}

void AsciiString::SetLongText(const char* text, size_t length) {
    // Keeps len + 1 below from wrapping to 0 in 32 bits.
    GANTRY_ASSERT(length < UINT32_MAX);
    const uint32_t len = static_cast<uint32_t>(length);
    m_buffer.Resize(len + 1, len);
    std::memcpy(m_buffer.Data(), text, len);
    m_buffer.Data()[len] = '\0';
}

AsciiString& AsciiString::Assign(const char* text) {
    return Assign(text, text != nullptr ? std::strlen(text) : 0);
}

AsciiString& AsciiString::Assign(const char* text, size_t length) {
    // The usual case first, with no call and no frame to set up: a short text
    // into a string held inline. A source inside our own characters is safe
    // here: it starts at or after them, and SetInline reads each byte before
    // writing over it.
    if (length < 32 && text != nullptr && IsInline()) [[likely]] {
        m_buffer.SetInline(text, static_cast<uint32_t>(length), '\0');
        m_hash = 0;
        return *this;
    }
    return AssignApart(text, length);
}

AsciiString& AsciiString::AssignApart(const char* text, size_t length) {
    if (text == nullptr) length = 0;
    // The source may live inside this string's own buffer.
    if (length != 0 && Overlaps(text)) {
        // Copied out first, because SetText may overwrite or replace the very buffer the source
        // points into.
        AsciiString copy(text, length);
        *this = std::move(copy);
        m_hash = 0;
        return *this;
    }
    SetText(text, length);
    m_hash = 0;
    return *this;
}

void AsciiString::Resize(uint32_t length) {
    // An unchanged length leaves text and cached hash alone, so a caller that then writes through
    // Data() still has a stale hash to deal with.
    if (length == Length()) return;
    m_hash = 0;
    m_buffer.Resize(length + 1, length);
    m_buffer.Data()[length] = '\0';
}

AsciiString& AsciiString::Append(const AsciiString& other) {
    if (other.IsEmpty()) return *this;
    AppendBytes(other.CStr(), other.Length());
    return *this;
}

AsciiString& AsciiString::Append(const char* text) {
    if (text == nullptr || text[0] == '\0') return *this;
    AppendBytes(text, std::strlen(text));
    return *this;
}

AsciiString& AsciiString::Append(const char* text, size_t length) {
    if (length == 0 || text == nullptr || text[0] == '\0') return *this;
    AppendBytes(text, length);
    return *this;
}

// Callers have already turned away null text and text that starts with NUL. Resize clears the hash
// and writes the new terminator, so only the added bytes are left to copy.
void AsciiString::AppendBytes(const char* text, size_t length) {
    if (Overlaps(text)) {
        // Growing may move the buffer and leave the source pointer dangling, as when a string is
        // appended to itself. The copy has storage of its own, so the nested call takes the plain
        // path.
        const AsciiString copy(text, length);
        AppendBytes(copy.CStr(), copy.Length());
        return;
    }
    const uint32_t old = Length();
    Resize(old + static_cast<uint32_t>(length));
    std::memcpy(m_buffer.Data() + old, text, length);
}

// Compares addresses as integers, since ordering unrelated pointers is unspecified. The
// terminator's address counts as outside.
bool AsciiString::Overlaps(const char* text) const {
    const auto p = reinterpret_cast<uintptr_t>(text);
    const auto begin = reinterpret_cast<uintptr_t>(CStr());
    return p >= begin && p < begin + Length();
}

// Adds the character even when it is NUL, unlike the text overloads, which ignore text that starts
// with one.
AsciiString& AsciiString::AppendChar(char c) {
    const uint32_t old = Length();
    Resize(old + 1);
    m_buffer.Data()[old] = c;
    return *this;
}

AsciiString& AsciiString::AppendInt(int32_t value) {
    char scratch[32];
    std::snprintf(scratch, sizeof(scratch), "%d", value);
    return Append(scratch);
}

AsciiString& AsciiString::AppendUInt(uint32_t value) {
    char scratch[32];
    std::snprintf(scratch, sizeof(scratch), "%u", value);
    return Append(scratch);
}

AsciiString& AsciiString::AppendULong(unsigned long value) {
    char scratch[32];
    std::snprintf(scratch, sizeof(scratch), "%lu", value);
    return Append(scratch);
}

AsciiString& AsciiString::AppendFloat(float value) {
    // The largest float printed with "%f" needs 47 characters.
    char scratch[64];
    std::snprintf(scratch, sizeof(scratch), "%f", static_cast<double>(value));
    return Append(scratch);
}

AsciiString& AsciiString::AppendBool(bool value) {
    return Append(value ? "true" : "false");
}

uint32_t AsciiString::GetHash() const {
    // A text whose hash happens to be 0 is hashed again on each call; the result is still right.
    if (m_hash == 0 && !IsEmpty()) m_hash = HashNameN(CStr(), std::strlen(CStr()));
    return m_hash;
}

// Not alphabetical: "b" sorts before "aa" because it is shorter. Bytes are read only when length
// and hash both tie.
int32_t AsciiString::Compare(const AsciiString& a, const AsciiString& b) {
    if (a.Length() != b.Length()) return a.Length() < b.Length() ? -1 : 1;
    const uint32_t ha = a.GetHash(), hb = b.GetHash();
    if (ha != hb) return ha < hb ? -1 : 1;
    return Sign(std::memcmp(a.CStr(), b.CStr(), a.Length()));
}

int32_t AsciiString::CompareNoCase(const AsciiString& a, const AsciiString& b) {
    if (a.Length() != b.Length()) return a.Length() < b.Length() ? -1 : 1;
    // Unequal hashes can settle a comparison that ignores case only because the name hash ignores
    // case too; a case-sensitive hash would part "Menu" from "menu" here.
    const uint32_t ha = a.GetHash(), hb = b.GetHash();
    if (ha != hb) return ha < hb ? -1 : 1;
    const char* pa = a.CStr();
    const char* pb = b.CStr();
    for (uint32_t i = 0; i < a.Length(); ++i) {
        const signed char ca = static_cast<signed char>(FoldLower(pa[i]));
        const signed char cb = static_cast<signed char>(FoldLower(pb[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return 0;
}

bool AsciiString::Equals(const char* text, size_t length, uint32_t hash) const {
    // The buffer size includes the terminator, hence length + 1.
    if (m_buffer.Size() != length + 1 || GetHash() != hash) return false;
    return length == 0 || std::memcmp(CStr(), text, length) == 0;
}

bool AsciiString::EqualsNoCase(const char* text, size_t length, uint32_t hash) const {
    if (m_buffer.Size() != length + 1 || GetHash() != hash) return false;
    const char* p = CStr();
    for (size_t i = 0; i < length; ++i)
        if (FoldLower(p[i]) != FoldLower(text[i])) return false;
    return true;
}

bool AsciiString::EndsWith(const char* suffix, size_t length) const {
    // Without this test the tail pointer below would start before the text.
    if (length > Length()) return false;
    // strncmp stops at a NUL found at the same place in both, so bytes after it are not compared.
    return std::strncmp(CStr() + Length() - length, suffix, length) == 0;
}

namespace {

// Compares up to `length` folded characters; a NUL in either text ends the
// comparison, which then holds when both have their NUL there.
bool MatchesNoCase(const char* a, const char* b, size_t length) {
    if (length == 0 || a == b) return true;
    for (size_t i = 0; i < length; ++i) {
        const char ca = FoldLower(a[i]);
        const char cb = FoldLower(b[i]);
        if (ca == '\0' || cb == '\0') return ca == cb;
        if (ca != cb) return false;
    }
    return true;
}

}  // namespace

bool AsciiString::EndsWithNoCase(const char* suffix, size_t length) const {
    if (length > Length()) return false;
    return MatchesNoCase(CStr() + Length() - length, suffix, length);
}

bool AsciiString::StartsWithNoCase(const char* prefix, size_t length) const {
    if (length > Length()) return false;
    return MatchesNoCase(CStr(), prefix, length);
}

// On "abcdef", (2, 4) gives "cd" and (2) gives "cdef"; start equal to end gives the empty string.
AsciiString AsciiString::Substring(int32_t start, int32_t end) const {
    if (end == -1) end = static_cast<int32_t>(Length());
    GANTRY_ASSERT(start >= 0 && start <= end && end <= static_cast<int32_t>(Length()));
    return AsciiString(CStr() + start, static_cast<size_t>(end - start));
}

AsciiString AsciiString::ToLower() const {
    // The copy brings the cached hash along, and it stays valid because lowering letters does not
    // change a hash that ignores case.
    AsciiString result(*this);
    char* p = result.Data();
    for (uint32_t i = 0; i < result.Length(); ++i)
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] + 32);
    return result;
}

AsciiString AsciiString::ToUpper() const {
    AsciiString result(*this);
    char* p = result.Data();
    for (uint32_t i = 0; i < result.Length(); ++i)
        if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 32);
    result.m_hash = 0;
    return result;
}

AsciiString AsciiString::ReplaceChar(char from, char to) const {
    AsciiString result(*this);
    char* p = result.Data();
    for (uint32_t i = 0; i < result.Length(); ++i)
        if (p[i] == from) p[i] = to;
    // The copy came with the source's hash, and writing through Data() does not clear it.
    result.m_hash = 0;
    return result;
}

AsciiString AsciiString::Trim() const {
    const char* p = CStr();
    int32_t first = 0;
    // Signed, so an empty string gives -1, both loops are skipped and the result is empty. For "
    // a b\t" first ends at 2 and last at 4, which leaves the three characters "a b".
    int32_t last = static_cast<int32_t>(Length()) - 1;
    while (first <= last && (p[first] == ' ' || p[first] == '\t')) ++first;
    while (last >= first && (p[last] == ' ' || p[last] == '\t')) --last;
    if (first > last) return AsciiString();
    return AsciiString(p + first, static_cast<size_t>(last - first + 1));
}

// Text that is too long is cut on the side away from its alignment: "abcdef" at width 4 becomes
// "abcd", or "cdef" when alignRight is 1. "ab" becomes "ab  " or "  ab". Values of alignRight
// other than 1 align left.
AsciiString AsciiString::PadToWidth(uint32_t width, int32_t alignRight) const {
    if (width == 0) return AsciiString();
    const uint32_t take = Length() < width ? Length() : width;
    std::string text;
    text.reserve(width);
    if (alignRight == 1) {
        text.append(width - take, ' ');
        text.append(CStr() + Length() - take, take);
    } else {
        text.append(CStr(), take);
        text.append(width - take, ' ');
    }
    // Built as C text: a NUL inside the source ends the result.
    return AsciiString(text.c_str());
}

// With prefix "> ", "a\nb" becomes "> a\n> b" in mode 0, "> a\nb" in mode 1 and "a\n> b" in mode
// 2. A newline at the very end is followed by a prefix too. The result ends at the first NUL in
// the joined text.
AsciiString AsciiString::PrefixLines(const AsciiString& prefix, int32_t mode) const {
    const bool first = mode == 0 || mode == 1;
    const bool afterNewline = mode == 0 || mode == 2;
    std::string text;
    if (first) text.append(prefix.CStr(), prefix.Length());
    const char* p = CStr();
    for (uint32_t i = 0; i < Length(); ++i) {
        text.push_back(p[i]);
        if (p[i] == '\n' && afterNewline) text.append(prefix.CStr(), prefix.Length());
    }
    return AsciiString(text.c_str());
}

int32_t AsciiString::FindChar(char c) const {
    const char* p = CStr();
    for (uint32_t i = 0; i < Length(); ++i) {
        // Tested before the NUL check, so searching for '\0' finds one embedded in the text,
        // though not the terminator.
        if (p[i] == c) return static_cast<int32_t>(i);
        if (p[i] == '\0') break;
    }
    return -1;
}

// Does not stop at an embedded NUL as FindChar does: in "a\0b" this finds 'b' at 2, while FindChar
// returns -1.
int32_t AsciiString::FindLastChar(char c) const {
    const char* p = CStr();
    for (int32_t i = static_cast<int32_t>(Length()) - 1; i >= 0; --i)
        if (p[i] == c) return i;
    return -1;
}

AsciiString operator+(const AsciiString& a, std::string_view b) {
    // Appending to a copy keeps b valid even when it views a's own characters.
    AsciiString result(a);
    result.Append(b);
    return result;
}

}  // namespace Gantry
