// Names for the refused originals kept beside a file that could not be read.
// Each refusal keeps its own copy: a later one never takes an earlier one's
// name, so the first damaged original is still there after the second.
#pragma once

#include <string>

namespace Gantry {

// How many copies of one file are kept before new refusals keep none.
inline constexpr int kMaxRefusedCopies = 100;

// The n-th copy's name, n from 1: "<path>.bad", then "<path>.bad.2", ...
inline std::string RefusedCopyName(const std::string& path, int n) {
    return n <= 1 ? path + ".bad" : path + ".bad." + std::to_string(n);
}

}  // namespace Gantry
