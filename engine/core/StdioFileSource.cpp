/*
 * Reads, writes and deletes files under a base folder through C stdio. Streams opened for writing
 * work on a temporary file beside the target, and only a successful Close renames it over the old
 * one, so a failed or abandoned write leaves the target as it was. The stream remembers the first
 * write error until Close, which then refuses the rename. A read-only source opens no stream for
 * writing and deletes nothing.
 */
#include "engine/core/StdioFileSource.h"

#include "engine/core/Debug.h"
#include "engine/core/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Gantry {

namespace {

// "a/b.txt" gives "a"; a name without a slash gives "", which SyncFolder opens as ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Makes a completed rename durable; best effort.
void SyncFolder(const std::string& folder) {
    // A rename changes the folder's entries, which syncing the file does not cover, so the folder
    // itself is synced.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// ---------------------------------------------------------------------------
// StdioFileSource

std::string StdioFileSource::ResolvePath(const char* path) const {
    if (basePath_.empty()) return path ? path : "";
    AsciiString out;
    JoinPathToBuffer(basePath_.c_str(), path, out);
    return out.ToStdString();
}

void StdioFileSource::SetBasePath(const char* folder, bool readOnly) {
    // Streams already open keep the full name they were opened with; only later calls see the new
    // folder.
    basePath_ = folder ? folder : "";
    readOnly_ = readOnly;
}

bool StdioFileSource::Exists(const char* path) {
    struct stat st;
    // True for folders as well as files.
    return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

int32_t StdioFileSource::GetFileSize(const char* path) {
    struct stat st;
    // -1 stands for a missing file and for one too large for 32 bits; an empty file gives 0.
    if (::stat(ResolvePath(path).c_str(), &st) != 0) return -1;
    if (st.st_size > INT32_MAX) return -1;
    return static_cast<int32_t>(st.st_size);
}

// With *buffer set, *size is its capacity and a longer file is cut without failing: capacity 100
// and a 250-byte file read 100 bytes and return true. With *buffer null a block is allocated, and
// on success it passes to the caller. After a false result, *size and *owned mean nothing.
bool StdioFileSource::ReadWholeFile(const char* path, uint8_t** buffer, uint32_t* size, bool* owned) {
    std::FILE* f = std::fopen(ResolvePath(path).c_str(), "rb");
    if (f == nullptr) return false;

    struct stat st;
    // Asks the open file, not the path, so the size belongs to the file being read even if the
    // path is replaced meanwhile. Folders, which fopen can open for reading on Linux, are turned
    // away here.
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) {
        std::fclose(f);
        return false;
    }
    const auto length = static_cast<uint32_t>(st.st_size);

    uint8_t* allocated = nullptr;
    uint32_t count;
    if (*buffer != nullptr) {
        count = *size < length ? *size : length;
        *owned = false;
    } else {
        allocated = AllocateFileBlock(length);
        if (allocated == nullptr) {
            std::fclose(f);
            return false;
        }
        *buffer = allocated;
        count = length;
        *owned = true;
    }
    *size = count;

    // An empty file is an empty read, not a failure.
    const bool ok = count == 0 || std::fread(*buffer, 1, count, f) == count;
    std::fclose(f);
    // Only a block allocated here is freed; a caller's buffer stays with the caller.
    if (!ok && allocated != nullptr) {
        FreeFileBlock(allocated);
        *buffer = nullptr;
    }
    return ok;
}

FileStream* StdioFileSource::OpenStream(const char* path, int mode) {
    std::string name = ResolvePath(path);
    std::FILE* f = nullptr;
    if (mode == kFileModeRead) {
        f = std::fopen(name.c_str(), "rb");
    } else {
        if (readOnly_) return nullptr;
        // "save.dat" is written as "save.dattmp". Being in the same folder keeps the later rename
        // within one file system, and Close cuts off exactly these three characters.
        name += "tmp";
        if (mode == kFileModeUpdate) {
            f = std::fopen(name.c_str(), "r+b");
        } else {
            f = std::fopen(name.c_str(), "w+b");
            // The open may have failed because the folder is missing, so create it and try once
            // more.
            if (f == nullptr && CreateDirectory(GetDirectory(name.c_str()).CStr()))
                f = std::fopen(name.c_str(), "w+b");
        }
    }
    if (f == nullptr) return nullptr;

    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX) {
        std::fclose(f);
        if (mode != kFileModeRead) std::remove(name.c_str());
        return nullptr;
    }
    // The stream takes over the open file and the resolved name, which Close and the destructor
    // need.
    return new StdioFileStream(this, f, static_cast<int32_t>(st.st_size), mode, std::move(name));
}

bool StdioFileSource::DeleteFile(const char* path) {
    if (readOnly_) return false;
    const std::string name = ResolvePath(path);
    if (std::remove(name.c_str()) == 0) return true;
    // Reached when a plain remove fails, as it does for a folder with contents; RemoveItem then
    // deletes the whole tree.
    if (RemoveItem(name.c_str())) return true;
    std::perror("Error deleting file");
    return false;
}

// ---------------------------------------------------------------------------
// StdioFileStream

StdioFileStream::StdioFileStream(FileSource* source, std::FILE* file, int32_t size, int mode,
                                 std::string name)
    : FileStream(source), size_(size), file_(file), mode_(mode), name_(std::move(name)) {}

StdioFileStream::~StdioFileStream() {
    // Never replace a file from here: a stream deleted without Close was
    // abandoned, so its temporary file is dropped.
    if (file_ != nullptr) {
        std::fclose(file_);
        // After Close file_ is null, so this does not run on a file that was already renamed.
        if (mode_ != kFileModeRead) std::remove(name_.c_str());
    }
}

bool StdioFileStream::Read(void* buffer, uint32_t count) {
    const size_t got = std::fread(buffer, 1, count, file_);
    // A short read still moves the position: asking for 10 bytes with 4 left adds 4 and returns
    // false.
    position_ += static_cast<int32_t>(got);
    return got == count;
}

bool StdioFileStream::Write(const void* buffer, uint32_t count) {
    if (mode_ == kFileModeRead) return false;
    const size_t put = std::fwrite(buffer, 1, count, file_);
    position_ += static_cast<int32_t>(put);
    // Keeps the first error for Close. EIO stands in when errno is 0, because a zero would pass
    // for success there.
    if (put != count && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
    return put == count;
}

// On a stream open for both, C stdio also needs a seek or flush between writing and reading. An
// origin outside 0 to 2 fails without moving.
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
    // Cleared first, so the destructor neither closes the file twice nor removes it. A repeated
    // Close returns true, whatever the first one returned.
    file_ = nullptr;
    position_ = 0;

    if (mode_ == kFileModeRead) {
        std::fclose(f);
        return true;
    }

    // Every byte must be on disk before the new file may replace the old one.
    int err = writeError_;
    // fflush hands stdio's buffer to the system and fsync sends it to disk, so the order matters.
    // Each step runs even after an error, so the file is always closed, and the first error is the
    // one reported.
    if (std::fflush(f) != 0 && err == 0) err = errno;
    if (::fsync(fileno(f)) != 0 && err == 0) err = errno;
    if (std::fclose(f) != 0 && err == 0) err = errno;
    const bool ok = err == 0;

    GANTRY_ASSERT(name_.size() > 3);
    const std::string target = name_.substr(0, name_.size() - 3);
    if (!ok) {
        DebugPrint("Gantry: writing %s failed (%s); kept the old file\n", target.c_str(), std::strerror(err));
        std::remove(name_.c_str());
        return false;
    }
    // Rename swaps the name in one step: others opening the target find the whole old file or the
    // whole new one.
    if (std::rename(name_.c_str(), target.c_str()) != 0) {
        std::perror("Error renaming file");
        std::remove(name_.c_str());
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

// ---------------------------------------------------------------------------

bool CreateDirectory(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // create_directories reports false for a folder that already exists, so its result is ignored
    // and the folder is checked instead.
    return !ec && std::filesystem::is_directory(path, ec);
}

bool RemoveItem(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    const auto n = std::filesystem::remove_all(path, ec);
    // Nothing removed counts as failure, so a missing path gives false.
    return !ec && n != static_cast<std::uintmax_t>(-1) && n > 0;
}

}  // namespace Gantry
