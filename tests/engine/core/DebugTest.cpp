#include "engine/core/Debug.h"
#include "engine/core/Warning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_captured;
void Capture(const char* text) {
    g_captured += text;
}

TEST(Debug, PrintGoesToSinkFormatted) {
    g_captured.clear();
    Gantry::DebugSink old = Gantry::SetDebugSink(&Capture);
    Gantry::DebugPrint("%s=%d;", "a", 7);
    Gantry::DebugPrint("%s", std::string(3000, 'x').c_str());  // longer than any fixed buffer
    Gantry::SetDebugSink(old);
    EXPECT_EQ(g_captured.substr(0, 4), "a=7;");
    EXPECT_EQ(g_captured.size(), 4u + 3000u);
}

std::string g_warnings;
void CaptureWarning(const char* text) {
    g_warnings += text;
}

// Warnings go where debug texts go until a warning sink of their own is set.
TEST(Debug, WarningsFollowTheDebugSinkUntilTheyHaveTheirOwn) {
    g_captured.clear();
    g_warnings.clear();
    Gantry::DebugSink old = Gantry::SetDebugSink(&Capture);
    Gantry::WarningPrint("refused %d;", 1);
    Gantry::DebugSink oldWarning = Gantry::SetWarningSink(&CaptureWarning);
    Gantry::WarningPrint("refused %d;", 2);
    Gantry::DebugPrint("chatter;");
    EXPECT_EQ(Gantry::SetWarningSink(oldWarning), &CaptureWarning);
    Gantry::SetDebugSink(old);
    EXPECT_EQ(g_captured, "refused 1;chatter;");
    EXPECT_EQ(g_warnings, "refused 2;");
}

#ifndef NDEBUG
// Release builds print and carry on, so only debug builds abort.
TEST(DebugDeathTest, AssertPrintsConditionAndAborts) {
    EXPECT_DEATH(GANTRY_ASSERT(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3");
}
#endif

}  // namespace
