/*
 * Turns the status of the engine's folder lock into a Result and acts on it: only a lock held
 * elsewhere blocks the player's saves and turns writable host folders read-only, while other
 * failures just log a warning. The block is a static switch on PlayerSaveFile, outside this
 * object, so the destructor lifts it when the last result here was AlreadyRunning.
 */
#include "Source/Game/State/SaveFolderLock.h"

#include "Source/Game/State/PlayerSaveFile.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/FileSystem.h"
#include "engine/core/io/StdioFileSource.h"

namespace Tunemoor {

SaveFolderLock::~SaveFolderLock() {
    if (result_ == Result::AlreadyRunning) PlayerSaveFile::SetSavesBlocked(false);
}

SaveFolderLock::Result SaveFolderLock::Acquire(const std::string& saveFolder) {
    switch (lock_.Acquire(saveFolder.c_str())) {
        case Gantry::FolderLock::Status::Held:
            result_ = Result::Saving;
            break;
        case Gantry::FolderLock::Status::HeldElsewhere:
            result_ = Result::AlreadyRunning;
            break;
        default:
            result_ = Result::Unlocked;
            Gantry::WarningPrint("Save folder %s could not be locked; saving anyway\n", saveFolder.c_str());
            break;
    }
    const bool blocked = result_ == Result::AlreadyRunning;
    PlayerSaveFile::SetSavesBlocked(blocked);
    if (blocked) {
        // Writes without a mount key go to the first folder that takes them:
        // every one must refuse, not only the save folder.
        for (Gantry::FileSource* source : Gantry::FileSystem::GetInstance().GetSources()) {
            auto* folder = dynamic_cast<Gantry::StdioFileSource*>(source);
            if (folder == nullptr || folder->IsReadOnly()) continue;
            // The same path goes back in with the read-only flag set; the local copy keeps its
            // characters valid during the call.
            const std::string base = folder->GetBasePath();
            folder->SetBasePath(base.c_str(), true);
        }
        Gantry::WarningPrint("%s\n", kAlreadyRunningText);
    }
    return result_;
}

}  // namespace Tunemoor
