/*
 * Checks the mount table, file handles, folder-backed sources, memory streams and the folder lock,
 * using in-memory sources and real temporary folders. Most tests mount one or more sources under a
 * key and a priority, go through a File handle or the table by relative path, and then look at the
 * host disk directly to see what landed there. The table is one shared instance that takes
 * ownership of the sources given to it, so the fixture empties it around each test and raw source
 * pointers are good only while mounted. The write tests depend on the order open, write, close,
 * because new bytes reach the final name only at a successful close.
 */
#include "engine/core/Warning.h"
#include "engine/core/io/FileStream.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/FolderLock.h"
#include "engine/core/io/StdioFileSource.h"
#include "engine/core/text/HashName.h"

#include "engine/core/FileTestUtil.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using FilesTest::HostFileExists;
using FilesTest::ReadHostFile;
using FilesTest::TempDir;
using FilesTest::TemporariesOf;
using FilesTest::WriteHostFile;

using Files = std::map<std::string, std::string>;

// An in-memory source that counts what it is asked.
class FakeSource : public Gantry::FileSource {
public:
    // The flag is written by the destructor, so it has to outlive the source. A test that passes a
    // local must remove the source before that local goes out of scope.
    explicit FakeSource(std::map<std::string, std::string> files, bool* destroyed = nullptr)
        : files_(std::move(files)), destroyed_(destroyed) {}
    ~FakeSource() override {
        if (destroyed_) *destroyed_ = true;
    }
    // Paths are compared as exact map keys: no slash or case folding happens here.
    bool Exists(const char* path) override { return files_.count(path) != 0; }
    int64_t GetFileSize(const char* path) override {
        auto it = files_.find(path);
        // -1 means missing, which keeps it apart from an empty file whose size is 0.
        return it == files_.end() ? -1 : static_cast<int64_t>(it->second.size());
    }
    bool ReadWholeFile(const char* path, Gantry::FileBlock& block) override {
        // Counted before the lookup, so a read that fails counts too.
        ++reads;
        auto it = files_.find(path);
        if (it == files_.end()) return false;
        uint8_t* data = block.Prepare(static_cast<uint32_t>(it->second.size()));
        // The copy length comes from the block and not from the file, because Prepare leaves a
        // caller's smaller buffer at its own size. Ten bytes read into a 4-byte buffer copy 4;
        // using the file's size here would overrun it.
        std::memcpy(data, it->second.data(), block.GetSize());
        return true;
    }
    Gantry::FileStream* OpenStream(const char* path, int mode) override {
        // Counted before the mode and the path are checked. A refused request therefore shows up
        // as well, and a count of 0 proves that nobody asked.
        ++streams;
        auto it = files_.find(path);
        // Write modes are refused even when takesWrites is set. That pairing is how a test gets a
        // folder that claims to accept writes but cannot take this one.
        if (mode != Gantry::kFileModeRead || it == files_.end()) return nullptr;
        const auto n = static_cast<uint32_t>(it->second.size());
        // The stream gets a block of its own rather than a pointer into the map, so it does not
        // depend on the map's strings.
        uint8_t* block = Gantry::AllocateFileBlock(n);
        std::memcpy(block, it->second.data(), n);
        return new Gantry::MemoryFileStream(this, block, static_cast<int32_t>(n));
    }
    bool DeleteFile(const char*) override { return false; }
    bool TakesWrites() const override { return takesWrites; }

    int reads = 0;
    int streams = 0;
    // A folder mounted writable that refuses writes at the moment.
    bool takesWrites = false;

private:
    std::map<std::string, std::string> files_;
    // Null when the test does not care about destruction.
    bool* destroyed_;
};

// Gives each test an empty mount table and short ways to mount a folder and to read a file as
// text.
class FileSystemTest : public ::testing::Test {
protected:
    // The table outlives the tests, so a source left mounted would answer lookups in the next one.
    void SetUp() override { Gantry::FileSystem::GetInstance().Clear(); }
    // Runs after the test body's locals are gone. Sources still mounted at this point must not
    // reach back to such locals when they are destroyed.
    void TearDown() override { Gantry::FileSystem::GetInstance().Clear(); }

    // Returns a bare pointer meant to go straight to AddSource, which takes over the deletion.
    static Gantry::StdioFileSource* Folder(const std::string& path, bool readOnly = false) {
        auto* s = new Gantry::StdioFileSource;
        s->SetBasePath(path.c_str(), readOnly);
        return s;
    }

    // With the default key of 0 every mount may answer; another key limits the lookup to mounts
    // carrying it. Failure comes back as a marker text, so that one string comparison covers both
    // the outcome and the content.
    static std::string ReadAllText(const char* path, uint32_t key = 0) {
        Gantry::File f(path, Gantry::kFileModeRead, key);
        if (!f.ReadAll()) return "<unreadable>";
        return std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize());
    }

    Gantry::FileSystem& fs = Gantry::FileSystem::GetInstance();
    const uint32_t kData = Gantry::HashName("data");
    const uint32_t kBase = Gantry::HashName("base");
    const uint32_t kSave = Gantry::HashName("save");
    const uint32_t kCache = Gantry::HashName("cache");
};

