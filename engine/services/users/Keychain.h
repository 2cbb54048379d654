// The keychain stand-in: generic-password items shared by the maker's
// applications, one 0600 file per item in a 0700 folder per access group,
// under the KEYCHAIN_DIR setting. The value is stored as given.
#pragma once

#include <string>

namespace Gantry {

struct KeychainQuery {
    std::string service;
    std::string accessGroup;
    // The generic attribute and the account; the user store sets both to
    // the record name.
    std::string account;
};

class Keychain {
public:
    // The folder of all items (KEYCHAIN_DIR, or its default).
    static std::string GetRoot();
    static std::string GetItemPath(const KeychainQuery& query);

    static bool Exists(const KeychainQuery& query);
    // False when there is no such item.
    static bool Read(const KeychainQuery& query, std::string& value);
    // Updates the item or adds it.
    static bool Write(const KeychainQuery& query, const std::string& value);
};

}  // namespace Gantry
