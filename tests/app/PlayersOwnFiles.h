// The files a first start looks for and may miss: the player's own, not
// written yet. Anything else a start misses is a name the bundle or the code
// got wrong.
#pragma once

#include <set>
#include <string>

namespace Tunemoor::PlayThrough {

inline const std::set<std::string> kFilesNotYetWritten = {
    "settings.xml",  // the player's settings, written on the first change
    // The user store's records, looked for and then written at its first start.
    "KeyStore.Users.txt",
    "LocalKeyStore.LocalUsers.txt",
    // The online client's stores in the save mount. Without a server the
    // clock offset and the list of known accounts stay unwritten.
    "save/Time.json",
    "save/UserList.json",
    "save/DownloadManager.json",
    "save/StaticData.json",
    // The platform store's credited transactions, written at the first purchase.
    "apple_credited.dat",
    // The remote configuration's saved copy, under the shipped configuration's
    // empty name: written only once a fetch brings one.
    ".dat",
    ".sig",
    // Analytics: the queue of unsent messages, the reports held for the
    // player's online id and the install marker, each written at its first use.
    "kontagent.dat",
    "kontagent-precompiled.dat",
    "kontagent_app_installed",
};
// The online client's files of one local user, under a folder named by its GUID.
inline constexpr const char* kClientUserFolder = "save/Game/tunemoor/Users/";

}  // namespace Tunemoor::PlayThrough
