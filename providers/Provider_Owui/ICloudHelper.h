// Watches the iCloud key-value store for changes made outside this
// application. The store here is a file in the save folder, which another
// process may replace while the game is away: coming back to the foreground,
// a changed file is read again and the login record is asked for a newer
// login elsewhere. Main thread only.
#pragma once

class ICloudHelper {
public:
    ICloudHelper();
    ~ICloudHelper();
    ICloudHelper(const ICloudHelper&) = delete;
    ICloudHelper& operator=(const ICloudHelper&) = delete;

    // The store changed: a newer login found goes to the record's listener.
    void UpdateKVStoreItems();

private:
    void OnEnterForeground();
};
