/*
 * Reads files under a host folder and replaces them without writing the target in place.
 * OpenStream gives a write stream a temporary beside the target; Close then flushes it, syncs it,
 * renames it over the target and syncs the folder, in that order, so a failure before the rename
 * leaves the old file standing. Destroying a write stream without Close removes the temporary
 * instead. CopyFile follows the same temporary-then-rename path, while MoveFile renames without
 * replacing. RemoveStaleTemporaries clears what interrupted replacements left, recognising them by
 * name, and a process-wide hook is told of the steps that streams reach.
 */
#include "engine/core/io/StdioFileSource.h"

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/Path.h"
#include "engine/core/io/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace Gantry {

namespace {

// Null means no hook. It is atomic because it may be set while streams on other threads reach a
// step; relaxed order is enough for the pointer itself and publishes no other data with it.
std::atomic<ReplaceStepHook> g_replaceStepHook{nullptr};

void ReachStep(ReplaceStep step) {
    if (ReplaceStepHook hook = g_replaceStepHook.load(std::memory_order_relaxed)) hook(step);
}

std::string FolderOf(const std::string& path) {
    // "saves/slot1" gives "saves"; a bare "slot1" gives an empty string, which SyncFolder opens as
    // ".".
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Makes a completed rename durable; best effort.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Puts a written temporary's bytes on the disk and closes it; false (the
// temporary gone) when that fails.
bool SyncTemporary(std::FILE* file, const std::string& temporary, const std::string& target) {
    // The first error is the one reported, and fclose runs either way so the handle is released.
    // The sync must come before the caller's rename: otherwise a crash could leave the final name
    // on a file whose bytes never reached the disk.
    int err = ::fsync(fileno(file)) != 0 ? errno : 0;
    if (err == 0) ReachStep(ReplaceStep::Synced);
    if (std::fclose(file) != 0 && err == 0) err = errno;
    if (err == 0) return true;
    WarningPrint("Gantry: writing %s failed (%s); kept the old file\n", target.c_str(), std::strerror(err));
    ::unlink(temporary.c_str());
    return false;
}

// Replaces the target with a synced temporary; false (the temporary gone,
// the target untouched) when the rename fails.
bool RenameTemporary(const std::string& temporary, const std::string& target) {
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        // perror's line, through the warning sink.
        WarningPrint("Error renaming file: %s\nGantry: replacing %s failed; kept the old file\n",
                     std::strerror(errno), target.c_str());
        ::unlink(temporary.c_str());
        return false;
    }
    ReachStep(ReplaceStep::Renamed);
    return true;
}

// A new empty file beside `target`, readable by its owner only; its name
// goes to `name`. The folder is created when it is missing.
int CreateTemporary(const std::string& target, std::string& name) {
    // A second attempt is made only when the first failed because the folder was missing and it
    // could then be created.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // mkostemp overwrites the six X characters in place, so the template is built afresh for
        // each attempt.
        name = target + "tmpXXXXXX";
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno != ENOENT || attempt > 0 || !CreateDirectory(GetDirectory(target.c_str()).CStr())) break;
    }
    name.clear();
    return -1;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
    // write may take fewer bytes than asked, so the pointer and count advance by what it took: 100
    // bytes of which 60 went leave 40 for the next round. An interrupted call is simply repeated.
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// Copies `in` from its start into `out`, leaving holes where the source has
// blocks of zeros, so a sparse file stays sparse.
bool CopyContents(int in, int out) {
    static constexpr size_t kBlock = 64 * 1024;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBlock]);
    off_t length = 0;
    for (;;) {
        const ssize_t got = ::read(in, block.get(), kBlock);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        const auto n = static_cast<size_t>(got);
        // When the first byte is zero and each byte equals the one after it, the whole block is
        // zero. For a one-byte block memcmp compares nothing and the first byte decides.
        const bool zeros = block[0] == 0 && std::memcmp(block.get(), block.get() + 1, n - 1) == 0;
        if (zeros) {
            if (::lseek(out, static_cast<off_t>(n), SEEK_CUR) < 0) return false;
        } else if (!WriteAll(out, block.get(), n)) {
            return false;
        }
        length += static_cast<off_t>(n);
    }
    // Seeking past the end does not lengthen a file, so a trailing hole needs this. With 64 KiB of
    // data followed by 64 KiB of zeros, only 65536 bytes were written and the length is set to
    // 131072 here.
    return ::ftruncate(out, length) == 0;
}

}  // namespace

