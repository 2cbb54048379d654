/*
 * Tests string tables loaded from memory in two parts: a header that maps keys to text indices,
 * and a language file that holds the texts. A lookup finds the key's entry in the header and
 * follows its index into the language file; when either step fails, the result is the key with a
 * star in front. Both parts must carry the same table id, and a refused load leaves the table
 * unchanged. The fixture reads good files, and the tests patch or cut copies of them to make bad
 * ones.
 */
#include "engine/core/text/StringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/FileTestUtil.h"

namespace {

using FilesTest::ReadHostFile;

const std::string kDir = std::string(TUNEMOOR_TEST_BINARY_DIR) + "/stringtables/";

// Stores the low byte first whatever the host's byte order, so 0x10000 becomes 00 00 01 00. The
// range is not checked: the caller must have four bytes from `at` on.
void PutLE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A table compiled by strtable-compiler from tests/data/stringtables.
class CompiledTable : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests need not check for files
    // that could not be read.
    void SetUp() override {
        header = ReadHostFile(kDir + "test_header.str");
        english = ReadHostFile(kDir + "test_english_us.str");
        french = ReadHostFile(kDir + "test_french.str");
        ASSERT_FALSE(header.empty());
        ASSERT_FALSE(english.empty());
        ASSERT_FALSE(french.empty());
    }
    std::string header, english, french;
};

TEST_F(CompiledTable, LoadsAndFindsEveryKeyOrNone) {
    Gantry::StringTable table;
    ASSERT_TRUE(table.LoadHeaderData(header.data(), header.size()));
    ASSERT_TRUE(table.LoadLanguageData(english.data(), english.size()));
    EXPECT_EQ(table.GetId(), "test");

    struct Case {
        const char* key;
        const char* text;  // null: missing
    } cases[] = {
        {"AA_first", "the first"},  // first entry
        {"zz_last", "the last"},
        {"élan", "flair"},    // last entry: keys sort as unsigned bytes
        {"ab", "short key"},  // a prefix of "abc" finds itself
        {"abc", "longer key"},
        {"multiline", "one\ntwo\\three"},
        {"empty", ""},
        {"A", nullptr},    // before the first
        {"zzz", nullptr},  // after the last
        {"abd", nullptr},  // between two
        {"a", nullptr},    // a prefix of an existing key
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const Gantry::StringTable::KeyEntry* entry = table.Find(c.key);
        // A key with empty text is still a hit: "empty" has an entry and looks up as "". That is
        // why a missing key is marked by null and not by an empty string.
        if (c.text == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.key;
            EXPECT_EQ(table.Lookup(c.key), std::string("*") + c.key);
        } else {
            ASSERT_NE(entry, nullptr) << c.key;
            EXPECT_EQ(table.Lookup(c.key), c.text);
        }
    }
    const auto* text = table.GetText(table.Find("abc"));
    ASSERT_NE(text, nullptr);
    // "longer key" has ten characters; the byte length also counts the terminating zero, the code
    // point count does not.
    EXPECT_EQ(text->byteLength, 11u);
    EXPECT_EQ(text->codePointCount, 10u);
}

