// The DejaVu fonts the text tests draw with. `make test` installs them
// (fonts-dejavu-core), so a missing font fails the test that needs it.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace Gantry::Testing

// In SetUp or a test body: fails the test unless every named font file exists.
#define TUNEMOOR_REQUIRE_FONTS(...)                                                                  \
    do {                                                                                             \
        const std::string missingFonts_ = ::Gantry::Testing::MissingFonts({__VA_ARGS__});            \
        if (!missingFonts_.empty())                                                                  \
            FAIL() << "font missing: " << missingFonts_ << "; make test installs fonts-dejavu-core"; \
    } while (false)
