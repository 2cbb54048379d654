#include "app/SaveLayoutMove.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "Source/Game/Rules/LocalScriptServer.h"
#include "Source/Game/State/BoolSettingsStore.h"
#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/RefusedCopy.h"

namespace Tunemoor {

namespace {

namespace fs = std::filesystem;

constexpr int kSaveSlots = 4;  // slot 0 is the online save's name
constexpr int kMaxOlderCopies = 100;

// The files the game reads and writes without naming a folder: the slots,
// the refused copies kept beside them, and the settings.
bool IsPlainFile(const std::string& name) {
    auto matches = [&name](const std::string& file) {
        return name == file || name.rfind(Gantry::RefusedCopyName(file, 1), 0) == 0;
    };
    for (int slot = 0; slot < kSaveSlots; ++slot) {
        if (matches(LocalScriptServer::SaveSlotFileName(slot))) return true;
    }
    return matches(BoolSettingsStore::kFileName);
}

bool Stands(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Frees `target` by renaming what stands there to the first free older-copy name.
bool KeepOlderCopy(const fs::path& target) {
    for (int n = 1; n <= kMaxOlderCopies; ++n) {
        const fs::path aside = target.parent_path() / OlderCopyName(target.filename().string(), n);
        if (Stands(aside)) continue;
        std::error_code error;
        fs::rename(target, aside, error);
        if (error) return false;
        Gantry::DebugPrint("tunemoor: an older %s is kept as %s\n", target.c_str(), aside.c_str());
        return true;
    }
    return false;
}

}  // namespace

std::string OlderCopyName(const std::string& name, int n) {
    return n <= 1 ? name + ".older" : name + ".older." + std::to_string(n);
}

int MoveSavesUpFromTheSaveFolder(const std::string& saveFolder, const std::string& documents) {
    // A save folder that is a link leads out of the game's folders: nothing
    // is taken in from there.
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(saveFolder, error))) return 0;
    // Named first, moved after: the folder does not change under the walk.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(saveFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (IsPlainFile(it->path().filename().string()) && !it->is_symlink(kind) && it->is_regular_file(kind))
            files.push_back(it->path());
    }
    error.clear();
    int moved = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const fs::path target = fs::path(documents) / name;
        // The save folder's copy is the one the earlier build read.
        if (Stands(target) && !KeepOlderCopy(target)) {
            Gantry::WarningPrint("tunemoor: %s stays in %s: no name is free to keep %s under\n", name.c_str(),
                                 saveFolder.c_str(), target.c_str());
            continue;
        }
        fs::rename(file, target, error);
        if (error) {
            // Nothing stands in its way now: it is still read where it is.
            Gantry::WarningPrint("tunemoor: %s could not be moved to %s: %s\n", file.c_str(),
                                 documents.c_str(), error.message().c_str());
            continue;
        }
        ++moved;
    }
    if (moved > 0) Gantry::DebugPrint("tunemoor: moved %d saved files up to %s\n", moved, documents.c_str());
    return moved;
}

}  // namespace Tunemoor
