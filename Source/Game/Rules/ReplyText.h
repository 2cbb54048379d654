// Reply templates built when compiling: literals joined with the shared
// names of ScriptNames.h, so a template spells each attribute name the model
// reads once, in the header the model reads it from.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace Tunemoor {

template <size_t... N>
consteval auto JoinReplyText(const char (&... parts)[N]) {
    std::array<char, (N + ...) - sizeof...(N) + 1> text{};
    size_t at = 0;
    auto append = [&](const char* part, size_t size) {
        for (size_t i = 0; i + 1 < size; ++i) text[at++] = part[i];
    };
    (append(parts, N), ...);
    return text;
}

// A joined text's bytes, its length known when compiling.
template <size_t N>
void AppendLiteral(std::string& out, const std::array<char, N>& text) {
    out.append(text.data(), N - 1);
}

}  // namespace Tunemoor
