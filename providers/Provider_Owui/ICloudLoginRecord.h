// The sign-in's line in the iCloud login record: after a sign-in, this
// device's entry names the account, the service and the time, and its
// "games" gain the game family with that time; after a logout the entry
// keeps only its "games". Tokens never go into the record. It also finds the
// newest sign-in made on another of the player's devices. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"

class ICloudHelper;

// A sign-in on another device, newer than every other entry of the record.
struct NewerLogin {
    std::string deviceId;
    std::string deviceName;
    std::string onlineId;
    std::string service;
    std::string timestamp;
};

class ICloudLoginRecord {
public:
    using Listener = Gantry::Delegate1<void, const NewerLogin*>;

    // Made on first use, with the helper that watches the store; the login
    // provider destroys it.
    static ICloudLoginRecord& GetInstance();
    static void DestroyInstance();
    ~ICloudLoginRecord();

    // False when nothing was written (no device id, or the store failed).
    bool Write(const char* service, const char* accountId, const std::string& gameFamily);
    bool Clear();
    // The newest entry by "timestamp" when it is another device's; null when
    // the newest is this device's own, when nothing is recorded, or when this
    // device has no id. Entries without a text timestamp (cleared ones) are
    // skipped. A record found stays valid as long as this object.
    const NewerLogin* FindNewerLogin();

    // Told of each newer login the helper finds; may be empty.
    void SetListener(const Listener& listener) { listener_ = listener; }
    const Listener& GetListener() const { return listener_; }

private:
    ICloudLoginRecord();

    Listener listener_;
    std::vector<std::unique_ptr<NewerLogin>> newerLogins_;
    std::unique_ptr<ICloudHelper> helper_;
};
