/*
 * Checks which characters separate the parts of a component path, and that skipping dots begins at
 * a given index and yields empty text at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ComponentPathText.h"

namespace Gantry {
namespace {

TEST(ComponentPathText, SeparatorsAndLeadingDots) {
    for (char c : std::string(".:@^")) EXPECT_TRUE(IsComponentPathSeparator(c)) << c;
    for (char c : std::string("/#a ")) EXPECT_FALSE(IsComponentPathSeparator(c)) << c;
    EXPECT_EQ(SkipLeadingDots("a..b", 1), "b");
    EXPECT_EQ(SkipLeadingDots("abc", 0), "abc");
    EXPECT_EQ(SkipLeadingDots("abc", 3), "");
    EXPECT_EQ(SkipLeadingDots("a...", 1), "");
}

}  // namespace
}  // namespace Gantry
