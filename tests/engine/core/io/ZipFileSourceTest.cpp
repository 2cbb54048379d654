/*
 * Exercises an archive-backed file source against packed fixture archives, first on its own and
 * then mounted in the global file system. Most tests open an archive through one helper and
 * compare entries read through another, which turns a failed read into a marker string. Lookups,
 * whole reads, caller-supplied buffers, random-access streams and sequential streams are checked
 * on intact archives, then again with wrong passwords and damaged bytes. The mount tests share the
 * process-wide file system, so they clear it before and after each run. Archive files for the
 * damage cases are built by altering bytes of a good fixture in a temporary folder.
 */
#include "engine/core/Debug.h"
#include "engine/core/io/FileStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/io/ZipFileSource.h"
#include "engine/core/text/HashName.h"

#include "engine/core/FileTestUtil.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using FilesTest::Fixture;
using FilesTest::ReadHostFile;
using FilesTest::TempDir;
using FilesTest::WriteHostFile;

// Opens data.zip only; the other fixtures have their own passwords, written out where they are
// opened.
constexpr const char* kPassword = "fixture-pass-01";

// Passing an empty block leaves the allocation to the source, which is why a successful read must
// come back owned. The marker keeps a failed read apart from an empty entry, which reads as "". A
// failed read must also leave the block without data.
std::string ReadEntry(Gantry::ZipFileSource& zip, const char* path) {
    Gantry::FileBlock block;
    if (!zip.ReadWholeFile(path, block)) {
        EXPECT_EQ(block.GetData(), nullptr);
        return "<unreadable>";
    }
    EXPECT_TRUE(block.IsOwned());
    return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
}

// A failed open is recorded but does not stop the caller, since gtest's fatal assertions need a
// function returning void. The source is returned either way, so tests may also pass a password
// that cannot decrypt the entries: opening needs only the directory.
std::unique_ptr<Gantry::ZipFileSource> OpenFixture(const char* name, const char* prefix,
                                                   const char* password) {
    auto zip = std::make_unique<Gantry::ZipFileSource>();
    EXPECT_TRUE(zip->OpenArchive(Fixture(name).c_str(), prefix, password)) << name;
    return zip;
}

TEST(ZipFileSource, FindsEntriesBelowThePrefixIgnoringCaseAndSlashes) {
    auto zip = OpenFixture("data.zip", "DataIOS/", kPassword);
    for (const char* path : {"sfx/info.txt", "SFX\\INFO.TXT", "sfx/Info.txt"}) {
        EXPECT_TRUE(zip->Exists(path)) << path;
        // "click\n" is 6 bytes and "music_start\n" is 12, so the size is that of the unpacked
        // text, 18.
        EXPECT_EQ(zip->GetFileSize(path), 18) << path;
        EXPECT_EQ(ReadEntry(*zip, path), "click\nmusic_start\n") << path;
    }
    EXPECT_EQ(ReadEntry(*zip, "case/name.txt"), "upper case variant\n");
    // Folder entries below the prefix are indexed as empty files.
    EXPECT_EQ(zip->GetFileSize("sfx/"), 0);
    // Outside the prefix, or the prefix's own folder entry: not served.
    for (const char* path : {"outside.txt", "../outside.txt", "DataIOS/sfx/info.txt", "", "x.txt"}) {
        EXPECT_FALSE(zip->Exists(path)) << path;
        // -1 stands for a missing entry, because 0 is already the size of an empty file or folder
        // entry.
        EXPECT_EQ(zip->GetFileSize(path), -1) << path;
        EXPECT_EQ(ReadEntry(*zip, path), "<unreadable>") << path;
        EXPECT_EQ(zip->OpenStream(path, Gantry::kFileModeRead), nullptr) << path;
    }
    // The entry exists, so the refusal comes from the source being read-only and not from a failed
    // lookup.
    EXPECT_FALSE(zip->DeleteFile("sfx/info.txt"));
}

