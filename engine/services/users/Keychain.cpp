#include "engine/services/users/Keychain.h"

#include <sys/stat.h>

#include "config/Deployment.h"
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
    return ReadPrivateFile(GetItemPath(query), value);
}

bool Keychain::Write(const KeychainQuery& query, const std::string& value) {
    if (!MakePrivateFolder(GetRoot())) return false;
    return WritePrivateFile(GetItemPath(query), value);
}

}  // namespace Gantry
