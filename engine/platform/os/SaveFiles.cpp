/*
 * Writes and reads whole files through the engine's file system, reporting every failure as false.
 */
#include "engine/platform/os/SaveFiles.h"

#include "engine/core/io/FileSystem.h"
#include "engine/core/text/HashName.h"

namespace Gantry {

bool WriteSaveFile(const char* name, const void* data, size_t size) {
    // File::Write is given a 32-bit length, so a larger size is refused before the cast could cut
    // it.
    if (name == nullptr || size > UINT32_MAX) return false;
    File file(name, kFileModeWrite, HashName("save"));
    if (!file.Open()) return false;
    if (size > 0 && !file.Write(data, static_cast<uint32_t>(size))) {
        file.Abort();
        return false;
    }
    return file.Close();
}

bool ReadFileCapped(const char* name, int64_t maxBytes, std::string& out) {
    if (name == nullptr) return false;
    const int64_t size = GetFileSize(name, 0);
    if (size < 0 || size > maxBytes) return false;
    File file(name, kFileModeRead, 0);
    // An empty file is a valid result, so FileExists has to tell it from a missing one.
    if (size == 0) {
        if (!FileExists(name, 0)) return false;
        out.clear();
        return true;
    }
    if (!file.ReadAll()) return false;
    out.assign(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
    return true;
}

}  // namespace Gantry