TEST(ZipFileSource, PrefixForms) {
    for (const char* prefix : {"DataIOS", "DataIOS/", "DataIOS\\"}) {
        auto zip = OpenFixture("data.zip", prefix, kPassword);
        // All three spellings must end in exactly one forward slash. Without it, the plain
        // "DataIOS" would also match "DataIOSX/x.txt" and index it as "X/x.txt", which the checks
        // below rule out.
        EXPECT_EQ(zip->GetPrefix(), "DataIOS/") << prefix;
        EXPECT_EQ(ReadEntry(*zip, "sfx/info.txt"), "click\nmusic_start\n") << prefix;
        // "DataIOSX/x.txt" shares the letters but not the folder.
        EXPECT_FALSE(zip->Exists("X/x.txt")) << prefix;
        EXPECT_FALSE(zip->Exists("x.txt")) << prefix;
    }
    // No prefix: the whole archive, names as stored.
    for (const char* prefix : {static_cast<const char*>(nullptr), ""}) {
        auto zip = OpenFixture("data.zip", prefix, kPassword);
        EXPECT_EQ(ReadEntry(*zip, "outside.txt"), "outside the prefix\n");
        EXPECT_EQ(ReadEntry(*zip, "DataIOS/sfx/info.txt"), "click\nmusic_start\n");
        // With no prefix to strip, the folder's own entry keeps a name and is served; with the
        // prefix set, its name would be empty and it is left out.
        EXPECT_TRUE(zip->Exists("DataIOS/"));
        EXPECT_FALSE(zip->Exists("sfx/info.txt"));
    }
    // The prefix is compared byte for byte.
    auto lower = OpenFixture("data.zip", "dataios/", kPassword);
    // A prefix that matches nothing is no error: the archive opens and its index is simply empty.
    // Only the prefix is case-sensitive; names looked up below it are not.
    EXPECT_EQ(lower->GetEntryCount(), 0u);
}

TEST(ZipFileSource, CallerBuffersStreamsAndEmptyEntries) {
    auto zip = OpenFixture("data.zip", "DataIOS/", kPassword);
    char buf[5];
    // The block wraps five bytes of an 18-byte entry. The read fills just those five and succeeds,
    // the size stays at 5, and the buffer stays the caller's.
    Gantry::FileBlock part(buf, sizeof buf);
    ASSERT_TRUE(zip->ReadWholeFile("sfx/info.txt", part));
    EXPECT_EQ(part.GetSize(), 5u);
    EXPECT_FALSE(part.IsOwned());
    EXPECT_EQ(std::string(buf, 5), "click");

    // An empty result here means the read succeeded with zero bytes; a failure would have given
    // the marker.
    EXPECT_EQ(ReadEntry(*zip, "empty.txt"), "");

    // Both modes that could change the file give no stream, even though the entry exists and is
    // readable.
    EXPECT_EQ(zip->OpenStream("sfx/info.txt", Gantry::kFileModeWrite), nullptr);
    EXPECT_EQ(zip->OpenStream("sfx/info.txt", Gantry::kFileModeUpdate), nullptr);
    std::unique_ptr<Gantry::FileStream> s(zip->OpenStream("xml/config.xml", Gantry::kFileModeRead));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSize(), 40);
    // The first argument is the origin and the second the offset: 2 counts from the end, so offset
    // 0 lands on 40, the size. Origin 0 counts from the start, so the next seek puts the read on
    // the file's second byte.
    EXPECT_TRUE(s->Seek(2, 0));
    EXPECT_EQ(s->Tell(), 40);
    EXPECT_TRUE(s->Seek(0, 1));
    char c;
    EXPECT_TRUE(s->Read(&c, 1));
    EXPECT_EQ(c, 'c');
    s->Close();
}

