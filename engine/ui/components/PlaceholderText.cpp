/*
 * Returns the formatted text as a new string instead of filling the caller's.
 */
#include "engine/ui/components/PlaceholderText.h"

#include "engine/core/text/Format.h"

namespace Gantry {

std::string FormatWithOneArgument(const char* pattern, const std::string& value) {
    std::string out;
    FormatString(out, pattern, value);
    return out;
}

}  // namespace Gantry
