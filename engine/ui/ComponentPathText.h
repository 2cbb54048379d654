// Character-level helpers for component paths ("a.b", "@name", ":", "^").
#pragma once

#include <cstddef>
#include <string_view>

namespace Gantry {

inline bool IsComponentPathSeparator(char c) {
    return c == '.' || c == ':' || c == '@' || c == '^';
}

// The text from index on, without any '.' there; empty past the end.
inline std::string_view SkipLeadingDots(std::string_view text, size_t index) {
    if (index >= text.size()) return {};
    while (index < text.size() && text[index] == '.') ++index;
    return text.substr(index);
}

}  // namespace Gantry