TEST(ZipFileSource, HashCollisionsNeverAnswerForEachOther) {
    // "c/17229.txt" and "c/316887.txt" have the same name hash.
    ASSERT_EQ(Gantry::HashName("c/17229.txt"), Gantry::HashName("c/316887.txt"));
    // This archive holds only the first of the two names. A lookup that trusted the hash alone
    // would hand out its contents for the second, so the stored name has to be compared as well.
    auto one = OpenFixture("data.zip", "DataIOS/", kPassword);
    EXPECT_TRUE(one->Exists("c/17229.txt"));
    EXPECT_FALSE(one->Exists("c/316887.txt"));
    EXPECT_EQ(one->GetFileSize("c/316887.txt"), -1);
    EXPECT_EQ(ReadEntry(*one, "c/316887.txt"), "<unreadable>");

    // With both names present, the lookup must go on past the first record of equal hash until the
    // name fits. The second path also mixes case and slashes, so the name comparison has to ignore
    // them just as the hash does.
    auto both = OpenFixture("pair.zip", "DataIOS/", "fixture-pass-02");
    EXPECT_EQ(ReadEntry(*both, "c/17229.txt"), "first of a colliding pair\n");
    EXPECT_EQ(ReadEntry(*both, "C\\316887.TXT"), "second of a colliding pair\n");
}

TEST(ZipFileSource, SortAndSearchTheIndex) {
    // The first field is the hash and the third the entry number, which here records the original
    // position so that the order among equal hashes can be seen after sorting.
    std::vector<Gantry::ZipIndexRecord> r = {
        {30, 0, 0, 0}, {10, 0, 1, 0}, {30, 0, 2, 0}, {20, 0, 3, 0}, {10, 0, 4, 0}};
    // The last argument is the index of the last record, not a count, so the range must hold at
    // least one record: for an empty vector size() - 1 would wrap round to a huge number.
    Gantry::SortHashIndex(r.data(), 0, static_cast<uint32_t>(r.size() - 1));
    const uint32_t entries[] = {1, 4, 3, 0, 2};  // stable
    for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].entry, entries[i]);
    // Of several records with one hash the search returns the first, entry 0 and not 2 for hash
    // 30. That lets a caller step forward through all the collisions without looking back.
    EXPECT_EQ(Gantry::FindHashIndex(r.data(), 5, 30)->entry, 0u);
    EXPECT_EQ(Gantry::FindHashIndex(r.data(), 5, 10)->entry, 1u);
    EXPECT_EQ(Gantry::FindHashIndex(r.data(), 5, 25), nullptr);
    // A count of zero is a valid empty index and finds nothing, whatever the array holds.
    EXPECT_EQ(Gantry::FindHashIndex(r.data(), 0, 10), nullptr);
}

// Tries "wrong-0", "wrong-1" and so on directly through libzip until one opens the entry. Opening
// tests only the check byte, so the key found is still wrong for the data. An empty result means
// the archive did not open, the entry is absent or no key passed; callers must test for it,
// because an empty password would make their checks meaningless.
std::string WrongKeyPassingTheCheck(const char* name, const char* entry) {
    int error = 0;
    zip_t* archive = zip_open(Fixture(name).c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) return {};
    std::string found;
    const zip_int64_t index = zip_name_locate(archive, entry, 0);
    // zip_name_locate gives -1 for an unknown name, which skips the loop before the index is cast
    // to unsigned. At one chance in 256 per key, 100000 tries are far more than needed.
    for (int i = 0; index >= 0 && found.empty() && i < 100000; ++i) {
        const std::string key = "wrong-" + std::to_string(i);
        if (zip_file_t* f =
                zip_fopen_index_encrypted(archive, static_cast<zip_uint64_t>(index), 0, key.c_str())) {
            zip_fclose(f);
            found = key;
        }
    }
    // Nothing was changed and the archive was opened read-only, so closing writes nothing back.
    zip_close(archive);
    return found;
}

