// Loading string tables, raw images and binary streams through the file system.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/FileTestUtil.h"
#include "engine/core/io/BinaryStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/RawImage.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/AsciiString.h"
#include "engine/core/text/StringTable.h"

namespace {

// Runs each loader against real files reached through the FileSystem singleton. SetUp mounts two
// folders, the build's fixtures and an empty scratch folder, and the tests then load by paths
// relative to them. The singleton and the text shaper are shared by the whole process, so TearDown
// resets both before the next test. It also runs before the scratch member is destroyed, so the
// mounts are gone by the time the folder is removed.
class LoadThroughFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Gantry::FileSystem::GetInstance().Clear();
        Mount(std::string(TUNEMOOR_TEST_BINARY_DIR), 5);
        Mount(scratch.Path(), 6);
    }
    void TearDown() override {
        Gantry::FileSystem::GetInstance().Clear();
        Gantry::StringTable::SetTextShaper(nullptr);
    }
    void Mount(const std::string& folder, int32_t priority) {
        auto* source = new Gantry::StdioFileSource;
        source->SetBasePath(folder.c_str(), false);
        Gantry::FileSystem::GetInstance().AddSource(source, 0, priority);
    }
    FilesTest::TempDir scratch;
};

TEST_F(LoadThroughFiles, StringTableLanguageAndFallback) {
    Gantry::StringTable table;
    ASSERT_TRUE(table.Load("stringtables", "test", "french", "english_us"));
    EXPECT_EQ(table.Lookup("greeting"), "Bonjour");
    // A key the table does not know comes back as its own name behind an asterisk.
    EXPECT_EQ(table.Lookup("nope"), "*nope");

    // A language without a file falls back.
    ASSERT_TRUE(table.Load("stringtables", "test", "klingon", "english_us"));
    EXPECT_EQ(table.Lookup("greeting"), "Hello");

    // Without the fallback's file the table has keys but no texts.
    EXPECT_FALSE(table.Load("stringtables", "test", "klingon", "vulcan"));
    // The failed load also dropped the "Hello" of the load before it.
    EXPECT_EQ(table.Lookup("greeting"), "*greeting");
    EXPECT_NE(table.GetLastError().find("vulcan"), std::string::npos);

    // Here the table's own name is unknown, so not even keys are loaded, and those of the earlier
    // loads are gone.
    EXPECT_FALSE(table.Load("stringtables", "missing", "english_us", "english_us"));
    EXPECT_EQ(table.GetKeyCount(), 0u);
    EXPECT_EQ(table.LoadHeader("stringtables/nothing_header.str"), 0);
}

// Puts one extra character in front, so a shaped text differs from its source in both bytes and
// code points.
std::string PrefixShaper(const char* text) {
    return std::string("\xEF\xBB\xBB") + text;  // U+FEFB, a lam-alef ligature
}

TEST_F(LoadThroughFiles, ShapedTextsDescribeTheShapedText) {
    // The shaper is set for all tables, while SetShapeTexts turns shaping on for this one; both
    // come before Load.
    Gantry::StringTable::SetTextShaper(&PrefixShaper);
    Gantry::StringTable table;
    table.SetShapeTexts(true);
    ASSERT_TRUE(table.Load("stringtables", "test", "french", "english_us"));
    const auto* text = table.GetText(table.Find("abc"));
    ASSERT_NE(text, nullptr);
    // The expected literal is split after the escape because the "c" that follows is a hex digit
    // and would be read as part of it.
    EXPECT_EQ(std::string(text->text),
              "\xEF\xBB\xBB"
              "clé longue");
    // Three bytes of prefix, eleven of "clé longue" (é takes two) and one for the terminating
    // zero.
    EXPECT_EQ(text->byteLength, 15u);
    // One for the prefix and ten for the text; the terminating zero is not counted here.
    EXPECT_EQ(text->codePointCount, 11u);
}

// No shaper is installed in this test, so the counts are those of the plain text: 11 bytes and the
// terminating zero, 10 code points.
TEST_F(LoadThroughFiles, EngineShaperLeavesLatinTextAlone) {
    Gantry::StringTable table;
    table.SetShapeTexts(true);
    ASSERT_TRUE(table.Load("stringtables", "test", "french", "english_us"));
    const auto* text = table.GetText(table.Find("abc"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text, "clé longue");
    EXPECT_EQ(text->byteLength, 12u);
    EXPECT_EQ(text->codePointCount, 10u);
}

TEST_F(LoadThroughFiles, RawImageFromAFileAndMissingFile) {
    // The brace list keeps the zero byte, where a string literal without a length would end at it.
    std::string bytes = {1, 0, 2, 10, 11, 12, 13};
    FilesTest::WriteHostFile(scratch / "art/skin.raw", bytes);
    Gantry::RawImage image("art/skin.raw");
    ASSERT_TRUE(image.IsLoaded()) << image.GetError();
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    // Two pixels share the last four bytes, two each, so the second one starts at 12.
    EXPECT_EQ(*image.PixelAt(1, 0), 12);

    FilesTest::WriteHostFile(scratch / "art/short.raw", std::string{4, 4, 4, 0});
    // A failed load does not keep the picture loaded before it: the same object stops being
    // loaded.
    EXPECT_FALSE(image.Load("art/short.raw"));
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_FALSE(image.Load("art/none.raw"));
    EXPECT_NE(image.GetError().find("cannot be read"), std::string::npos);
}

TEST_F(LoadThroughFiles, BinaryReaderInFileMode) {
    // 17 bytes: a number (4), a length and its text (4 + 3), then a length (4) with only two bytes
    // behind it.
    const unsigned char raw[] = {0, 0, 0, 5, 0, 0, 0, 3, 'a', 'b', 'c', 0, 0, 0, 50, 'x', 'y'};
    FilesTest::WriteHostFile(scratch / "blob.bin",
                             std::string(reinterpret_cast<const char*>(raw), sizeof raw));
    Gantry::File file("blob.bin");
    ASSERT_TRUE(file.Open());
    // The reader works on the file opened above, and the swapped order makes the bytes 0, 0, 0, 5
    // read as 5.
    Gantry::BinaryReader r(file, Gantry::kEndianSwapped);
    EXPECT_TRUE(r.IsFileMode());
    EXPECT_EQ(r.GetSize(), sizeof raw);
    uint32_t v = 0;
    EXPECT_TRUE(r.ReadUInt32(v));
    EXPECT_EQ(v, 5u);
    Gantry::AsciiString s;
    EXPECT_TRUE(r.ReadAsciiString(s));
    EXPECT_STREQ(s.CStr(), "abc");
    EXPECT_FALSE(r.ReadAsciiString(s));  // claims 50 bytes, 2 are left
    // The failed read cleared the "abc" left from the read before and moved the reader to the end.
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_TRUE(r.IsAtEnd());
    EXPECT_FALSE(r.ReadUInt32(v));
    // A read past the end sets the output to zero, so v does not keep its earlier 5.
    EXPECT_EQ(v, 0u);
}

}  // namespace
