/*
 * Cuts paths into components and puts them back together with '/'. TokenisePath does the cutting
 * for NormalisePath and GetDirectory, and JoinPath goes through NormalisePath. The token list
 * keeps no trace of a leading separator, so the callers test the first character themselves and
 * put the '/' back. JoinPathToBuffer scans the characters directly and builds no token list.
 * PathInfo keeps its own copy of the path, separators unchanged, and records two indexes into it.
 */
#include "engine/core/io/Path.h"

#include <cstring>

namespace Gantry {

const AsciiString* GetPathSeparators() {
    static const AsciiString separators[kPathSeparatorCount] = {AsciiString("\\"), AsciiString("/")};
    return separators;
}

namespace {

inline bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

// Separators are tried in array order at each position and the first match wins, so a longer one
// must stand before its own prefix. With keepEmpty and "/" as separator, "a//b" gives "a", "" and
// "b", and an empty text gives one empty token.
std::vector<AsciiString> TokenisePath(const char* text, const AsciiString* separators,
                                      uint32_t separatorCount, bool keepEmpty) {
    std::vector<AsciiString> tokens;
    if (text == nullptr) return tokens;
    AsciiString current;
    const char* p = text;
    while (*p != '\0') {
        bool matched = false;
        for (uint32_t s = 0; s < separatorCount; ++s) {
            const AsciiString& sep = separators[s];
            // An empty separator would match without moving p, and the loop would never end.
            if (sep.IsEmpty() || std::strncmp(p, sep.CStr(), sep.Length()) != 0) continue;
            if (!current.IsEmpty() || keepEmpty) {
                tokens.push_back(current);
                current.Clear();
            }
            p += sep.Length();
            matched = true;
            break;
        }
        if (!matched) current.AppendChar(*p++);
    }
    if (!current.IsEmpty() || keepEmpty) tokens.push_back(current);
    return tokens;
}

std::vector<AsciiString> TokenisePath(const char* text) {
    return TokenisePath(text, GetPathSeparators(), kPathSeparatorCount, false);
}

AsciiString JoinPathTokens(const std::vector<AsciiString>& tokens, uint32_t first, uint32_t count) {
    AsciiString result;
    if (first >= tokens.size() || count == 0) return result;
    // Comparing count with the tokens left keeps the 32-bit sum first + count from wrapping.
    const size_t end = (count == UINT32_MAX || count > tokens.size() - first) ? tokens.size() : first + count;
    for (size_t i = first; i < end; ++i) {
        if (i != first) result.AppendChar('/');
        result.Append(tokens[i]);
    }
    return result;
}

AsciiString NormalisePath(const char* path) {
    const bool absolute = path != nullptr && IsSeparator(path[0]);
    std::vector<AsciiString> out;
    for (AsciiString& token : TokenisePath(path)) {
        if (token == ".") continue;
        // A kept ".." is not popped by the next one: "a/../../b" becomes "../b", while
        // "/a/../../b" becomes "/b".
        if (token == "..") {
            if (!out.empty() && !(out.back() == "..")) {
                out.pop_back();
                continue;
            }
            // Nothing lies above the root.
            if (absolute) continue;
        }
        out.push_back(std::move(token));
    }
    AsciiString result;
    if (absolute) result.AppendChar('/');
    result.Append(JoinPathTokens(out, 0, UINT32_MAX));
    return result;
}

AsciiString JoinPath(const char* base, const char* relative) {
    AsciiString joined(base);
    // An empty base must not turn the relative path into an absolute one.
    if (!joined.IsEmpty()) joined.AppendChar('/');
    joined.Append(relative);
    return NormalisePath(joined.CStr());
}

AsciiString GetDirectory(const char* path) {
    const std::vector<AsciiString> tokens = TokenisePath(path);
    const bool absolute = path != nullptr && IsSeparator(path[0]);
    // A file directly below the root lies in "/", not in no folder at all.
    if (absolute && tokens.size() == 1) return AsciiString("/");
    if (tokens.size() < 2) return AsciiString();
    AsciiString result;
    if (absolute) result.AppendChar('/');
    result.Append(JoinPathTokens(tokens, 0, static_cast<uint32_t>(tokens.size() - 1)));
    return result;
}

void JoinPathToBuffer(const char* base, const char* relative, AsciiString& output) {
    output.Clear();
    bool first = true;
    const char* const parts[2] = {base != nullptr ? base : "", relative != nullptr ? relative : ""};
    // A leading separator in relative counts only when base is empty: "a" and "/b" give "a/b". The
    // output is already cleared here, so neither argument may point into it.
    if (IsSeparator(parts[0][0]) || (parts[0][0] == '\0' && IsSeparator(parts[1][0]))) {
        output.AppendChar('/');
    }
    for (const char* p : parts) {
        while (*p != '\0') {
            if (IsSeparator(*p)) {
                ++p;
                continue;
            }
            const char* start = p;
            while (*p != '\0' && !IsSeparator(*p)) ++p;
            if (!first) output.AppendChar('/');
            output.Append(start, static_cast<size_t>(p - start));
            first = false;
        }
    }
}

// Scans backwards for the last '.', giving up at a separator so that a dot in a folder name is not
// taken for an extension: "dir.x/a" has name start 6 and extension index 7, its length.
PathInfo::PathInfo(const char* path) : m_nameStart(0), m_extensionIndex(0), m_path(path) {
    const char* p = m_path.CStr();
    const int32_t length = static_cast<int32_t>(m_path.Length());
    m_extensionIndex = length;
    int32_t i = length - 1;
    for (; i >= 0; --i) {
        if (IsSeparator(p[i])) {
            m_nameStart = i + 1;
            return;
        }
        if (p[i] == '.') {
            m_extensionIndex = i;
            break;
        }
    }
    // Goes on from the dot to find where the name starts; "dir/a.tar.gz" gives 4 and 9. Without
    // any dot or separator i is already below zero and the name starts at 0.
    for (--i; i >= 0; --i) {
        if (IsSeparator(p[i])) {
            m_nameStart = i + 1;
            return;
        }
    }
}

}  // namespace Gantry
