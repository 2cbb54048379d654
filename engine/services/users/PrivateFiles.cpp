/*
 * Reads, replaces and sets aside small files as wholes. A write fills a uniquely named temporary
 * beside the target and renames it into place, so whoever opens the path gets the old bytes or the
 * new, not a mixture. A read sorts its outcome into read, missing or refused, and a caller told
 * refused can move the file aside before writing. Temporaries left by interrupted writes are
 * cleared by a separate call, which recognises them by the name pattern the writer uses.
 */
#include "engine/services/users/PrivateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/io/RefusedCopy.h"
#include "engine/core/io/RegularFile.h"

namespace Gantry {

namespace {

constexpr mode_t kPrivateFolderMode = 0700;

// One write() may take fewer bytes than asked, so the loop goes on from where the last one
// stopped.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool MakePrivateFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An existing folder is no error, so the call's bool result is not consulted.
    if (error) return false;
    return ::chmod(folder.c_str(), kPrivateFolderMode) == 0;
}

bool WritePrivateFile(const std::string& path, const std::string& bytes) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    if (!folder.empty() && !MakePrivateFolder(folder)) return false;
    // In the target's own folder, because rename() cannot cross file systems.
    std::string temporary = path + ".tmpXXXXXX";
    // mkstemp creates the file 0600.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // Synced before the rename, so that after a crash the name does not point at data that never
    // reached the disk.
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close() stands first so that the descriptor is released even when the write failed.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

int RemoveStalePrivateTemporaries(const std::string& path) {
    static constexpr size_t kRandomCount = 6;  // mkstemp's XXXXXX
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + ".tmp";
    const std::string folder = target.parent_path().string();
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return 0;
    const time_t staleBefore = ::time(nullptr) - static_cast<time_t>(kStaleTemporarySeconds);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // For "x" the prefix is "x.tmp", so "x.tmpAb12Cd" matches with 5 + 6 characters.
        if (name.size() != prefix.size() + kRandomCount || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        struct stat info {};
        // A symbolic link is judged as itself and skipped. A file exactly at the age limit stays.
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_mtime >= staleBefore)
            continue;
        // Unlinking removes the name only: a hard link's other names keep the bytes.
        if (::unlinkat(::dirfd(dir), name.c_str(), 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool ReadPrivateFile(const std::string& path, std::string& bytes) {
    std::string why;
    return ReadPrivateFileOrSay(path, bytes, why) == PrivateRead::kRead;
}

PrivateRead ReadPrivateFileOrSay(const std::string& path, std::string& bytes, std::string& why) {
    struct stat named {};
    // Only ENOENT means missing; another failure, such as a parent folder that may not be
    // searched, goes on to the open, which yields the reason.
    if (::lstat(path.c_str(), &named) != 0 && errno == ENOENT) return PrivateRead::kMissing;
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY, 0, {}, &why);
    if (fd < 0) {
        // A link to nothing names no file.
        if (errno == ENOENT) return PrivateRead::kMissing;
        if (why.empty()) why = std::strerror(errno);
        return PrivateRead::kRefused;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    // Checked before the buffer is sized: 1048576 bytes still pass, 1048577 do not.
    if (ok && static_cast<uint64_t>(info.st_size) > kPrivateFileMaxBytes) {
        why = "it is " + std::to_string(info.st_size) + " bytes, more than such a file may hold";
        ::close(fd);
        return PrivateRead::kRefused;
    }
    std::string data;
    if (ok) {
        data.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < data.size()) {
            const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
            // Zero means the file shrank since fstat, which is refused rather than returned short.
            // An empty file skips the loop and reads as empty text.
            if (n <= 0)
                ok = false;
            else
                done += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    if (!ok) {
        why = "it could not be read whole";
        return PrivateRead::kRefused;
    }
    // The caller's string changes only on success.
    bytes.swap(data);
    return PrivateRead::kRead;
}

std::string MovePrivateFileAside(const std::string& path) {
    for (int n = 1; n <= kMaxRefusedCopies; ++n) {
        const std::string aside = RefusedCopyName(path, n);
        // rename() would replace an earlier copy; the kernel checks atomically.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        // Only a taken name moves on to the next number; another error would meet the rest as
        // well.
        if (errno != EEXIST) break;
    }
    return std::string();
}

std::string UserDataFolder() {
    // A relative XDG_DATA_HOME is passed over, as if unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share";
}

std::string EscapeFileName(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        // A leading dot is escaped, so ".." becomes "%2E." and cannot name the parent folder. The
        // percent sign is escaped too, which keeps different names different: "a/b" gives "a%2Fb",
        // while "a%2Fb" gives "a%252Fb".
        if (plain && !(c == '.' && out.empty())) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace Gantry