TEST(ZipFileSource, WrongPasswordFailsCleanly) {
    for (const char* name : {"data.zip", "trad.zip", "aes.zip"}) {
        for (const char* password : {"wrong-password", static_cast<const char*>(nullptr)}) {
            auto zip = OpenFixture(name, "DataIOS/", password);
            // The index is readable without the password; the contents are not.
            EXPECT_TRUE(zip->Exists("sfx/info.txt"));
            EXPECT_EQ(ReadEntry(*zip, "sfx/info.txt"), "<unreadable>") << name;
            char buf[4];
            Gantry::FileBlock part(buf, sizeof buf);
            // Asking for just 4 of the 18 bytes is no way round the password: a read into a
            // caller's buffer fails like a whole read.
            EXPECT_FALSE(zip->ReadWholeFile("sfx/info.txt", part)) << name;
            EXPECT_EQ(zip->OpenStream("sfx/info.txt", Gantry::kFileModeRead), nullptr) << name;
        }
    }
    // The right password on the same archive reads the text, so the failures above come from the
    // password and not from the fixture.
    auto trad = OpenFixture("trad.zip", "DataIOS/", "fixture-pass-03");
    EXPECT_EQ(ReadEntry(*trad, "sfx/info.txt"), "click\nmusic_start\n");

    // One wrong key in 256 passes the traditional scheme's check byte and
    // opens the entry: its bytes are noise, and a read of only part of them
    // must fail too (the fixtures are packed afresh, so the key is searched).
    for (const char* name : {"data.zip", "trad.zip"}) {
        // aes.zip is not searched, because the one-byte check belongs to the traditional scheme;
        // AES entries carry a longer password verifier and an authentication code.
        const std::string lucky = WrongKeyPassingTheCheck(name, "DataIOS/sfx/info.txt");
        ASSERT_FALSE(lucky.empty()) << name;
        auto zip = OpenFixture(name, "DataIOS/", lucky.c_str());
        char buf[4];
        Gantry::FileBlock part(buf, sizeof buf);
        // The entry's checksum covers all 18 bytes, so four bytes of noise cannot be judged by
        // themselves. The source has to check the entry beyond the part asked for before it
        // reports success.
        EXPECT_FALSE(zip->ReadWholeFile("sfx/info.txt", part)) << name;
        EXPECT_EQ(ReadEntry(*zip, "sfx/info.txt"), "<unreadable>") << name;
        EXPECT_EQ(zip->OpenStream("sfx/info.txt", Gantry::kFileModeRead), nullptr) << name;
    }
}

// The packer encrypts with the traditional scheme unless told otherwise, and
// the source reads both schemes, entry after entry and entry again.
TEST(ZipFileSource, ReadsTraditionalAndAesArchives) {
    struct Case {
        const char* name;
        const char* password;
        zip_uint16_t method;
    } cases[] = {
        {"data.zip", kPassword, ZIP_EM_TRAD_PKWARE},  // the packer's default
        {"trad.zip", "fixture-pass-03", ZIP_EM_TRAD_PKWARE},
        {"aes.zip", "fixture-pass-05", ZIP_EM_AES_256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        // libzip is asked directly which scheme the fixture uses. Without this, a packer that
        // wrote both archives with one scheme would leave the other untested while the reads below
        // still passed. The directory gives the answer, so no password is needed.
        zip_t* raw = zip_open(Fixture(c.name).c_str(), ZIP_RDONLY, &error);
        ASSERT_NE(raw, nullptr);
        zip_stat_t st;
        ASSERT_EQ(zip_stat(raw, "DataIOS/sfx/info.txt", 0, &st), 0);
        EXPECT_EQ(st.encryption_method, c.method);
        // Lets go of the archive without writing anything back.
        zip_discard(raw);

        auto zip = OpenFixture(c.name, "DataIOS/", c.password);
        // The second round reads the same entries through the same open source, so state left
        // behind by the first reads, the empty entry or the stream would show.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(ReadEntry(*zip, "sfx/info.txt"), "click\nmusic_start\n");
            EXPECT_EQ(ReadEntry(*zip, "empty.txt"), "");
            std::unique_ptr<Gantry::FileStream> s(zip->OpenStream("xml/config.xml", Gantry::kFileModeRead));
            ASSERT_NE(s, nullptr);
            EXPECT_GT(s->GetSize(), 0);
        }
    }
}

