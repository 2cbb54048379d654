// An advisory lock (flock) on a host folder, held while the object lives or
// until Release. Two programs that each take the lock on one folder learn
// that the other is there instead of both writing into it. The lock goes
// with the process: a crash or a kill releases it.
//
//   Gantry::FolderLock lock;
//   if (lock.Acquire("/home/me/.local/share/tunemoor") == Gantry::FolderLock::Status::HeldElsewhere)
//       ...another copy runs on that folder...
#pragma once

namespace Gantry {

class FolderLock {
public:
    enum class Status {
        Released,       // not taken, or given back
        Held,           // this object holds the lock
        HeldElsewhere,  // another open of the folder holds it
        Failed,         // the folder could not be created or opened
    };

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Never waits. Creates the folder when it is missing. A lock already held
    // is given back first.
    Status Acquire(const char* folder);
    void Release();
    Status GetStatus() const { return status_; }

private:
    int fd_ = -1;
    Status status_ = Status::Released;
};

}  // namespace Gantry
