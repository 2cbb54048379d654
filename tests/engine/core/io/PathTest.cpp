/*
 * Pins the results of the path helpers and the C string helpers by calling each with literal input
 * and comparing the exact text or number returned. The path half moves from splitting and joining
 * tokens to the functions that work on whole paths. In both halves the cases lean towards the
 * edges: empty and null input, repeated or mixed separators, ranges that run past the end, and
 * buffers that are too small. The tests share no state, so their order does not matter.
 */
#include "engine/core/io/Path.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/text/CString.h"

namespace {

using Gantry::AsciiString;

// Puts brackets around every token so that an empty one still shows, as "[]", and the comparison
// can count it.
std::string Joined(const std::vector<AsciiString>& tokens) {
    std::string out;
    for (const AsciiString& t : tokens) out += "[" + t.ToStdString() + "]";
    return out;
}

TEST(Path, Tokenise) {
    EXPECT_EQ(Joined(Gantry::TokenisePath("/a//b/")), "[a][b]");
    EXPECT_EQ(Joined(Gantry::TokenisePath("a\\b/c")), "[a][b][c]");
    // With empty tokens kept, the four separators in "/a//b/" give five tokens: one before each
    // separator and one after the last.
    EXPECT_EQ(Joined(Gantry::TokenisePath("/a//b/", Gantry::GetPathSeparators(), Gantry::kPathSeparatorCount,
                                          true)),
              "[][a][][b][]");
    // A separator may be longer than one character and matches only as a whole, so the single ':'
    // in "y:z" does not split.
    const AsciiString multi[] = {AsciiString("::")};
    EXPECT_EQ(Joined(Gantry::TokenisePath("x::y:z", multi, 1, false)), "[x][y:z]");
}

TEST(Path, JoinTokens) {
    const std::vector<AsciiString> t{"a", "b", "c"};
    EXPECT_EQ(Gantry::JoinPathTokens(t, 0, UINT32_MAX), "a/b/c");
    EXPECT_EQ(Gantry::JoinPathTokens(t, 1, 1), "b");
    // A count that runs past the end is cut to what is left: from index 1 only two of the three
    // tokens remain. A start equal to the size gives an empty string.
    EXPECT_EQ(Gantry::JoinPathTokens(t, 1, 10), "b/c");
    EXPECT_EQ(Gantry::JoinPathTokens(t, 3, 1), "");
    EXPECT_EQ(Gantry::JoinPathTokens(t, 0, 0), "");
}

TEST(Path, Normalise) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/./b/../c", "a/c"},
        {"../x", "../x"},
        {"a/../../x", "../x"},
        {"./", ""},
        {"", ""},
        {"a/..", ""},
        {"..\\..\\a", "../../a"},
        {"a//b\\\\c/", "a/b/c"},
        // A leading separator keeps the path absolute; nothing climbs above the root.
        {"/var/x", "/var/x"},
        {"\\var\\x", "/var/x"},
        {"/../x", "/x"},
        {"/", "/"},
        {"/a/..", "/"},
    };
    // A ".." removes the name before it and stays when there is none to remove: in "a/../../x" the
    // first one cancels "a" and the second is kept, giving "../x".
    for (const auto& c : cases) EXPECT_EQ(Gantry::NormalisePath(c.in), c.out) << c.in;
    EXPECT_EQ(Gantry::NormalisePath(nullptr), "");
}

TEST(Path, JoinPath) {
    EXPECT_EQ(Gantry::JoinPath("data/xml", "../sfx/a.ogg"), "data/sfx/a.ogg");
    EXPECT_EQ(Gantry::JoinPath("/home/u/.local/share/tunemoor", "Tunemoor/slot.xml"),
              "/home/u/.local/share/tunemoor/Tunemoor/slot.xml");
    EXPECT_EQ(Gantry::JoinPath("", "tex/a.png"), "tex/a.png");
    // A leading separator on the second part does not replace the base.
    EXPECT_EQ(Gantry::JoinPath("models", "/tex/a.png"), "models/tex/a.png");
}

TEST(Path, GetDirectory) {
    EXPECT_EQ(Gantry::GetDirectory("file.txt"), "");
    EXPECT_EQ(Gantry::GetDirectory("a/b/c.txt"), "a/b");
    EXPECT_EQ(Gantry::GetDirectory("/a"), "/");
    EXPECT_EQ(Gantry::GetDirectory("//a"), "/");
    // The root has no directory of its own and gives an empty string, while an entry directly
    // below it gives "/".
    EXPECT_EQ(Gantry::GetDirectory("/"), "");
    EXPECT_EQ(Gantry::GetDirectory("/tmp/x/slot.xmltmp"), "/tmp/x");
    EXPECT_EQ(Gantry::GetDirectory("a/../b"), "a/..");
}