TEST_F(FileSystemTest, SourcesAreKeptInDescendingPriorityAndMountOrder) {
    // Priorities 5, 5, 6 and 1 have to come out as c, a, b, d: the highest first, with a ahead of
    // b because it was mounted earlier.
    auto* a = new FakeSource({});
    auto* b = new FakeSource({});
    auto* c = new FakeSource({});
    auto* d = new FakeSource({});
    fs.AddSource(a, 1, 5);
    fs.AddSource(b, 2, 5);
    fs.AddSource(c, 3, 6);
    fs.AddSource(d, 4, 1);
    // Priority 9 would put this entry first if null were accepted; the expected list shows it
    // leaves no entry.
    fs.AddSource(nullptr, 5, 9);
    const std::vector<Gantry::FileSource*> expected = {c, a, b, d};
    EXPECT_EQ(fs.GetSources(), expected);
    EXPECT_EQ(a->GetMountKey(), 1u);
    EXPECT_EQ(c->GetPriority(), 6);

    bool destroyed = false;
    auto* e = new FakeSource({}, &destroyed);
    fs.AddSource(e, 6, 3);
    // Removing deletes the source, so e dangles from here on and only the flag may be looked at.
    fs.RemoveSource(e);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(fs.GetSources(), expected);
}

TEST_F(FileSystemTest, StartUpMountsAnswerByPriorityAndKey) {
    TempDir base, save, cache;
    WriteHostFile(base / "both.txt", "from documents");
    WriteHostFile(base / "docs.txt", "docs only");
    WriteHostFile(cache / "both.txt", "from cache");
    WriteHostFile(save / "slot.xml", "<save/>");
    // Mounted out of order on purpose: the table sorts them.
    fs.AddSource(Folder(cache.Path()), kCache, 1);
    fs.AddSource(Folder(base.Path()), kBase, 5);
    // The resulting search order is archive 6, documents 5, save 2, cache 1.
    fs.AddSource(new FakeSource(Files{{"both.txt", "from archive"}}), kData, 6);
    fs.AddSource(Folder(save.Path()), kSave, 2);

    // Three mounts hold this name. Without a key the archive at priority 6 wins; with a key the
    // lower copies become reachable.
    EXPECT_EQ(ReadAllText("both.txt"), "from archive");
    EXPECT_EQ(ReadAllText("both.txt", kBase), "from documents");
    EXPECT_EQ(ReadAllText("both.txt", kCache), "from cache");
    EXPECT_EQ(ReadAllText("docs.txt"), "docs only");
    // The documents folder has the file, but a keyed lookup does not fall back to mounts with
    // other keys.
    EXPECT_EQ(ReadAllText("docs.txt", kData), "<unreadable>");
    EXPECT_EQ(ReadAllText("slot.xml"), "<save/>");
    EXPECT_TRUE(Gantry::FileExists("slot.xml", kSave));
    EXPECT_FALSE(Gantry::FileExists("slot.xml", kBase));
    // Sizes follow the same search: "from archive" has 12 bytes and "from cache" has 10.
    EXPECT_EQ(Gantry::GetFileSize("both.txt"), 12);
    EXPECT_EQ(Gantry::GetFileSize("both.txt", kCache), 10);
    EXPECT_EQ(Gantry::GetFileSize("nothing.txt"), -1);

    // A plain write lands in the documents folder: the archive refuses writes.
    {
        // The folder "new" does not exist yet, so opening for write also has to create it.
        Gantry::File out("new/written.txt", Gantry::kFileModeWrite);
        ASSERT_TRUE(out.Open());
        EXPECT_TRUE(out.Write("hello", 5));
        EXPECT_TRUE(out.Close());
    }
    EXPECT_EQ(ReadHostFile(base / "new/written.txt"), "hello");
    // Writing with the save key goes to the save folder.
    {
        Gantry::File out("slot.xml", Gantry::kFileModeWrite, kSave);
        ASSERT_TRUE(out.Open());
        EXPECT_TRUE(out.Write("<save v='2'/>", 13));
    }  // destroyed while open: still replaced
    EXPECT_EQ(ReadHostFile(save / "slot.xml"), "<save v='2'/>");
    EXPECT_TRUE(TemporariesOf(save / "slot.xml").empty());
    // Only the archive matches: nobody accepts the write.
    Gantry::File refused("x.txt", Gantry::kFileModeWrite, kData);
    EXPECT_FALSE(refused.Open());
}

TEST_F(FileSystemTest, ReadAllLoadsOncePerHandle) {
    auto* src = new FakeSource(Files{{"a.txt", "0123456789"}});
    fs.AddSource(src, kData, 6);
    Gantry::File f("a.txt");
    ASSERT_TRUE(f.ReadAll());
    // The handle already holds the bytes, so this call succeeds without going to the source and
    // the read count stays at 1.
    ASSERT_TRUE(f.ReadAll());
    EXPECT_EQ(src->reads, 1);
    EXPECT_EQ(f.GetSize(), 10u);
    // Drops the loaded bytes, after which the handle looks as if nothing was read.
    f.Reset();
    EXPECT_EQ(f.GetData(), nullptr);
    EXPECT_EQ(f.GetSize(), 0u);

    // A caller buffer smaller than the file is filled and the read succeeds.
    char small[4];
    Gantry::File g("a.txt");
    // The size reported afterwards is the number of bytes delivered, 4, and not the file's 10.
    ASSERT_TRUE(g.ReadAll(small, sizeof small));
    EXPECT_EQ(g.GetSize(), 4u);
    EXPECT_EQ(std::string(small, 4), "0123");

    Gantry::File missing("b.txt");
    EXPECT_FALSE(missing.ReadAll());
    EXPECT_EQ(missing.GetData(), nullptr);
    EXPECT_EQ(missing.GetSize(), 0u);
}

