#include <gtest/gtest.h>

#include <string>

#include "engine/services/users/UsersTestSupport.h"

namespace {

using Gantry::KeyStore;
using Gantry::LocalKeyStore;
using ServicesTesting::ReadHostFile;
using ServicesTesting::WriteHostFile;
using UsersTesting::UsersTest;

class KeyStoreTest : public UsersTest {};

TEST_F(KeyStoreTest, PasteboardCopyIsZeroPaddedWholeBlocks) {
    struct Case {
        size_t length;
        size_t enciphered;
    } cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {32, 32}};
    for (const Case& c : cases) {
        const std::string text(c.length, 'u');
        const std::string bytes = KeyStore::Encipher(text);
        EXPECT_EQ(bytes.size(), c.enciphered) << c.length;
        EXPECT_EQ(KeyStore::Decipher(bytes), text) << c.length;
    }
}

TEST_F(KeyStoreTest, CipherKeyAndVectorAreSettings) {
    const std::string before = KeyStore::Encipher("{\"slots\":{}}");
    setenv("TUNEMOOR_USERSTORE_PASTEBOARD_KEY", "0123456789abcdef", 1);
    const std::string after = KeyStore::Encipher("{\"slots\":{}}");
    unsetenv("TUNEMOOR_USERSTORE_PASTEBOARD_KEY");
    EXPECT_NE(before, after);
    EXPECT_EQ(KeyStore::Encipher("{\"slots\":{}}"), before);
}

TEST_F(KeyStoreTest, ReadTakesPasteboardThenNonEmptyKeychainThenFile) {
    std::string text = "untouched";
    EXPECT_FALSE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "untouched");

    WriteHostFile(SavePath("KeyStore.Users.txt"), std::string("file", 5));
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "file");

    // An empty keychain item falls through to the file.
    Gantry::Keychain::Write({Gantry::kKeyStoreService, KeyStore::GetAccessGroup(), "Users"}, "");
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "file");
    Gantry::Keychain::Write({Gantry::kKeyStoreService, KeyStore::GetAccessGroup(), "Users"}, "keychain");
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "keychain");

    // A pasteboard without data wins with an empty text.
    WriteHostFile(PasteboardPath(), "");
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "");
}

TEST_F(KeyStoreTest, GarbageInThePasteboardReadsAsSomeTextWithoutCrashing) {
    const std::string garbage[] = {"orbwireUIPasteboardData 99999999\nshort", "no newline at all",
                                   std::string("orbwireUIPasteboardData 5\n\0\0\0\0\0", 31),
                                   "orbwireUIPasteboardData 3\nabc", "x -1\n"};
    for (const std::string& bytes : garbage) {
        WriteHostFile(PasteboardPath(), bytes);
        std::string text = "before";
        EXPECT_TRUE(KeyStore::Read("Users", text));
        EXPECT_LE(text.size(), bytes.size());
    }
}

TEST_F(KeyStoreTest, WriteFromTheKnownRecordWritesAllThreePrivateCopies) {
    ASSERT_TRUE(KeyStore::Write("Users", "{\"v\":1}", ""));
    EXPECT_EQ(ReadHostFile(SavePath("KeyStore.Users.txt")), std::string("{\"v\":1}", 8));
    EXPECT_EQ(ReadHostFile(KeychainItemPath("Users")), "{\"v\":1}");
    std::string text;
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "{\"v\":1}");

    // Tokens live in these copies: only this user may read them.
    for (const std::string& file :
         {SavePath("KeyStore.Users.txt"), KeychainItemPath("Users"), PasteboardPath()}) {
        EXPECT_EQ(ModeOf(file), 0600u) << file;
        EXPECT_EQ(ModeOf(std::filesystem::path(file).parent_path().string()), 0700u) << file;
    }
}

TEST_F(KeyStoreTest, StalePreviousWritesOnlyAFileThatStillHoldsIt) {
    ASSERT_TRUE(KeyStore::Write("Users", "first", ""));
    ASSERT_TRUE(KeyStore::Write("Users", "second", "first"));
    // "first" is stale now: the shared copies stay, and so does the file.
    EXPECT_FALSE(KeyStore::Write("Users", "third", "first"));
    EXPECT_EQ(ReadHostFile(KeychainItemPath("Users")), "second");
    EXPECT_EQ(ReadHostFile(SavePath("KeyStore.Users.txt")), std::string("second", 7));
    std::string text;
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "second");
}

TEST_F(KeyStoreTest, AShorterRecordLeavesNoOldBytesBehind) {
    const std::string longer = "{\"owauth\":\"secret-token-of-the-old-record\"}";
    ASSERT_TRUE(LocalKeyStore::Write("LocalUsers", longer, ""));
    ASSERT_TRUE(LocalKeyStore::Write("LocalUsers", "{}", longer));
    EXPECT_EQ(ReadHostFile(SavePath("LocalKeyStore.LocalUsers.txt")), std::string("{}", 3));
    EXPECT_EQ(ModeOf(SavePath("LocalKeyStore.LocalUsers.txt")), 0600u);
}

TEST_F(KeyStoreTest, LocalStoreCreatesMissingAndRefusesChangedFiles) {
    std::string text;
    EXPECT_FALSE(LocalKeyStore::Read("LocalUsers", text));
    ASSERT_TRUE(LocalKeyStore::Write("LocalUsers", "mine", "anything"));
    WriteHostFile(SavePath("LocalKeyStore.LocalUsers.txt"), std::string("theirs", 7));
    EXPECT_FALSE(LocalKeyStore::Write("LocalUsers", "mine again", "mine"));
    ASSERT_TRUE(LocalKeyStore::Read("LocalUsers", text));
    EXPECT_EQ(text, "theirs");
    // A record without its NUL reads whole.
    WriteHostFile(SavePath("LocalKeyStore.LocalUsers.txt"), "no terminator");
    ASSERT_TRUE(LocalKeyStore::Read("LocalUsers", text));
    EXPECT_EQ(text, "no terminator");
}

// An empty file (a crash between create and write) holds no text: it is
// read as "" and written over, so the record is saved again.
TEST_F(KeyStoreTest, AnEmptyFileReadsAsNoTextAndIsWrittenOver) {
    struct Case {
        const char* file;
        bool (*write)(const char*, const std::string&, const std::string&);
        bool (*read)(const char*, std::string&);
        const char* name;
    } cases[] = {{"LocalKeyStore.LocalUsers.txt", &LocalKeyStore::Write, &LocalKeyStore::Read, "LocalUsers"},
                 {"KeyStore.Users.txt", &KeyStore::Write, &KeyStore::Read, "Users"}};
    for (const Case& c : cases) {
        WriteHostFile(SavePath(c.file), "");
        std::string text = "before";
        ASSERT_TRUE(c.read(c.name, text)) << c.file;
        EXPECT_EQ(text, "") << c.file;
        ASSERT_TRUE(c.write(c.name, "{\"v\":2}", "stale")) << c.file;
        EXPECT_EQ(ReadHostFile(SavePath(c.file)), std::string("{\"v\":2}", 8)) << c.file;
    }
}

}  // namespace
