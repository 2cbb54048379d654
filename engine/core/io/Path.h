// Path routines shared by the file layer: splitting, normalising, joining and
// cutting paths into folder, name and extension. '/' and '\\' both separate;
// every result uses '/'. A leading separator is kept, so absolute paths stay
// absolute.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/text/AsciiString.h"

namespace Gantry {

// "\\" and "/", in that order; safe to use during static initialisation.
const AsciiString* GetPathSeparators();
constexpr uint32_t kPathSeparatorCount = 2;

std::vector<AsciiString> TokenisePath(const char* text, const AsciiString* separators,
                                      uint32_t separatorCount, bool keepEmpty);
// With the path separators and empty tokens dropped.
std::vector<AsciiString> TokenisePath(const char* text);

// At most `count` tokens from `first`, joined with '/'; a count of -1 takes all.
AsciiString JoinPathTokens(const std::vector<AsciiString>& tokens, uint32_t first, uint32_t count);

// Drops "." and empty components and resolves ".." where it can; a ".." that
// would climb above the start stays (or, in an absolute path, vanishes).
AsciiString NormalisePath(const char* path);
AsciiString JoinPath(const char* base, const char* relative);

// The path without its last component; empty with fewer than two components,
// except that a file directly below the root gives "/".
AsciiString GetDirectory(const char* path);

// Joins base and relative component by component, copying "." and ".." as
// they are. The output grows as needed.
void JoinPathToBuffer(const char* base, const char* relative, AsciiString& output);

// The split of one path into folder, name and extension.
class PathInfo {
public:
    explicit PathInfo(const char* path);

    // Index of the first character after the last separator (0 without one).
    int32_t GetNameStart() const { return m_nameStart; }
    // Index of the extension's '.', or the path's length without extension.
    int32_t GetExtensionIndex() const { return m_extensionIndex; }
    const AsciiString& GetPath() const { return m_path; }

    bool HasExtension() const { return m_extensionIndex < static_cast<int32_t>(m_path.Length()); }
    AsciiString GetName() const { return m_path.Substring(m_nameStart); }                      // "a.png"
    AsciiString GetExtension() const { return m_path.Substring(m_extensionIndex); }            // ".png"
    AsciiString GetWithoutExtension() const { return m_path.Substring(0, m_extensionIndex); }  // "dir/a"

private:
    int32_t m_nameStart;
    int32_t m_extensionIndex;
    AsciiString m_path;
};

}  // namespace Gantry
