// The running game's claim on its save folder, held for the whole run. A
// second copy of the game started on the same folder must not write the
// player's files, or the two would save over each other: it is told so, its
// player state saves nothing and every writable host folder mounted so far
// turns read-only (saves, "settings.xml", the saved remote configuration).
//
// The game object takes it at start-up, after mounting its folders:
//   if (saveLock_.Acquire(saveFolder) == SaveFolderLock::Result::AlreadyRunning)
//       ShowMessage(SaveFolderLock::kAlreadyRunningText);
#pragma once

#include <string>

#include "engine/core/io/FolderLock.h"

namespace Tunemoor {

class SaveFolderLock {
public:
    enum class Result {
        Saving,          // this copy owns the folder
        AlreadyRunning,  // another copy owns it; this one does not save
        Unlocked,        // the folder could not be locked; saving goes ahead
    };

    static constexpr const char* kAlreadyRunningText =
        "Tunemoor is already running. This copy will not save your progress.";

    SaveFolderLock() = default;
    // Gives the folder back; the player state may save again (folders made
    // read-only stay so).
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

    Result Acquire(const std::string& saveFolder);
    Result GetResult() const { return result_; }

private:
    Gantry::FolderLock lock_;
    Result result_ = Result::Unlocked;
};

}  // namespace Tunemoor