TEST(ZipFileSource, DamagedArchivesFailCleanly) {
    TempDir dir;
    const std::string good = ReadHostFile(Fixture("noise.zip"));
    // The damage below is done at a quarter, half and three quarters of the file. With more than
    // 15000 bytes each of those places is at least 3750 bytes from either end, well away from the
    // headers and the directory.
    ASSERT_GT(good.size(), 15000u);
    {
        auto zip = OpenFixture("noise.zip", "DataIOS/", "fixture-pass-04");
        // The untouched archive must read correctly first; otherwise the failures below would
        // prove nothing about the damage.
        ASSERT_EQ(ReadEntry(*zip, "noise.bin"), ReadHostFile(Fixture("noise.bin")));
    }

    // Garbage, truncated archives and an empty file are not archives at all.
    const std::string garbage(4096, '\x5a');
    // A zip file is found from its end, where the directory and a closing record of at least 22
    // bytes stand. Cutting off 10 bytes is therefore enough to make it unopenable, although the
    // entry data is all there.
    const std::string cases[] = {garbage, good.substr(0, good.size() / 2), good.substr(0, good.size() - 10),
                                 ""};
    for (const std::string& bytes : cases) {
        WriteHostFile(dir / "bad.zip", bytes);
        // A source whose open failed must still answer every query, as if it were empty.
        Gantry::ZipFileSource zip;
        EXPECT_FALSE(zip.OpenArchive((dir / "bad.zip").c_str(), nullptr, "fixture-pass-04"));
        EXPECT_EQ(zip.GetEntryCount(), 0u);
        EXPECT_FALSE(zip.Exists("noise.bin"));
        EXPECT_EQ(ReadEntry(zip, "noise.bin"), "<unreadable>");
    }
    Gantry::ZipFileSource missing;
    EXPECT_FALSE(missing.OpenArchive((dir / "absent.zip").c_str(), "DataIOS/", "x"));
    EXPECT_FALSE(missing.Exists("noise.bin"));

    // A directory that claims an entry inflates to nearly 2 GB: refused
    // before anything is allocated.
    {
        // The name stands once in the local header before the data and again in the directory near
        // the end, so the search runs backwards to reach the directory's copy.
        size_t at = good.rfind("DataIOS/noise.bin");
        ASSERT_NE(at, std::string::npos);
        at -= 46;  // the central header in front of the name
        ASSERT_EQ(good.compare(at, 4, "PK\x01\x02"), 0);
        std::string bad = good;
        // The unpacked size is a little-endian 32-bit field 24 bytes into the central header.
        // 0x7FFFFFF0 is stored as F0 FF FF 7F, which is 2147483632 and still positive as a signed
        // 32-bit size, so a check for negative sizes would not catch it.
        for (int i = 0; i < 4; ++i) bad[at + 24 + i] = static_cast<char>(0x7FFFFFF0u >> (8 * i));
        WriteHostFile(dir / "lying.zip", bad);
        Gantry::ZipFileSource zip;
        // One bad entry does not spoil the archive: the open succeeds and just that entry is not
        // served.
        ASSERT_TRUE(zip.OpenArchive((dir / "lying.zip").c_str(), "DataIOS/", "fixture-pass-04"));
        EXPECT_FALSE(zip.Exists("noise.bin"));
        EXPECT_EQ(ReadEntry(zip, "noise.bin"), "<unreadable>");
    }

    // Damaged entry data: the directory is fine, the read fails, and the
    // report says why in the archive library's words.
    static std::string reported;
    // The string is static so that the lambda can add to it without capturing anything. The
    // previous sink is kept and put back after the loop, so later tests report as before.
    const Gantry::DebugSink old = Gantry::SetDebugSink([](const char* text) { reported += text; });
    for (size_t at : {good.size() / 4, good.size() / 2, good.size() * 3 / 4}) {
        std::string bad = good;
        // XOR with a non-zero value changes the byte whatever it was, so no position can leave the
        // archive intact by chance.
        bad[at] = static_cast<char>(bad[at] ^ 0x41);
        WriteHostFile(dir / "flipped.zip", bad);
        Gantry::ZipFileSource zip;
        ASSERT_TRUE(zip.OpenArchive((dir / "flipped.zip").c_str(), "DataIOS/", "fixture-pass-04"));
        EXPECT_TRUE(zip.Exists("noise.bin"));
        // Each round must produce its own report; text left from the round before would satisfy
        // the search below.
        reported.clear();
        EXPECT_EQ(ReadEntry(zip, "noise.bin"), "<unreadable>") << at;
        EXPECT_NE(reported.find("cannot read archive entry noise.bin: "), std::string::npos) << reported;
        // "No error" is libzip's text for its success code. Finding it would mean the message was
        // built from an error state that did not hold the real cause.
        EXPECT_EQ(reported.find("No error"), std::string::npos) << reported;
        EXPECT_EQ(zip.OpenStream("noise.bin", Gantry::kFileModeRead), nullptr) << at;
        // Read in order, the damage shows by the entry's end at the latest
        // (or the entry does not open).
        std::unique_ptr<Gantry::FileStream> s(zip.OpenSequentialStream("noise.bin"));
        std::string part(1000, '\0');
        bool whole = s != nullptr;
        // Reads 1000 bytes at a time with a shorter last part: 2500 bytes would go as 1000, 1000
        // and 500. The first failure ends the loop, and testing whole first keeps a null stream
        // from being used.
        for (int32_t done = 0; whole && done < s->GetSize(); done += static_cast<int32_t>(part.size()))
            whole = s->Read(part.data(), static_cast<uint32_t>(std::min<int32_t>(1000, s->GetSize() - done)));
        EXPECT_FALSE(whole) << at;
        // Once damage has been met the stream stays failed; a further read must not deliver a
        // byte.
        if (s) EXPECT_FALSE(s->Read(part.data(), 1)) << at;
    }
    Gantry::SetDebugSink(old);
}

