// A reply's or caller's C string that may be null, as the empty string.
#pragma once

namespace Orbwire {

inline const char* Text(const char* s) {
    return s != nullptr ? s : "";
}

}  // namespace Orbwire