TEST(Path, JoinToBufferKeepsAbsoluteBaseAndGrows) {
    AsciiString out;
    Gantry::JoinPathToBuffer("/var/app/Documents", "save/slot.xml", out);
    EXPECT_EQ(out, "/var/app/Documents/save/slot.xml");
    // Unlike JoinPath, this join leaves "." and ".." as they are; it only merges separators and
    // turns them into '/'.
    Gantry::JoinPathToBuffer("base//dir/", "\\./x/../y", out);
    EXPECT_EQ(out, "base/dir/./x/../y");
    Gantry::JoinPathToBuffer("", "/abs", out);
    EXPECT_EQ(out, "/abs");
    Gantry::JoinPathToBuffer("", "", out);
    EXPECT_EQ(out, "");
    // The joined path is 707 characters long, 7 for "/cache/" and 700 for the name, so a short
    // fixed buffer would cut it.
    const std::string longName(700, 'n');
    Gantry::JoinPathToBuffer("/cache", longName.c_str(), out);
    EXPECT_EQ(out, "/cache/" + longName);
}

TEST(Path, PathInfo) {
    const Gantry::PathInfo png("textures/a.png");
    EXPECT_EQ(png.GetNameStart(), 9);
    EXPECT_EQ(png.GetExtensionIndex(), 10);
    EXPECT_EQ(png.GetWithoutExtension(), "textures/a");
    EXPECT_EQ(png.GetExtension(), ".png");
    EXPECT_EQ(png.GetName(), "a.png");

    const Gantry::PathInfo folderDot("dir.old/file");
    EXPECT_FALSE(folderDot.HasExtension());
    // Without an extension the index is the length of the path, 12 here; the dot in the folder's
    // name does not count.
    EXPECT_EQ(folderDot.GetExtensionIndex(), 12);
    EXPECT_EQ(folderDot.GetNameStart(), 8);

    const Gantry::PathInfo multi("a.b.c");
    EXPECT_EQ(multi.GetExtensionIndex(), 3);
    EXPECT_EQ(multi.GetNameStart(), 0);
    EXPECT_EQ(Gantry::PathInfo("x\\y.z").GetNameStart(), 2);
    EXPECT_EQ(Gantry::PathInfo("").GetExtensionIndex(), 0);
}

TEST(CString, CompareAndCase) {
    EXPECT_EQ(Gantry::CompareStrings("a", "ab"), -1);
    EXPECT_EQ(Gantry::CompareStrings("ab", "a"), 1);
    EXPECT_EQ(Gantry::CompareStrings("ab", "ab"), 0);
    EXPECT_EQ(Gantry::CompareStrings("\xE9", "a"), -1);  // signed bytes
    EXPECT_EQ(Gantry::CompareStringsNoCase("ABC", "abc"), 0);
    EXPECT_EQ(Gantry::CompareStringsNoCase("ABD", "abc"), 1);
    char text[] = "MiXeD";
    Gantry::ToLowerInPlace(text);
    Gantry::ToLowerInPlace(nullptr);
    EXPECT_STREQ(text, "mixed");
    EXPECT_EQ(Gantry::StringLength(text), 5u);
    char copy[8];
    EXPECT_EQ(Gantry::CopyString(copy, text), copy);
    EXPECT_STREQ(copy, "mixed");
}

TEST(CString, FormatAndParse) {
    char buf[4];
    // The return value is the length of the whole text, 5, although the buffer holds just three
    // digits and the NUL.
    EXPECT_EQ(Gantry::FormatToBuffer(buf, sizeof(buf), "%d", 12345), 5);
    EXPECT_STREQ(buf, "123");
    const char* end = nullptr;
    EXPECT_EQ(Gantry::ParseInt64("-42x", &end), -42);
    EXPECT_EQ(*end, 'x');
    EXPECT_EQ(Gantry::ParseInt64("+9223372036854775807", nullptr), INT64_MAX);
    EXPECT_EQ(Gantry::ParseInt64(" 7", &end), 0);  // no blanks skipped
    EXPECT_EQ(*end, ' ');
    EXPECT_EQ(Gantry::ParseInt64SkipBlanks("\t 7"), 7);
    EXPECT_EQ(Gantry::ParseInt64SkipBlanks("abc"), 0);
}

}  // namespace
