/*
 * Locks the folder itself through flock on a descriptor kept open in fd_, so no separate lock file
 * is needed.
 */
#include "engine/core/io/FolderLock.h"

#include "engine/core/io/StdioFileSource.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace Gantry {

FolderLock::Status FolderLock::Acquire(const char* folder) {
    Release();
    if (folder == nullptr || *folder == '\0') return status_ = Status::Failed;
    fd_ = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT && CreateDirectory(folder))
        fd_ = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return status_ = Status::Failed;
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return status_ = Status::Held;
    // The cause is noted before close, which may overwrite errno. EWOULDBLOCK means the lock is
    // taken through another open of the folder; other errors count as Failed.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd_);
    fd_ = -1;
    return status_ = busy ? Status::HeldElsewhere : Status::Failed;
}

void FolderLock::Release() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
    status_ = Status::Released;
}

}  // namespace Gantry