TEST(ZipFileSource, SequentialStreamsInflateAsTheyAreRead) {
    auto zip = OpenFixture("noise.zip", "DataIOS/", "fixture-pass-04");
    const std::string expected = ReadHostFile(Fixture("noise.bin"));
    std::unique_ptr<Gantry::FileStream> s(zip->OpenSequentialStream("noise.bin"));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetSize(), static_cast<int32_t>(expected.size()));
    std::string got(expected.size(), '\0');
    // Stops one byte short of 1000 so that the one-byte forward seek has something to skip.
    ASSERT_TRUE(s->Read(got.data(), 999));
    // Forward seeks read on; backward ones and reads past the end are refused.
    ASSERT_TRUE(s->Seek(1, 1));
    EXPECT_EQ(s->Tell(), 1000);
    // Going back from 1000 to 10 is refused because the bytes are already inflated and gone. The
    // refusal must not move the stream: the next read is expected to carry on at 1000.
    EXPECT_FALSE(s->Seek(0, 10));
    // Takes everything from offset 1000 up to the last 1000 bytes, which the following read
    // fetches, so the two together end exactly at the file's end.
    ASSERT_TRUE(s->Read(got.data() + 1000, static_cast<uint32_t>(expected.size() - 2000)));
    ASSERT_TRUE(s->Read(got.data() + expected.size() - 1000, 1000));
    // Byte 999 was skipped by the seek and never stored, so the comparison leaves it out and
    // checks the parts on both sides.
    EXPECT_EQ(got.substr(0, 999), expected.substr(0, 999));
    EXPECT_EQ(got.substr(1000), expected.substr(1000));
    // The stream is already at the end, so this is a move of zero bytes and is allowed; the read
    // after it has nothing left and fails.
    EXPECT_TRUE(s->Seek(2, 0));
    EXPECT_FALSE(s->Read(got.data(), 1));
    EXPECT_TRUE(s->Close());
    EXPECT_EQ(zip->OpenSequentialStream("absent.bin"), nullptr);
}

// The file system is one object for the whole process. Clearing it before each test drops mounts
// left by others, and clearing it afterwards keeps these from answering lookups elsewhere.
class ArchiveMountTest : public ::testing::Test {
protected:
    void SetUp() override { Gantry::FileSystem::GetInstance().Clear(); }
    void TearDown() override { Gantry::FileSystem::GetInstance().Clear(); }
};

