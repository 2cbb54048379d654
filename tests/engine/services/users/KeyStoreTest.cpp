/*
 * Checks a store that keeps a named text in three shared copies (pasteboard, keychain item, file
 * in the save folder) and a local store that is tested here through its file. The tests write
 * through a store, then replace or damage single copies directly on disk, and read again through
 * the store to see which copy wins. A write carries the new text and the text its caller last
 * knew; the second decides whether an existing record may be replaced. The raw file comparisons
 * count the closing NUL, which Read leaves out of the text it returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/io/RefusedCopy.h"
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
        // Lengths round up to the next multiple of 16: 17 bytes need two blocks, so 32. A whole
        // multiple gains no extra block and no text gives no bytes. Decipher has to drop the
        // padding, since the comparison is on the full text.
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
    // The new key takes effect on the very next call, with no restart of the store. After the
    // unset the first bytes must come back exactly, so enciphering the same text under the same
    // settings has to be repeatable.
    setenv("TUNEMOOR_USERSTORE_PASTEBOARD_KEY", "0123456789abcdef", 1);
    const std::string after = KeyStore::Encipher("{\"slots\":{}}");
    unsetenv("TUNEMOOR_USERSTORE_PASTEBOARD_KEY");
    EXPECT_NE(before, after);
    EXPECT_EQ(KeyStore::Encipher("{\"slots\":{}}"), before);
}

TEST_F(KeyStoreTest, ReadTakesPasteboardThenNonEmptyKeychainThenFile) {
    // A read that finds no copy returns false and leaves the caller's string as it was, hence the
    // marker text.
    std::string text = "untouched";
    EXPECT_FALSE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "untouched");

    // The length 5 takes in the literal's own NUL after "file", the ending the store gives its
    // files.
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

    // A pasteboard without the record is passed over: an empty one would
    // have the store start afresh and write over the copies that hold it
    // (UserStoreTest.ARestartOverAnEmptiedPasteboardKeepsTheSignedInUser).
    WriteHostFile(PasteboardPath(), "");
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "keychain");
    // The last argument is what Read has just returned, so the write is accepted. It puts the
    // record on the pasteboard again, which from then on comes before the keychain.
    KeyStore::Write("Users", "pasteboard", "keychain");
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "pasteboard");
}

// A pasteboard that does not read (cut, garbage, a folder, emptied, only
// another program's item) is never a reason to write over the copies that
// do: they are read, the next write puts the record back on the pasteboard,
// and a file that did not read is kept aside with its bytes.
TEST_F(KeyStoreTest, ADamagedPasteboardIsPassedOverAndKept) {
    const std::string record = "{\"users\":{\"owid\":\"account-1\"}}";
    // An item in the pasteboard file starts with its type, a space, its byte count and a newline,
    // then the bytes. This header promises 32 bytes, so the ten that follow it in the first
    // damaged case make a cut item.
    const std::string ours = std::string(Gantry::kKeyStorePasteboardType) + " 32\n";
    struct Case {
        const char* what;
        std::string bytes;
        bool folder;
        bool keptAside;  // the file does not follow the pasteboard's form
    };
    const Case cases[] = {
        {"empty", "", false, false},
        {"cut inside the item", ours + "0123456789", false, true},
        {"garbage", "no newline at all", false, true},
        {"a count past the end", std::string(Gantry::kKeyStorePasteboardType) + " 99999999\nshort", false,
         true},
        {"an empty item", std::string(Gantry::kKeyStorePasteboardType) + " 0\n", false, false},
        {"only another program's item", "public.text 5\nhello", false, false},
        {"a folder", "", true, true},
    };
    // Copies kept aside are numbered from 1, and the loop does not remove them between cases. The
    // number therefore runs on through the cases: the cut item gets 1, the garbage 2, the count
    // past the end 3 and the folder 4.
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With all three copies gone, the first Write has no older record to be checked against,
        // and each case starts from the same state.
        for (const std::string& copy :
             {PasteboardPath(), KeychainItemPath("Users"), SavePath("KeyStore.Users.txt")})
            std::filesystem::remove_all(copy);
        ASSERT_TRUE(KeyStore::Write("Users", record, ""));
        if (c.folder) {
            std::filesystem::remove(PasteboardPath());
            std::filesystem::create_directories(PasteboardPath());
        } else {
            WriteHostFile(PasteboardPath(), c.bytes);
        }
        std::string text;
        ASSERT_TRUE(KeyStore::Read("Users", text));
        EXPECT_EQ(text, record);
        // The added space makes the new text differ from the old one, so a copy left over from the
        // first write cannot pass for the second.
        ASSERT_TRUE(KeyStore::Write("Users", record + " ", record));
        EXPECT_EQ(ReadHostFile(KeychainItemPath("Users")), record + " ");
        ASSERT_TRUE(KeyStore::Read("Users", text));
        EXPECT_EQ(text, record + " ") << "the pasteboard was not written again";
        if (c.keptAside) {
            const std::string aside = Gantry::RefusedCopyName(PasteboardPath(), ++copies);
            if (c.folder)
                EXPECT_TRUE(std::filesystem::is_directory(aside));
            else
                EXPECT_EQ(ReadHostFile(aside), c.bytes);
        }
        // A pasteboard that is well formed but holds only a foreign type is added to, not
        // replaced: after the write it has to carry both items.
        if (c.bytes.rfind("public.text", 0) == 0) {
            Gantry::NamedPasteboard board;
            ASSERT_TRUE(Gantry::NamedPasteboard::Find(KeyStore::GetPasteboardName(), board));
            EXPECT_EQ(board.GetData("public.text"), "hello") << "the other program's item is gone";
        }
    }
}

TEST_F(KeyStoreTest, WriteFromTheKnownRecordWritesAllThreePrivateCopies) {
    ASSERT_TRUE(KeyStore::Write("Users", "{\"v\":1}", ""));
    // Seven characters and the closing NUL make 8 bytes in the file, while the keychain item holds
    // the text with no NUL.
    EXPECT_EQ(ReadHostFile(SavePath("KeyStore.Users.txt")), std::string("{\"v\":1}", 8));
    EXPECT_EQ(ReadHostFile(KeychainItemPath("Users")), "{\"v\":1}");
    std::string text;
    ASSERT_TRUE(KeyStore::Read("Users", text));
    EXPECT_EQ(text, "{\"v\":1}");

    // Tokens live in these copies: only this user may read them.
    for (const std::string& file :
         {SavePath("KeyStore.Users.txt"), KeychainItemPath("Users"), PasteboardPath()}) {
        // ModeOf gives 0 for a path it cannot stat, so these checks also fail when a copy or its
        // folder was never made.
        EXPECT_EQ(ModeOf(file), 0600u) << file;
        EXPECT_EQ(ModeOf(std::filesystem::path(file).parent_path().string()), 0700u) << file;
    }
}

// Once "second" has replaced "first", a write that still names "first" as the known text returns
// false and changes no copy. A program with an outdated view thus cannot wipe out a newer record.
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
    // The raw file is compared because leftovers would sit behind the NUL, where a check of the
    // text alone could miss them. Two characters and the NUL are all that may remain, with no part
    // of the old token.
    EXPECT_EQ(ReadHostFile(SavePath("LocalKeyStore.LocalUsers.txt")), std::string("{}", 3));
    EXPECT_EQ(ModeOf(SavePath("LocalKeyStore.LocalUsers.txt")), 0600u);
}

TEST_F(KeyStoreTest, LocalStoreCreatesMissingAndRefusesChangedFiles) {
    std::string text;
    EXPECT_FALSE(LocalKeyStore::Read("LocalUsers", text));
    // There is no file yet, so the known text has nothing to disagree with and even a wrong one is
    // accepted.
    ASSERT_TRUE(LocalKeyStore::Write("LocalUsers", "mine", "anything"));
    WriteHostFile(SavePath("LocalKeyStore.LocalUsers.txt"), std::string("theirs", 7));
    // The file now says "theirs" while the caller still believes "mine", so the write is refused
    // and the other text survives.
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
        // Both stores have static functions of the same form, so one loop can drive either of them
        // through these pointers.
        bool (*write)(const char*, const std::string&, const std::string&);
        bool (*read)(const char*, std::string&);
        const char* name;
    } cases[] = {{"LocalKeyStore.LocalUsers.txt", &LocalKeyStore::Write, &LocalKeyStore::Read, "LocalUsers"},
                 {"KeyStore.Users.txt", &KeyStore::Write, &KeyStore::Read, "Users"}};
    for (const Case& c : cases) {
        WriteHostFile(SavePath(c.file), "");
        // The marker shows that a successful read of an empty file really assigns the string,
        // unlike the failed read of a missing one.
        std::string text = "before";
        ASSERT_TRUE(c.read(c.name, text)) << c.file;
        EXPECT_EQ(text, "") << c.file;
        // The known text does not match the empty file, yet the write must go through: refusing it
        // would leave the record unsaved for good.
        ASSERT_TRUE(c.write(c.name, "{\"v\":2}", "stale")) << c.file;
        EXPECT_EQ(ReadHostFile(SavePath(c.file)), std::string("{\"v\":2}", 8)) << c.file;
    }
}

}  // namespace
