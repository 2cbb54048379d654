// The shared placeholder formatting for widgets whose sources also see the
// UI manager (whose version record clashes with the formatting header's).
#pragma once

#include <string>

namespace Gantry {

// `pattern` with "{0}" replaced by `value`; other placeholders stay as written.
std::string FormatWithOneArgument(const char* pattern, const std::string& value);

}  // namespace Gantry