TEST_F(ArchiveMountTest, TheArchiveAnswersFirstAndRefusesWrites) {
    Gantry::FileSystem& fs = Gantry::FileSystem::GetInstance();
    TempDir docs;
    WriteHostFile(docs / "sfx/info.txt", "folder copy");
    WriteHostFile(docs / "only-docs.txt", "docs");

    auto* zip = new Gantry::ZipFileSource;
    zip->OpenArchive(Fixture("data.zip").c_str(), "DataIOS/", kPassword);
    auto* folder = new Gantry::StdioFileSource;
    folder->SetBasePath(docs.Path().c_str(), false);
    TempDir save, cache;
    WriteHostFile(cache / "sfx/info.txt", "cache copy");
    auto* saveFolder = new Gantry::StdioFileSource;
    saveFolder->SetBasePath(save.Path().c_str(), false);
    auto* cacheFolder = new Gantry::StdioFileSource;
    cacheFolder->SetBasePath(cache.Path().c_str(), false);
    // The game's start-up mounts.
    fs.AddSource(zip, Gantry::HashName("data"), 6);
    fs.AddSource(folder, Gantry::HashName("base"), 5);
    fs.AddSource(saveFolder, Gantry::HashName("save"), 2);
    fs.AddSource(cacheFolder, Gantry::HashName("cache"), 1);
    const std::vector<Gantry::FileSource*> order = {zip, folder, saveFolder, cacheFolder};
    // A higher number is asked earlier: 6, 5, 2, 1 puts the archive in front and the cache last.
    EXPECT_EQ(fs.GetSources(), order);
    // A key limits the lookup to one mount. "cache copy" has 10 bytes; 18 would mean that the
    // archive had answered.
    EXPECT_EQ(fs.GetFileSize("sfx/info.txt", Gantry::HashName("cache")), 10);
    // The save folder is empty, and a keyed lookup does not fall through to the mounts that do
    // have the file.
    EXPECT_FALSE(fs.Exists("sfx/info.txt", Gantry::HashName("save")));

    // Without a key the mounts are asked in order, so the archive's text wins over the copies in
    // the folder and the cache.
    Gantry::File a("SFX/Info.txt");
    ASSERT_TRUE(a.ReadAll());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.GetData()), a.GetSize()), "click\nmusic_start\n");
    Gantry::File b("sfx/info.txt", Gantry::kFileModeRead, Gantry::HashName("base"));
    ASSERT_TRUE(b.ReadAll());
    // "folder copy" has 11 bytes, which shows that the key reached past the archive.
    EXPECT_EQ(b.GetSize(), 11u);
    // The archive does not have this name, so the search moves on to the next mount.
    Gantry::File c("only-docs.txt");
    EXPECT_TRUE(c.Open());

    // A write with key 0 passes the archive by and lands in the folder.
    Gantry::File w("sfx/info.txt", Gantry::kFileModeWrite);
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.Write("new", 3));
    EXPECT_TRUE(w.Close());
    // Read from the disk directly, because an unkeyed read through the file system would still
    // find the archive's copy. The old text is replaced whole, not just its first three bytes.
    EXPECT_EQ(ReadHostFile(docs / "sfx/info.txt"), "new");
}

TEST_F(ArchiveMountTest, ConcurrentReadsShareTheArchive) {
    auto* zip = new Gantry::ZipFileSource;
    zip->OpenArchive(Fixture("noise.zip").c_str(), "DataIOS/", "fixture-pass-04");
    Gantry::FileSystem::GetInstance().AddSource(zip, Gantry::HashName("data"), 6);
    const std::string expected = ReadHostFile(Fixture("noise.bin"));

    std::vector<std::thread> threads;
    // Sized before the threads start, with one counter for each, so no thread writes another's
    // element and no lock is needed.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        // The index is captured by value because the loop changes t while threads are running; the
        // rest is shared by reference and outlives them through the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                Gantry::File f("noise.bin");
                // Even threads read the whole file at once and odd ones go through an open stream,
                // so both paths use the one archive at the same time.
                if (t % 2 == 0) {
                    if (f.ReadAll() &&
                        std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()) == expected)
                        ++good[t];
                } else {
                    std::string got(expected.size(), '\0');
                    if (f.Open() && f.Read(got.data(), static_cast<uint32_t>(got.size())) && got == expected)
                        ++good[t];
                }
            }
        });
    }
    // The counters may be read only after the joins, which make the threads' writes visible here.
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(good[t], 3) << t;
}

}  // namespace
