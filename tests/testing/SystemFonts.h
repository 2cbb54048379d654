// The DejaVu fonts the text tests draw with. `make test` installs them
// (fonts-dejavu-core), so a missing font fails the test that needs it; only
// TUNEMOOR_ALLOW_NO_FONTS=1 turns that into a skip, for machines that cannot
// have them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace Gantry::Testing {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The fonts among `paths` that are not there, comma separated; empty when all are.
inline std::string MissingFonts(std::initializer_list<const char*> paths) {
    std::string missing;
    for (const char* path : paths) {
        if (std::filesystem::exists(path)) continue;
        if (!missing.empty()) missing += ", ";
        missing += path;
    }
    return missing;
}

inline bool NoFontsAllowed() {
    const char* allow = std::getenv("TUNEMOOR_ALLOW_NO_FONTS");
    return allow != nullptr && std::strcmp(allow, "1") == 0;
}

}  // namespace Gantry::Testing

// In SetUp or a test body: fails (or, when allowed, skips) the test unless
// every named font file exists.
#define TUNEMOOR_REQUIRE_FONTS(...)                                                                    \
    do {                                                                                               \
        const std::string missingFonts_ = ::Gantry::Testing::MissingFonts({__VA_ARGS__});              \
        if (!missingFonts_.empty()) {                                                                  \
            if (::Gantry::Testing::NoFontsAllowed())                                                   \
                GTEST_SKIP() << "font missing: " << missingFonts_ << " (TUNEMOOR_ALLOW_NO_FONTS=1)";   \
            FAIL() << "font missing: " << missingFonts_                                                \
                   << "; install fonts-dejavu-core (make test does) or set TUNEMOOR_ALLOW_NO_FONTS=1"; \
        }                                                                                              \
    } while (false)
