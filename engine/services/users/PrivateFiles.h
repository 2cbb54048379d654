// Small files only this user may read: 0600 files in 0700 folders, each
// write replacing the old file whole (temporary file, sync, rename). The
// keychain and pasteboard stand-ins keep account tokens in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Gantry {

// Larger files are refused unread: no record the stores keep comes near it.
inline constexpr size_t kPrivateFileMaxBytes = size_t(1) << 20;

// Creates the folder and its parents; the last one is set to 0700.
bool MakePrivateFolder(const std::string& folder);
bool WritePrivateFile(const std::string& path, const std::string& bytes);
// False when missing, unreadable or larger than kPrivateFileMaxBytes.
bool ReadPrivateFile(const std::string& path, std::string& bytes);

enum class PrivateRead {
    kRead,
    kMissing,
    // Something stands under the name that cannot be read as the file (a
    // folder, a pipe, a file too large or this user may not read); `why`
    // says which.
    kRefused,
};
PrivateRead ReadPrivateFileOrSay(const std::string& path, std::string& bytes, std::string& why);

// Gives whatever stands under `path` the first free name of a refused copy
// ("<path>.bad", "<path>.bad.2" ...), never replacing one; the new name, or
// empty when it could not be moved.
std::string MovePrivateFileAside(const std::string& path);
// A write killed part-way leaves its temporary beside the file for good.
// Removes those of `path` alone, regular files of this user, once older than
// kStaleTemporarySeconds: the folder is shared with the maker's other
// applications, and a younger one may be the temporary of a write of theirs
// still under way. Answers how many went.
inline constexpr int64_t kStaleTemporarySeconds = 10 * 60;
int RemoveStalePrivateTemporaries(const std::string& path);
// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share.
std::string UserDataFolder();
// A name safe as one path component: bytes outside [A-Za-z0-9._-] become %XX.
std::string EscapeFileName(const std::string& name);

}  // namespace Gantry
