/*
 * Turns a query into one file path, the group's folder and then service and account, and reads or
 * writes that file whole through the private-file helpers. Nothing is cached, so each call sees
 * the disk as it stands. A read can also rename: an item that is refused is moved aside before the
 * answer is false.
 */
#include "engine/services/users/Keychain.h"

#include <sys/stat.h>

#include "config/Deployment.h"
#include "engine/core/Warning.h"
#include "engine/services/users/PrivateFiles.h"

namespace Gantry {

std::string Keychain::GetRoot() {
    std::string root = Tunemoor::Config::Get("KEYCHAIN_DIR");
    return root.empty() ? UserDataFolder() + "/corvale/keychain" : root;
}

std::string Keychain::GetItemPath(const KeychainQuery& query) {
    return GetRoot() + "/" + EscapeFileName(query.accessGroup) + "/" + EscapeFileName(query.service) + "." +
           EscapeFileName(query.account);
}

bool Keychain::Exists(const KeychainQuery& query) {
    struct stat info {};
    return ::stat(GetItemPath(query).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Keychain::Read(const KeychainQuery& query, std::string& value) {
    const std::string path = GetItemPath(query);
    std::string why;
    const PrivateRead read = ReadPrivateFileOrSay(path, value, why);
    // A missing item ends here too, with false and nothing moved.
    if (read != PrivateRead::kRefused) return read == PrivateRead::kRead;
    // Kept before a write of the item can replace it.
    const std::string aside = MovePrivateFileAside(path);
    if (aside.empty())
        WarningPrint("Keychain: %s could not be read (%s) nor moved aside\n", path.c_str(), why.c_str());
    else
        WarningPrint("Keychain: %s could not be read (%s); it was moved to %s\n", path.c_str(), why.c_str(),
                     aside.c_str());
    return false;
}

bool Keychain::Write(const KeychainQuery& query, const std::string& value) {
    // The write below restricts only the item's own folder, so the root gets its 0700 here.
    if (!MakePrivateFolder(GetRoot())) return false;
    return WritePrivateFile(GetItemPath(query), value);
}

}  // namespace Gantry