TEST_F(CompiledTable, LanguageFileCountsCodePointsNotBytes) {
    Gantry::StringTable table;
    ASSERT_TRUE(table.LoadHeaderData(header.data(), header.size()));
    ASSERT_TRUE(table.LoadLanguageData(french.data(), french.size()));
    const auto* text = table.GetText(table.Find("abc"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->text, "clé longue");
    // Ten characters, of which é takes two bytes, make eleven bytes, and the terminator makes
    // twelve.
    EXPECT_EQ(text->byteLength, 12u);
    EXPECT_EQ(text->codePointCount, 10u);
    // The tool fills a key the language lacks from the first language listed.
    EXPECT_EQ(table.Lookup("multiline"), "one\ntwo\\three");
}

TEST_F(CompiledTable, RefusedFilesLeaveTheTableAsItWas) {
    Gantry::StringTable table;
    ASSERT_TRUE(table.LoadHeaderData(header.data(), header.size()));
    ASSERT_TRUE(table.LoadLanguageData(english.data(), english.size()));

    std::string version2 = header;
    // The version is the first field, and the rest stays valid, so the refusal can only come from
    // the version.
    PutLE32(version2, 0, 2);
    EXPECT_FALSE(table.LoadHeaderData(version2.data(), version2.size()));
    EXPECT_NE(table.GetLastError().find("version 2"), std::string::npos) << table.GetLastError();

    std::string otherId = english;
    // The id starts at byte 4, so "test" becomes "Xest".
    otherId[4] = 'X';
    EXPECT_FALSE(table.LoadLanguageData(otherId.data(), otherId.size()));
    EXPECT_NE(table.GetLastError().find("another table"), std::string::npos) << table.GetLastError();

    EXPECT_EQ(table.Lookup("greeting"), "Hello");
    EXPECT_EQ(table.GetId(), "test");

    // After Clear a file of any id binds the table.
    table.Clear();
    EXPECT_EQ(table.Lookup("greeting"), "*greeting");
    ASSERT_TRUE(table.LoadLanguageData(otherId.data(), otherId.size()));
    EXPECT_EQ(table.GetId(), "Xest");
    // The id check works in either load order: here the language file came first and the header is
    // the part that does not match.
    EXPECT_FALSE(table.LoadHeaderData(header.data(), header.size()));
}

TEST_F(CompiledTable, TextIndexBeyondTheLanguageFileIsMissing) {
    Gantry::StringTable table;
    std::string lying = header;
    // Entry 0's text index (offset 76 + 36) points far past the texts.
    PutLE32(lying, 76 + 36, 0x7FFFFFFF);
    // The header is accepted because the number of texts is not known until a language file is
    // there. The bad index then costs one key, and the others still resolve.
    ASSERT_TRUE(table.LoadHeaderData(lying.data(), lying.size()));
    ASSERT_TRUE(table.LoadLanguageData(english.data(), english.size()));
    EXPECT_EQ(table.Lookup("AA_first"), "*AA_first");
    EXPECT_EQ(table.Lookup("zz_last"), "the last");
}

// Truncated and lying files: each refused with a reason, none read out of bounds.
TEST_F(CompiledTable, TruncatedOrLyingFilesAreRefused) {
    // Zero means "unused" for cut and patchAt, so a row cannot patch the version at offset 0 or
    // cut down to nothing; "empty file" therefore keeps one byte. By the reasons given, offset 68
    // holds the payload size, 72 the entry count, and 76 the first entry.
    struct Case {
        const char* name;
        bool language;
        size_t cut;      // keep this many bytes (0: all)
        size_t patchAt;  // 0: no patch
        uint32_t value;
        const char* reason;
    } cases[] = {
        {"short header", false, 40, 0, 0, "shorter than its header"},
        {"empty file", true, 1, 0, 0, "shorter than its header"},
        {"payload past end", false, 0, 68, 0x10000, "runs past the end"},
        {"payload cut", true, 100, 0, 0, "runs past the end"},
        {"count too big", false, 0, 72, 0x08000000, "do not fit"},
        {"count overflow", true, 0, 72, 0xFFFFFFFF, "do not fit"},
        {"zero payload", false, 0, 68, 0, "no room"},
        {"key offset", false, 0, 76, 0xFFFFFFF0, "outside the string area"},
        {"key length", false, 0, 76 + 8, 0x7FFFFFFF, "outside the string area"},
        {"second text", false, 0, 76 + 12, 100000, "outside the string area"},
        {"text offset", true, 0, 76, 0x80000000, "outside the string area"},
        {"text length", true, 0, 76 + 8, 0xFFFFFFFF, "outside the string area"},
        {"zero text length", true, 0, 76 + 8, 0, "outside the string area"},
        {"code points", true, 0, 76 + 4, 1000, "more characters"},
    };
    for (const Case& c : cases) {
        std::string bytes = c.language ? english : header;
        // Patched before it is cut, while the copy still has its full length, since PutLE32 would
        // write past the end of a shorter one.
        if (c.patchAt) PutLE32(bytes, c.patchAt, c.value);
        if (c.cut) bytes.resize(c.cut);
        Gantry::StringTable table;
        bool ok = c.language ? table.LoadLanguageData(bytes.data(), bytes.size(), c.name)
                             : table.LoadHeaderData(bytes.data(), bytes.size(), c.name);
        EXPECT_FALSE(ok) << c.name;
        // Matching the reason catches a file that is refused by some other check than the one the
        // row aims at.
        EXPECT_NE(table.GetLastError().find(c.reason), std::string::npos)
            << c.name << ": " << table.GetLastError();
        // The counts are unsigned, so a zero sum means that neither keys nor texts were kept.
        EXPECT_EQ(table.GetKeyCount() + table.GetTextCount(), 0u) << c.name;
        EXPECT_EQ(table.GetId(), "") << c.name;
    }
}

}  // namespace