TEST_F(FileSystemTest, OpenForReadingAMissingFileAsksForNoStream) {
    auto* src = new FakeSource(Files{{"a.txt", "abc"}});
    fs.AddSource(src, kData, 6);
    Gantry::File missing("b.txt");
    EXPECT_FALSE(missing.Open());
    // The table finds out that no source has the file before it asks for a stream, so OpenStream
    // is not called even once.
    EXPECT_EQ(src->streams, 0);

    Gantry::File f("a.txt");
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.GetSize(), 3u);
    char buf[3];
    EXPECT_TRUE(f.Read(buf, 3));
    // All 3 bytes are consumed, so one more cannot be delivered. The failure does not close the
    // handle.
    EXPECT_FALSE(f.Read(buf, 1));  // short read; stays open
    EXPECT_TRUE(f.IsOpen());
    // The handle was opened for reading, so a write is refused although it is still open.
    EXPECT_FALSE(f.Write("x", 1));
}

// At namespace scope because the hook is a lambda without captures and has no other way to reach
// the test.
std::vector<std::string> g_missed;

// Each kind of read lookup reports a miss once, when the whole search has failed, and not once per
// source that lacks the file.
TEST_F(FileSystemTest, TheMissHookHearsEveryReadLookupNoSourceAnswers) {
    fs.AddSource(new FakeSource(Files{{"a.txt", "abc"}}), kData, 6);
    g_missed.clear();
    fs.SetMissHook([](const char* path, uint32_t) { g_missed.emplace_back(path); });
    EXPECT_TRUE(fs.Exists("a.txt"));
    EXPECT_EQ(fs.GetFileSize("a.txt"), 3);
    // A successful read through a handle must not report misses from any step on the way.
    EXPECT_EQ(ReadAllText("a.txt"), "abc");
    EXPECT_TRUE(g_missed.empty());

    EXPECT_FALSE(fs.Exists("a.txt", kSave));  // held, but not by that mount
    EXPECT_EQ(fs.GetFileSize("size.txt"), -1);
    EXPECT_EQ(ReadAllText("read.txt"), "<unreadable>");
    EXPECT_EQ(fs.OpenStream("stream.txt", Gantry::kFileModeRead), nullptr);
    // A write nobody accepts is no lookup.
    EXPECT_EQ(fs.OpenStream("written.txt", Gantry::kFileModeWrite), nullptr);
    // The hook belongs to the shared table, so it is taken off again. The lookup of "after.txt"
    // then fails unheard.
    fs.SetMissHook(nullptr);
    EXPECT_FALSE(fs.Exists("after.txt"));
    // The order matches the calls above. "written.txt" is absent because it was a write,
    // "after.txt" because the hook was gone.
    const std::vector<std::string> expected = {"a.txt", "size.txt", "read.txt", "stream.txt"};
    EXPECT_EQ(g_missed, expected);
}

TEST_F(FileSystemTest, StdioReadsWholeFilesButAnEmptyOneIsAFailedRead) {
    TempDir dir;
    WriteHostFile(dir / "hundred.bin", std::string(100, 'h'));
    WriteHostFile(dir / "empty.txt", "");
    Gantry::StdioFileSource src;
    src.SetBasePath(dir.Path().c_str(), false);

    uint8_t buf[10];
    // Wraps the caller's 10 bytes. A 100-byte file fills them and the read still counts as a
    // success, with the block not owning the memory.
    Gantry::FileBlock part(buf, sizeof buf);
    EXPECT_TRUE(src.ReadWholeFile("hundred.bin", part));
    EXPECT_EQ(part.GetSize(), 10u);
    EXPECT_FALSE(part.IsOwned());

    Gantry::FileBlock empty;
    // A size of 0 is treated as a failed read, and the block must come back without an allocation.
    EXPECT_FALSE(src.ReadWholeFile("empty.txt", empty));
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_FALSE(empty.IsOwned());

    Gantry::FileBlock absent;
    EXPECT_FALSE(src.ReadWholeFile("absent.txt", absent));
    EXPECT_EQ(absent.GetData(), nullptr);
    EXPECT_EQ(src.GetFileSize("hundred.bin"), 100);
    EXPECT_EQ(src.GetFileSize("absent.txt"), -1);
    EXPECT_TRUE(src.Exists("empty.txt"));

    // A pipe under a file's name is refused at once, not waited on.
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    Gantry::FileBlock pipe;
    EXPECT_FALSE(src.ReadWholeFile("pipe.txt", pipe));

    // Through the mount table an empty file hides nothing: a folder further
    // down answers, and with none the read fails.
    TempDir below;
    WriteHostFile(below / "empty.txt", "below");
    // At first only the folder with the empty file is mounted, so the read has nowhere else to go
    // and fails.
    fs.AddSource(Folder(dir.Path()), kBase, 5);
    Gantry::File alone("empty.txt");
    EXPECT_FALSE(alone.ReadAll());
    EXPECT_EQ(alone.GetSize(), 0u);
    // The second folder has the lower priority, 2 against 5. It is reached only because the empty
    // file above it counts as a failed read.
    fs.AddSource(Folder(below.Path()), kSave, 2);
    // A fresh handle is used, so the result does not depend on what the failed one kept.
    Gantry::File f("empty.txt");
    ASSERT_TRUE(f.ReadAll());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), f.GetSize()), "below");
}

