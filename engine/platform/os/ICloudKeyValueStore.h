// The iCloud key-value store of this platform: one JSON object kept in the
// file "icloud_kvs.json" of the "save" mount. Nothing syncs between machines;
// the store keeps the shape the callers need (get, set, remove, synchronise)
// so that records written here read back the way a device would see them.
// Changes stay in memory until Synchronize, which replaces the file in one
// step. Main thread only.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace Gantry {

class ICloudKeyValueStore {
public:
    static constexpr const char* kFileName = "icloud_kvs.json";
    // A larger file is not read: the real store caps itself at 1 MB.
    static constexpr int64_t kMaxFileBytes = 1 << 20;

    static ICloudKeyValueStore& GetInstance();
    // Tests: forgets the loaded copy; the next call reads the file again.
    static void ResetForTests();

    // The stored value, or null when the key is missing.
    Json::Value Get(const char* key);
    void Set(const char* key, const Json::Value& value);
    void Remove(const char* key);
    // Writes the whole store; false when the file could not be written (the
    // old file then stays as it was).
    bool Synchronize();
    // Another process may write the file (the platform's store changes under
    // the application too): true when the file now holds another store than
    // the one last read or written (or, before the first read, any store),
    // which then replaces what is held.
    bool ReloadIfChanged();

private:
    ICloudKeyValueStore() = default;
    void Load();

    Json::Value values_{Json::objectValue};
    // The file's text as last read or written.
    std::string fileText_;
    bool loaded_ = false;
};

}  // namespace Gantry
