/*
 * Opens host paths without waiting on the open, and keeps only regular files. The name is opened
 * first and judged afterwards through its descriptor with fstat, so what was checked is what the
 * caller gets even if the name changes meanwhile. OpenRegularFile does this work; the stream and
 * truncating variants build on its descriptor and close it when their own step fails. Failures
 * come back through errno, with words in an optional string.
 */
#include "engine/core/io/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Gantry {

namespace {

// Why a name that could not be opened without waiting was refused.
std::string DescribeOpenFailure(const char* path, int error, const RegularFileRules& rules) {
    // Used only for the message: the open has already failed, and error supplies the text when
    // neither look explains it. For example, opening a pipe for writing with no reader fails with
    // ENXIO, which this turns into "it is not a regular file".
    struct stat named {};
    if (::lstat(path, &named) == 0) {
        if (S_ISLNK(named.st_mode) && rules.noFollow) return "it is a symbolic link";
        struct stat target {};
        if (::stat(path, &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode))
            return "it is not a regular file";
    }
    return std::strerror(error);
}

// Why an open file is not one to keep; empty when it is.
std::string RefusalOf(const struct stat& info, const RegularFileRules& rules, int& error) {
    if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
        return "it is a folder";
    }
    if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
        return "it is not a regular file";
    }
    if (rules.ownedAlone && info.st_uid != ::geteuid()) {
        error = EPERM;
        return "it belongs to another user";
    }
    if (rules.ownedAlone && info.st_nlink != 1) {
        error = EPERM;
        return "it has other names (hard links)";
    }
    return std::string();
}

}  // namespace

int OpenRegularFile(const char* path, int flags, mode_t mode, const RegularFileRules& rules,
                    std::string* why) {
    if (path == nullptr || *path == '\0' || (flags & O_TRUNC) != 0) {
        if (why != nullptr) *why = std::strerror(EINVAL);
        errno = EINVAL;
        return -1;
    }
    // Without O_NONBLOCK, opening a pipe with no peer would block before fstat could refuse it.
    flags |= O_NONBLOCK | O_CLOEXEC;
    if (rules.noFollow) flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (why != nullptr) *why = DescribeOpenFailure(path, error, rules);
        // Put back because the lstat and stat calls made for the message may have overwritten it.
        errno = error;
        return -1;
    }
    struct stat info {};
    int error = 0;
    std::string refusal;
    if (::fstat(fd, &info) != 0) {
        error = errno;
        refusal = std::strerror(error);
    } else {
        refusal = RefusalOf(info, rules, error);
    }
    if (refusal.empty()) {
        // Reads and writes of a regular file wait as usual from here on.
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            error = errno;
            refusal = std::strerror(error);
        }
    }
    if (refusal.empty()) return fd;
    ::close(fd);
    if (why != nullptr) *why = refusal;
    errno = error;
    return -1;
}

std::FILE* OpenRegularFileStream(const char* path, int flags, const char* streamMode, mode_t mode,
                                 const RegularFileRules& rules, std::string* why) {
    const int fd = OpenRegularFile(path, flags, mode, rules, why);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, streamMode);
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        if (why != nullptr) *why = std::strerror(error);
        errno = error;
    }
    return file;
}

int CreateOrTruncateRegularFile(const char* path, mode_t mode, const RegularFileRules& rules,
                                std::string* why) {
    // O_TRUNC is left out because it would empty the file before the rules were checked; ftruncate
    // below cuts it only after they passed.
    const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT, mode, rules, why);
    if (fd < 0) return -1;
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        if (why != nullptr) *why = std::strerror(error);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace Gantry