// A source that allocates and then fails: the mount table takes the block
// back, and the next source reads into a fresh one.
class FailingSource : public FakeSource {
public:
    using FakeSource::FakeSource;
    bool ReadWholeFile(const char* path, Gantry::FileBlock& block) override {
        // The base call prepares the block again for the file's own size. When false is returned
        // the block has therefore been given memory twice and holds copied bytes, which must not
        // leak into the next source's result.
        block.Prepare(64);
        FakeSource::ReadWholeFile(path, block);
        return false;
    }
};

TEST_F(FileSystemTest, FileBlocksOwnWhatAReadAllocated) {
    // Priority 2 against 1 makes the failing source the first to be asked. Both use mount key 0.
    fs.AddSource(new FailingSource(std::map<std::string, std::string>{{"a.txt", "broken"}}), 0, 2);
    fs.AddSource(new FakeSource(std::map<std::string, std::string>{{"a.txt", "fine"}}), 0, 1);

    Gantry::FileBlock block;
    // "broken" is read and rejected, then "fine" is read. Size 4 instead of 6 shows that nothing
    // of the first attempt is left.
    ASSERT_TRUE(fs.ReadWholeFile("a.txt", block));
    EXPECT_TRUE(block.IsOwned());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetData()), block.GetSize()), "fine");

    // Moving hands the block over; the old owner keeps nothing.
    Gantry::FileBlock moved = std::move(block);
    EXPECT_TRUE(moved.IsOwned());
    EXPECT_EQ(moved.GetSize(), 4u);
    // The moved-from block is inspected on purpose: if it still owned the memory, two destructors
    // would free it.
    EXPECT_FALSE(block.IsOwned());
    EXPECT_EQ(block.GetData(), nullptr);

    // A caller's buffer stays the caller's, failed read or not.
    char buffer[2];
    Gantry::FileBlock part(buffer, sizeof buffer);
    // The failing source prepares 64 bytes even for a path it lacks. The caller's pointer and its
    // size of 2 must survive that.
    EXPECT_FALSE(fs.ReadWholeFile("missing.txt", part));
    EXPECT_EQ(part.GetData(), reinterpret_cast<uint8_t*>(buffer));
    EXPECT_EQ(part.GetSize(), 2u);
    // The failing source first puts "br" into the buffer, and the next source overwrites it with
    // "fi". Bytes in a caller's buffer mean something only once the read has succeeded.
    ASSERT_TRUE(fs.ReadWholeFile("a.txt", part));
    EXPECT_FALSE(part.IsOwned());
    EXPECT_EQ(std::string(buffer, 2), "fi");
}

TEST_F(FileSystemTest, StdioStreamSeekTellAndReadOnlySources) {
    TempDir dir;
    WriteHostFile(dir / "data.bin", "0123456789abcdef");
    fs.AddSource(Folder(dir.Path(), /*readOnly=*/true), kBase, 5);

    Gantry::File f("data.bin");
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.GetSize(), 16u);
    // Origin 0 counts from the start, 1 from the current position and 2 from the end.
    ASSERT_TRUE(f.Seek(0, 8));
    EXPECT_EQ(f.Tell(), 8);
    char c;
    ASSERT_TRUE(f.Read(&c, 1));
    EXPECT_EQ(c, '8');
    // Reading one byte at 8 moved the position to 9, so 2 further on is 11.
    ASSERT_TRUE(f.Seek(1, 2));
    EXPECT_EQ(f.Tell(), 11);
    // One before the end of 16 bytes is offset 15, which holds 'f'.
    ASSERT_TRUE(f.Seek(2, -1));
    ASSERT_TRUE(f.Read(&c, 1));
    EXPECT_EQ(c, 'f');
    EXPECT_TRUE(f.Close());  // a read close renames nothing
    EXPECT_EQ(ReadHostFile(dir / "data.bin"), "0123456789abcdef");

    // The source is asked directly, so the refusals below are its own and not the mount table's.
    // The cast holds because the only mount came from Folder.
    Gantry::StdioFileSource* ro = static_cast<Gantry::StdioFileSource*>(fs.GetSources()[0]);
    EXPECT_EQ(ro->OpenStream("data.bin", Gantry::kFileModeWrite), nullptr);
    EXPECT_EQ(ro->OpenStream("data.bin", Gantry::kFileModeUpdate), nullptr);
    EXPECT_FALSE(ro->DeleteFile("data.bin"));
    EXPECT_TRUE(HostFileExists(dir / "data.bin"));
}

