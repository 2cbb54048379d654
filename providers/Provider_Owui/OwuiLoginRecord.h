// The sign-in's line in the iCloud login record: after a sign-in, this
// device's entry names the account, the service and the time, and its
// "games" gain the game family with that time; after a logout the entry
// keeps only its "games". Tokens never go into the record.
#pragma once

#include <string>

class OwuiLoginRecord {
public:
    // False when nothing was written (no device id, or the store failed).
    static bool Write(const char* service, const char* accountId, const std::string& gameFamily);
    static bool Clear();
};