void SetReplaceStepHook(ReplaceStepHook hook) {
    g_replaceStepHook.store(hook, std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// StdioFileSource

std::string StdioFileSource::ResolvePath(const char* path) const {
    if (basePath_.empty()) return path ? path : "";
    AsciiString out;
    JoinPathToBuffer(basePath_.c_str(), path, out);
    return out.ToStdString();
}

void StdioFileSource::SetBasePath(const char* folder, bool readOnly) {
    basePath_ = folder ? folder : "";
    readOnly_ = readOnly;
}

bool StdioFileSource::Exists(const char* path) {
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

int64_t StdioFileSource::GetFileSize(const char* path) {
    struct stat st;
    if (::stat(ResolvePath(path).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool StdioFileSource::ReadWholeFile(const char* path, FileBlock& block) {
    const int fd = OpenRegularFile(ResolvePath(path).c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st;
    // An empty file is a failed read: a source further down may hold the file.
    if (::fstat(fd, &st) != 0 || st.st_size == 0 || st.st_size > INT32_MAX) {
        ::close(fd);
        return false;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (f == nullptr) {
        ::close(fd);
        return false;
    }
    uint8_t* data = block.Prepare(static_cast<uint32_t>(st.st_size));
    if (data == nullptr) {
        std::fclose(f);
        return false;
    }
    const uint32_t count = block.GetSize();
    // A file that shrank after fstat reads short; the block is then discarded so that a partial
    // file is not taken for a whole one.
    const bool ok = count == 0 || std::fread(data, 1, count, f) == count;
    std::fclose(f);
    if (!ok) block.Discard();
    return ok;
}

FileStream* StdioFileSource::OpenStream(const char* path, int mode) {
    // For a read, name becomes the path itself and target is emptied; for a write, target is the
    // final path and name the temporary. The stream's Close relies on this pair.
    std::string target = ResolvePath(path);
    std::string name;
    std::FILE* f = nullptr;
    if (mode == kFileModeRead) {
        name = target;
        target.clear();
        f = OpenRegularFileStream(name.c_str(), O_RDONLY, "rb");
    } else {
        if (readOnly_) return nullptr;
        const int fd = CreateTemporary(target, name);
        if (fd < 0) return nullptr;
        bool ok = true;
        // An update starts from the current file, when there is one.
        if (mode == kFileModeUpdate) {
            const int in = OpenRegularFile(target.c_str(), O_RDONLY);
            if (in >= 0) {
                // Copying leaves the offset at the end, so it is set back for the stream to start
                // at byte 0.
                ok = CopyContents(in, fd) && ::lseek(fd, 0, SEEK_SET) == 0;
                ::close(in);
            }
        }
        // Unlike fopen, fdopen does not empty the file for "w+b", so the copied contents of an
        // update survive.
        f = ok ? ::fdopen(fd, "w+b") : nullptr;
        if (f == nullptr) {
            ::close(fd);
            ::unlink(name.c_str());
            return nullptr;
        }
        ReachStep(ReplaceStep::TemporaryCreated);
    }
    if (f == nullptr) return nullptr;

    struct stat st;
    // The stream counts its size and position in 32 bits, so larger files are refused; a refused
    // write also removes its temporary.
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) {
        std::fclose(f);
        if (mode != kFileModeRead) ::unlink(name.c_str());
        return nullptr;
    }
    return new StdioFileStream(this, f, static_cast<int32_t>(st.st_size), mode, std::move(name),
                               std::move(target));
}

bool StdioFileSource::DeleteFile(const char* path) {
    if (readOnly_) return false;
    const std::string name = ResolvePath(path);
    if (std::remove(name.c_str()) == 0) return true;
    if (RemoveItem(name.c_str())) return true;
    std::perror("Error deleting file");
    return false;
}

bool StdioFileSource::CopyFile(const char* from, const char* to) {
    if (readOnly_) return false;
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    const int in = OpenRegularFile(source.c_str(), O_RDONLY);
    if (in < 0) return false;
    struct stat st;
    std::string temporary;
    const int out = ::fstat(in, &st) == 0 ? CreateTemporary(target, temporary) : -1;
    if (out < 0) {
        ::close(in);
        return false;
    }
    // The name was only reserved: a hard link takes it over when it can. Only
    // a plain file is linked: a link to a symbolic link would keep none of
    // its bytes, so anything else is copied from what was opened.
    ::close(out);
    ::unlink(temporary.c_str());
    struct stat named;
    // The inode and device must match the opened descriptor: the name could have been given to
    // another file since, and link works by name.
    const bool plain = ::lstat(source.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
                       named.st_ino == st.st_ino && named.st_dev == st.st_dev;
    bool ok = plain && ::link(source.c_str(), temporary.c_str()) == 0;
    if (!ok) {
        // O_EXCL because the name was given up by the unlink above; if something else took it
        // meanwhile, the copy fails rather than writing into that file.
        const int copy = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ok = copy >= 0 && CopyContents(in, copy) && ::fsync(copy) == 0;
        if (copy >= 0) ::close(copy);
    }
    ::close(in);
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

bool StdioFileSource::MoveFile(const char* from, const char* to) {
    if (readOnly_) return false;
    const std::string source = ResolvePath(from);
    const std::string target = ResolvePath(to);
    // rename() would replace the target; the kernel checks for it atomically.
    bool ok = ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    if (!ok && errno == EINVAL) {
        // A file system without that check: look first (a narrow race).
        struct stat st;
        // lstat, not stat, so a symbolic link whose target is missing still counts as a taken
        // name.
        ok = ::lstat(target.c_str(), &st) != 0 && errno == ENOENT &&
             std::rename(source.c_str(), target.c_str()) == 0;
    }
    if (!ok) return false;
    SyncFolder(FolderOf(target));
    return true;
}

// ---------------------------------------------------------------------------
// StdioFileStream

StdioFileStream::StdioFileStream(FileSource* source, std::FILE* file, int32_t size, int mode,
                                 std::string name, std::string target)
    : FileStream(source),
      size_(size),
      file_(file),
      mode_(mode),
      name_(std::move(name)),
      target_(std::move(target)) {}

StdioFileStream::~StdioFileStream() {
    // Never replace a file from here: a stream deleted without Close was
    // abandoned, so its temporary file is dropped.
    if (file_ != nullptr) {
        std::fclose(file_);
        if (mode_ != kFileModeRead) ::unlink(name_.c_str());
    }
}

bool StdioFileStream::Read(void* buffer, uint32_t count) {
    const size_t got = std::fread(buffer, 1, count, file_);
    position_ += static_cast<int32_t>(got);
    return got == count;
}

bool StdioFileStream::Write(const void* buffer, uint32_t count) {
    if (mode_ == kFileModeRead) return false;
    const size_t put = std::fwrite(buffer, 1, count, file_);
    position_ += static_cast<int32_t>(put);
    // Kept so that Close refuses to replace the target even if later writes succeed; EIO stands in
    // when errno says nothing.
    if (put != count && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
    // Flushing after each write is done only for an installed hook, so that PartWritten finds the
    // bytes in the temporary; otherwise stdio's buffer is left to work.
    if (g_replaceStepHook.load(std::memory_order_relaxed) != nullptr) {
        std::fflush(file_);
        ReachStep(ReplaceStep::PartWritten);
    }
    return put == count;
}

bool StdioFileStream::Seek(int origin, int32_t offset) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return false;
    if (std::fseek(file_, offset, kWhence[origin]) != 0) return false;
    const long at = std::ftell(file_);
    position_ = static_cast<int32_t>(at);
    return at >= 0;
}

bool StdioFileStream::Close() {
    if (file_ == nullptr) return true;
    std::FILE* f = file_;
    // Cleared first, so neither a second Close nor the destructor touches the stream or its
    // temporary again.
    file_ = nullptr;
    position_ = 0;

    if (mode_ == kFileModeRead) {
        std::fclose(f);
        return true;
    }

    // Every byte must be on disk before the new file may replace the old one.
    int err = writeError_;
    // Buffered bytes may fail only now, when they are handed to the system, so writes that all
    // succeeded are not yet proof.
    if (std::fflush(f) != 0 && err == 0) err = errno;
    if (err != 0) {
        WarningPrint("Gantry: writing %s failed (%s); kept the old file\n", target_.c_str(),
                     std::strerror(err));
        std::fclose(f);
        ::unlink(name_.c_str());
        return false;
    }
    ReachStep(ReplaceStep::Flushed);
    if (!SyncTemporary(f, name_, target_)) return false;
    if (!RenameTemporary(name_, target_)) return false;
    SyncFolder(FolderOf(target_));
    return true;
}

// ---------------------------------------------------------------------------

bool IsReplaceTemporaryName(const std::string& name) {
    static constexpr size_t kRandomCount = 6;
    static constexpr std::string_view kMark = "tmp";
    // At least one character must stand before the mark: "atmpAbC123" passes, with random at 4 and
    // the mark at 1, while the nine characters of "tmpAbC123" do not.
    if (name.size() <= kMark.size() + kRandomCount) return false;
    const size_t random = name.size() - kRandomCount;
    if (name.compare(random - kMark.size(), kMark.size(), kMark) != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(random), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

int RemoveStaleTemporaries(const std::string& folder) {
    // Deeper than any folder the game writes.
    static constexpr int kMaxDepth = 8;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    int removed = 0;
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // The depth is 0 for entries directly in folder, so entries down to depth 8 are looked at
        // but folders there are not entered.
        if (walk.depth() >= kMaxDepth) walk.disable_recursion_pending();
        const fs::path& path = walk->path();
        if (!IsReplaceTemporaryName(path.filename().string())) continue;
        // Unlinking removes the name only: a hard link's other names keep the bytes.
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (::unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

bool CreateDirectory(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories reports false for a folder that already exists, so the answer is taken
    // from what stands there now.
    return !ec && std::filesystem::is_directory(path, ec);
}

bool RemoveItem(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    const auto n = std::filesystem::remove_all(path, ec);
    // remove_all answers 0 when nothing was there, which counts as failure here, and the largest
    // value on error.
    return !ec && n != static_cast<std::uintmax_t>(-1) && n > 0;
}

}  // namespace Gantry