TEST_F(FileSystemTest, WriteCreatesMissingFoldersAndReplacesTheOldFile) {
    TempDir dir;
    auto* src = Folder(dir.Path());
    fs.AddSource(src, kBase, 5);
    {
        Gantry::File out("save/a.xml", Gantry::kFileModeWrite);
        // Opening creates the missing "save" folder, since the temporary has to live somewhere.
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("first", 5));
        // While writing, the new bytes live under the temporary name only.
        EXPECT_EQ(TemporariesOf(dir / "save/a.xml").size(), 1u);
        EXPECT_FALSE(HostFileExists(dir / "save/a.xml"));
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(ReadHostFile(dir / "save/a.xml"), "first");
    {
        Gantry::File out("save/a.xml", Gantry::kFileModeWrite);
        ASSERT_TRUE(out.Open());
        // The text is 16 bytes long: 7 for "LENGTH:", 2 placeholders, the bar and 6 for "second".
        ASSERT_TRUE(out.Write("LENGTH:??|second", 16));
        // Back-patch a field written earlier.
        ASSERT_TRUE(out.Seek(0, 7));
        ASSERT_TRUE(out.Write("16", 2));
        EXPECT_EQ(ReadHostFile(dir / "save/a.xml"), "first");  // old file intact until the close
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(ReadHostFile(dir / "save/a.xml"), "LENGTH:16|second");
    EXPECT_TRUE(TemporariesOf(dir / "save/a.xml").empty());

    EXPECT_TRUE(src->DeleteFile("save/a.xml"));
    EXPECT_FALSE(HostFileExists(dir / "save/a.xml"));
    // The folder is empty by now, because its only file was just deleted and no temporary was
    // left. The repeated call below fails since the name is gone.
    EXPECT_TRUE(src->DeleteFile("save"));  // folders go too
    EXPECT_FALSE(HostFileExists(dir / "save"));
    EXPECT_FALSE(src->DeleteFile("save"));
}

// Resolving joins base and path with single slashes and turns backslashes into slashes, while the
// leading slash of the base survives.
TEST_F(FileSystemTest, AbsoluteBaseFoldersStayAbsolute) {
    Gantry::StdioFileSource src;
    src.SetBasePath("/var/app/Documents/", false);
    EXPECT_EQ(src.ResolvePath("save//slot.xml"), "/var/app/Documents/save/slot.xml");
    EXPECT_EQ(src.ResolvePath("a\\b.txt"), "/var/app/Documents/a/b.txt");
    // With no base the path comes back as given. Setting a base again replaces the earlier one.
    src.SetBasePath(nullptr, false);
    EXPECT_EQ(src.ResolvePath("x/y"), "x/y");
    // Paths far longer than any fixed buffer still resolve.
    const std::string longName(2000, 'n');
    src.SetBasePath("base", false);
    EXPECT_EQ(src.ResolvePath(longName.c_str()), "base/" + longName);
}

// The file-size limit makes the kernel refuse bytes past it (EFBIG), which is
// what a full disk looks like to the writer.
class FileSizeLimit {
public:
    // The limit holds for the whole process, not just for the file under test, so keep the
    // object's scope to the writes that should fail.
    explicit FileSizeLimit(rlim_t bytes) {
        // The default action of SIGXFSZ ends the process. Ignored, the same write returns an error
        // that the code under test can handle.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lim = old_;
        // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can
        // raise the soft one again in the destructor.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the handler comes back; the other way round, a write in
        // between could end the process.
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_;
    sighandler_t oldHandler_;
};

TEST_F(FileSystemTest, AFailedWriteKeepsTheOldSave) {
    TempDir dir;
    WriteHostFile(dir / "save/slot.xml", "<good save/>");
    fs.AddSource(Folder(dir.Path()), kSave, 2);
    // At 64 KiB this is far above the 4096-byte limit, so a write of it cannot complete.
    const std::string big(64 * 1024, 'x');

    // The write itself fails part-way.
    {
        Gantry::File out("save/slot.xml", Gantry::kFileModeWrite, kSave);
        ASSERT_TRUE(out.Open());
        // Declared after the open, so creating the temporary is not limited, and destroyed before
        // the handle, as locals go in reverse order.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(out.Write(big.data(), static_cast<uint32_t>(big.size())));
        // The close has to remember the earlier failure and report it. Replacing the save now
        // would install a truncated file.
        EXPECT_FALSE(out.Close());
    }
    EXPECT_EQ(ReadHostFile(dir / "save/slot.xml"), "<good save/>");
    EXPECT_TRUE(TemporariesOf(dir / "save/slot.xml").empty());

    // Small writes are buffered and only fail when flushed at the close.
    {
        Gantry::File out("save/slot.xml", Gantry::kFileModeWrite, kSave);
        ASSERT_TRUE(out.Open());
        FileSizeLimit limit(100);
        // Four writes of 60 bytes make 240, past the limit of 100. Their results are ignored
        // because buffering decides whether one of them notices; the close is what must report it.
        for (int i = 0; i < 4; ++i) out.Write(big.data(), 60);
        EXPECT_FALSE(out.Close());
    }
    EXPECT_EQ(ReadHostFile(dir / "save/slot.xml"), "<good save/>");
    EXPECT_TRUE(TemporariesOf(dir / "save/slot.xml").empty());

    // A handle destroyed after a failed write does not replace the file either.
    {
        Gantry::File out("save/slot.xml", Gantry::kFileModeWrite, kSave);
        ASSERT_TRUE(out.Open());
        // The limit is gone by the time the handle's destructor runs, so flushing could succeed
        // again. The handle must hold on to the failed write to know that it may not replace the
        // file.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(out.Write(big.data(), static_cast<uint32_t>(big.size())));
    }
    EXPECT_EQ(ReadHostFile(dir / "save/slot.xml"), "<good save/>");
    EXPECT_TRUE(TemporariesOf(dir / "save/slot.xml").empty());
}

// A replacement the system refuses (a folder stands under the name) says so
// in perror's words and leaves what was there.
TEST_F(FileSystemTest, AFailedRenameSaysSoAndKeepsWhatWasThere) {
    TempDir dir;
    WriteHostFile(dir / "slot.xml/inside.txt", "kept");
    fs.AddSource(Folder(dir.Path()), kSave, 2);
    // Static because the sink below captures nothing and can reach only objects of static
    // duration.
    static std::string warned;
    warned.clear();
    // The previous sink is kept and put back after the close, so that later warnings go where they
    // went before.
    const Gantry::DebugSink previous = Gantry::SetWarningSink([](const char* text) { warned += text; });
    {
        Gantry::File out("slot.xml", Gantry::kFileModeWrite, kSave);
        ASSERT_TRUE(out.Open());
        // The write goes to the temporary and succeeds; the folder in the way matters only at the
        // rename.
        EXPECT_TRUE(out.Write("new", 3));
        EXPECT_FALSE(out.Close());
    }
    Gantry::SetWarningSink(previous);
    // A result of 0 from rfind with position 0 means that the text starts with this prefix. The
    // system's own wording after it is left unchecked.
    EXPECT_EQ(warned.rfind("Error renaming file: ", 0), 0u) << warned;
    EXPECT_EQ(ReadHostFile(dir / "slot.xml/inside.txt"), "kept");
    EXPECT_TRUE(TemporariesOf(dir / "slot.xml").empty());
}

// A write the first folder refuses goes on down only where that folder does
// not hold the file: otherwise reads would keep finding its older copy and
// the one written below would never be read.
TEST_F(FileSystemTest, AWriteRefusedWhereItsFileIsReadGoesNowhereElse) {
    // One arrangement of the upper source and whether the write should end up in the real folder
    // below it.
    struct Case {
        const char* name;
        bool firstTakesWrites;
        Files firstHolds;
        bool written;
    };
    // The upper source refuses the stream in each case. The search stops only when it takes writes
    // and also holds the file; a source that takes no writes is passed over even if it holds it.
    const Case cases[] = {
        {"a refusing folder that holds the file", true, {{"save/slot.xml", "old"}}, false},
        {"a refusing folder without the file", true, {}, true},
        {"an archive holding the file", false, {{"save/slot.xml", "old"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous round's mounts, whose temporary folder no longer belongs to a living
        // TempDir.
        fs.Clear();
        TempDir dir;
        auto* first = new FakeSource(c.firstHolds);
        first->takesWrites = c.firstTakesWrites;
        fs.AddSource(first, kSave, 5);
        fs.AddSource(Folder(dir.Path()), kSave, 4);
        {
            Gantry::File out("save/slot.xml", Gantry::kFileModeWrite, kSave);
            EXPECT_EQ(out.Open(), c.written);
            if (c.written) {
                EXPECT_TRUE(out.Write("new", 3));
                EXPECT_TRUE(out.Close());
            }
        }
        // Checked on the disk as well, so a refused open must not have created the file below.
        EXPECT_EQ(HostFileExists(dir / "save/slot.xml"), c.written);
    }
}

// A file cannot be renamed over a folder, so the close reports failure. Both the folder and its
// inner folder must still stand, with no temporary left beside them.
TEST_F(FileSystemTest, TheTargetIsNeverMissingDuringReplacement) {
    TempDir dir;
    fs.AddSource(Folder(dir.Path()), kBase, 5);
    // A folder in the way of the rename: the replacement fails as a whole.
    std::filesystem::create_directories(dir / "blocked.xml/inner");
    {
        Gantry::File out("blocked.xml", Gantry::kFileModeWrite);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("new", 3));
        EXPECT_FALSE(out.Close());
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "blocked.xml/inner"));
    EXPECT_TRUE(TemporariesOf(dir / "blocked.xml").empty());
}

// Two writers of one file each have their own temporary: every close puts
// one writer's whole bytes in place, never a mix.
TEST_F(FileSystemTest, TwoWritersOfOneFileNeverShareATemporary) {
    TempDir dir;
    fs.AddSource(Folder(dir.Path()), kBase, 5);
    // Different letters and lengths make a mix visible: if b were written over a in place, 2000 of
    // a's bytes would remain after it.
    const std::string a(5000, 'a');
    const std::string b(3000, 'b');
    Gantry::File first("slot.xml", Gantry::kFileModeWrite);
    Gantry::File second("slot.xml", Gantry::kFileModeWrite);
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(first.Write(a.data(), 2500));
    // The second writer opens while the first is half done, and their writes then alternate. With
    // a shared temporary the two contents would overwrite each other.
    ASSERT_TRUE(second.Open());
    ASSERT_TRUE(second.Write(b.data(), 1500));
    ASSERT_TRUE(first.Write(a.data() + 2500, 2500));
    ASSERT_TRUE(second.Write(b.data() + 1500, 1500));
    EXPECT_EQ(TemporariesOf(dir / "slot.xml").size(), 2u);
    // Closing the first must leave the second's temporary alone, as that writer is still open. The
    // last close decides what the file holds.
    ASSERT_TRUE(first.Close());
    EXPECT_EQ(ReadHostFile(dir / "slot.xml"), a);
    ASSERT_TRUE(second.Close());
    EXPECT_EQ(ReadHostFile(dir / "slot.xml"), b);
    EXPECT_TRUE(TemporariesOf(dir / "slot.xml").empty());
}

TEST_F(FileSystemTest, WrittenFilesAreReadableByTheirOwnerOnly) {
    TempDir dir;
    fs.AddSource(Folder(dir.Path()), kBase, 5);
    WriteHostFile(dir / "old.xml", "old");
    // The old file starts out readable by others, which shows that a replacement does not take
    // over the mode of what it replaces.
    chmod((dir / "old.xml").c_str(), 0644);
    // With an empty mask nothing is removed from the requested mode, so 0600 can only come from
    // the writer itself. The mask is process-wide and is put back at the end.
    const mode_t oldMask = umask(0);
    for (const char* name : {"old.xml", "new/fresh.xml"}) {
        SCOPED_TRACE(name);
        Gantry::File out(name, Gantry::kFileModeWrite);
        ASSERT_TRUE(out.Open());
        ASSERT_TRUE(out.Write("x", 1));
        ASSERT_TRUE(out.Close());
        struct stat st;
        ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
        // The file type bits are masked off, leaving only the permissions for comparison.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    umask(oldMask);
}

TEST_F(FileSystemTest, UpdatesStartFromTheCurrentFile) {
    TempDir dir;
    WriteHostFile(dir / "a.bin", "0123456789");
    auto* src = Folder(dir.Path());
    fs.AddSource(src, kBase, 5);
    // Update mode starts with a temporary that already holds the current content, hence the size
    // of 10 right after opening.
    Gantry::File f("a.bin", Gantry::kFileModeUpdate);
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.GetSize(), 10u);
    // Offset 4 holds "45", which "xy" replaces. The bytes on either side stay, and the original is
    // untouched until the close.
    ASSERT_TRUE(f.Seek(0, 4));
    ASSERT_TRUE(f.Write("xy", 2));
    EXPECT_EQ(ReadHostFile(dir / "a.bin"), "0123456789");
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadHostFile(dir / "a.bin"), "0123xy6789");
}

// Sizes past 2 GiB are reported whole (the file is sparse: no disk used);
// such a file is still not read whole into memory.
TEST_F(FileSystemTest, SizesAreSixtyFourBit) {
    TempDir dir;
    // The cast comes before the shift because 5 << 30 does not fit an int. Cut down to 32 bits the
    // size would read as 1 GiB + 3, a believable number, so the exact comparison is what catches a
    // narrowing.
    constexpr off_t kSize = (off_t{5} << 30) + 3;
    const int fd = open((dir / "huge.bin").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Extending by ftruncate sets the length without writing data.
    ASSERT_EQ(ftruncate(fd, kSize), 0);
    close(fd);
    fs.AddSource(Folder(dir.Path()), kBase, 5);
    EXPECT_EQ(Gantry::GetFileSize("huge.bin"), kSize);
    Gantry::File f("huge.bin");
    EXPECT_FALSE(f.ReadAll());
    // Opening is refused as well as loading, although the file exists and its size can be asked.
    EXPECT_FALSE(f.Open());
}

TEST_F(FileSystemTest, CopiesKeepTheirBytesWhenTheOriginalIsReplaced) {
    TempDir dir;
    auto* src = Folder(dir.Path());
    fs.AddSource(src, kBase, 5);
    WriteHostFile(dir / "save.xml", "first");
    WriteHostFile(dir / "save.xml.bad", "older copy");
    // The target already exists and is replaced. This differs from MoveFile, which leaves a taken
    // name alone.
    ASSERT_TRUE(fs.CopyFile("save.xml", "save.xml.bad"));
    EXPECT_EQ(ReadHostFile(dir / "save.xml.bad"), "first");
    {
        Gantry::File out("save.xml", Gantry::kFileModeWrite);
        // The calls are chained so that the first failure stops the rest, and they run in the
        // required order.
        ASSERT_TRUE(out.Open() && out.Write("second", 6) && out.Close());
    }
    EXPECT_EQ(ReadHostFile(dir / "save.xml"), "second");
    EXPECT_EQ(ReadHostFile(dir / "save.xml.bad"), "first");
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(fs.CopyFile("absent.xml", "absent.xml.bad"));
    EXPECT_FALSE(HostFileExists(dir / "absent.xml.bad"));
    EXPECT_TRUE(TemporariesOf(dir / "save.xml.bad").empty());
    // A read-only folder copies nothing.
    src->SetBasePath(dir.Path().c_str(), true);
    EXPECT_FALSE(fs.CopyFile("save.xml", "other.bad"));
}

// A move renames the entry itself: a folder with what is inside, a link and
// not what it points to. It never replaces what holds the new name.
TEST_F(FileSystemTest, MovesRenameTheEntryAndNeverReplaceAnother) {
    TempDir dir;
    TempDir outside;
    auto* src = Folder(dir.Path());
    fs.AddSource(src, kBase, 5);
    WriteHostFile(dir / "file", "bytes");
    WriteHostFile(dir / "folder/inside", "inner");
    WriteHostFile(outside / "target", "theirs");
    // The link points outside the mounted folder, so following it would touch a file that is not
    // the source's own.
    std::filesystem::create_symlink(outside / "target", dir / "link");
    WriteHostFile(dir / "taken", "keep me");
    WriteHostFile(dir / "taken.moved", "and me");

    struct Case {
        const char* from;
        const char* to;
        bool moved;
    };
    // "taken" fails because its new name is in use, "absent" because there is nothing to move.
    const Case cases[] = {
        {"file", "file.moved", true},    {"folder", "folder.moved", true},  {"link", "link.moved", true},
        {"taken", "taken.moved", false}, {"absent", "absent.moved", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(src->MoveFile(c.from, c.to), c.moved);
        // The old name is gone after a move and still there after a refused one, except for
        // "absent", which never existed.
        EXPECT_EQ(HostFileExists(dir / c.from), !c.moved && std::string(c.from) != "absent");
    }
    EXPECT_EQ(ReadHostFile(dir / "file.moved"), "bytes");
    EXPECT_EQ(ReadHostFile(dir / "folder.moved/inside"), "inner");
    // The link still names the same target, which shows that the link itself was renamed and not
    // replaced by a copy of the bytes.
    EXPECT_EQ(std::filesystem::read_symlink(dir / "link.moved"), std::filesystem::path(outside / "target"));
    EXPECT_EQ(ReadHostFile(outside / "target"), "theirs");
    EXPECT_EQ(ReadHostFile(dir / "taken"), "keep me");
    EXPECT_EQ(ReadHostFile(dir / "taken.moved"), "and me");
    // A read-only folder moves nothing.
    src->SetBasePath(dir.Path().c_str(), true);
    EXPECT_FALSE(src->MoveFile("taken", "taken.other"));
    EXPECT_TRUE(HostFileExists(dir / "taken"));
}

TEST_F(FileSystemTest, AReplacementPassesItsStepsInOrder) {
    // Static so that the hook, a lambda without captures, can reach it; cleared because it would
    // keep its content if the test were repeated.
    static std::vector<Gantry::ReplaceStep> steps;
    steps.clear();
    TempDir dir;
    fs.AddSource(Folder(dir.Path()), kBase, 5);
    Gantry::SetReplaceStepHook([](Gantry::ReplaceStep step) { steps.push_back(step); });
    {
        Gantry::File out("a.xml", Gantry::kFileModeWrite);
        ASSERT_TRUE(out.Open() && out.Write("ab", 2) && out.Write("cd", 2) && out.Close());
    }
    // The hook is global, so it is removed before other writes could report to a list that no
    // longer matters.
    Gantry::SetReplaceStepHook(nullptr);
    using S = Gantry::ReplaceStep;
    // The two writes report one part each. Syncing has to come before the rename: otherwise the
    // final name could point to bytes that have not reached the disk when the machine stops.
    const std::vector<S> expected = {S::TemporaryCreated, S::PartWritten, S::PartWritten,
                                     S::Flushed,          S::Synced,      S::Renamed};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(ReadHostFile(dir / "a.xml"), "abcd");
}

TEST(FolderLock, OneHolderAtATime) {
    TempDir dir;
    using Status = Gantry::FolderLock::Status;
    // Both locks live in one process and must still exclude each other.
    Gantry::FolderLock first;
    Gantry::FolderLock second;
    EXPECT_EQ(first.Acquire((dir / "saves").c_str()), Status::Held);  // created when missing
    EXPECT_EQ(second.Acquire((dir / "saves").c_str()), Status::HeldElsewhere);
    EXPECT_EQ(second.GetStatus(), Status::HeldElsewhere);
    // Only the release frees the folder; the failed attempt above left the second lock able to try
    // again.
    first.Release();
    EXPECT_EQ(second.Acquire((dir / "saves").c_str()), Status::Held);
    WriteHostFile(dir / "file", "x");
    // A plain file under the name is an error and not a competing holder, so the status differs
    // from HeldElsewhere. An empty path is an error too.
    EXPECT_EQ(first.Acquire((dir / "file").c_str()), Status::Failed);
    EXPECT_EQ(first.Acquire(""), Status::Failed);
}

TEST(MemoryFileStream, SeeksAnywhereUpToTheEnd) {
    uint8_t* block = Gantry::AllocateFileBlock(100);
    // Each byte equals its own offset, so a value read back tells where the stream stood.
    for (int i = 0; i < 100; ++i) block[i] = static_cast<uint8_t>(i);
    Gantry::MemoryFileStream s(nullptr, block, 100);

    struct Case {
        int origin;
        int32_t offset;
        bool ok;
        // The cases share one stream and run in order, each starting where the last one ended.
        // After {2, -10} the position is 90, {1, 5} makes it 95, and the refused seeks that follow
        // leave it there.
        int32_t position;  // after the call
    };
    // Position 100, just past the last byte, is allowed; 101 and anything below 0 are not. Origin
    // 7 is none of the three known ones and is refused.
    const Case cases[] = {
        {0, 99, true, 99}, {0, 100, true, 100},  {0, 101, false, 100}, {2, 0, true, 100},  {2, -10, true, 90},
        {1, 5, true, 95},  {1, -200, false, 95}, {2, 1, false, 95},    {0, -1, false, 95}, {7, 0, false, 95},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.Seek(c.origin, c.offset), c.ok) << c.origin << "," << c.offset;
        EXPECT_EQ(s.Tell(), c.position) << c.origin << "," << c.offset;
    }

    // Reading past the end copies what is left and reports the shortfall.
    uint8_t out[10] = {};
    // Five bytes are left from position 95, so out[0] to out[4] receive 95 to 99 and the position
    // stops at 100.
    EXPECT_FALSE(s.Read(out, 10));
    EXPECT_EQ(out[0], 95);
    EXPECT_EQ(out[4], 99);
    EXPECT_EQ(s.Tell(), 100);
    EXPECT_FALSE(s.Write(out, 1));
    EXPECT_TRUE(s.Close());

    // With size 0 the start is also the end, so seeking there and reading 0 bytes both succeed.
    Gantry::MemoryFileStream empty(nullptr, Gantry::AllocateFileBlock(0), 0);
    EXPECT_TRUE(empty.Seek(2, 0));
    EXPECT_EQ(empty.Tell(), 0);
    EXPECT_TRUE(empty.Read(out, 0));
    empty.Close();
}

}  // namespace
