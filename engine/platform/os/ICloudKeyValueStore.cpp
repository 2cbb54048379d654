/*
 * Keeps a JSON object in memory as a copy of one save file. Get, Set and Remove load the file on
 * first use and then touch only that copy, and Synchronize writes it back whole. The text last
 * read or written is kept beside the values, so that ReloadIfChanged can tell another process's
 * write from this one's own.
 */
#include "engine/platform/os/ICloudKeyValueStore.h"

#include <json/writer.h>

#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/core/io/JsonReader.h"
#include "engine/platform/os/SaveFiles.h"

namespace Gantry {

namespace {
std::unique_ptr<ICloudKeyValueStore>& KeyValueStoreInstance() {
    static std::unique_ptr<ICloudKeyValueStore> instance;
    return instance;
}
}  // namespace

ICloudKeyValueStore& ICloudKeyValueStore::GetInstance() {
    std::unique_ptr<ICloudKeyValueStore>& instance = KeyValueStoreInstance();
    if (!instance) instance.reset(new ICloudKeyValueStore);
    return *instance;
}

void ICloudKeyValueStore::ResetForTests() {
    KeyValueStoreInstance().reset();
}

void ICloudKeyValueStore::Load() {
    if (loaded_) return;
    // Set before the read, so a missing or unreadable file is tried once and the store goes on as
    // an empty object.
    loaded_ = true;
    values_ = Json::Value(Json::objectValue);
    std::string text;
    if (!ReadFileCapped(kFileName, kMaxFileBytes, text)) return;
    fileText_ = text;
    Json::Value parsed;
    if (!ParseJson(text, parsed) || !parsed.isObject()) {
        WarningPrint("icloud store: %s is not a JSON object, starting empty\n", kFileName);
        return;
    }
    values_ = parsed;
}

Json::Value ICloudKeyValueStore::Get(const char* key) {
    Load();
    if (key == nullptr || !values_.isMember(key)) return Json::Value();
    return values_[key];
}

void ICloudKeyValueStore::Set(const char* key, const Json::Value& value) {
    if (key == nullptr) return;
    Load();
    values_[key] = value;
}

void ICloudKeyValueStore::Remove(const char* key) {
    if (key == nullptr) return;
    Load();
    values_.removeMember(key);
}

bool ICloudKeyValueStore::Synchronize() {
    // Without this, a Synchronize called first would replace the file with an empty object.
    Load();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, values_) + "\n";
    if (!WriteSaveFile(kFileName, text)) return false;
    fileText_ = text;
    return true;
}

bool ICloudKeyValueStore::ReloadIfChanged() {
    // Nothing read yet: what the file holds is news to this application.
    if (!loaded_) {
        Load();
        return !fileText_.empty();
    }
    std::string text;
    if (!ReadFileCapped(kFileName, kMaxFileBytes, text) || text == fileText_) return false;
    // Remembered even when the parse below fails, so the same bad text is reported once and not at
    // each call.
    fileText_ = text;
    Json::Value parsed;
    if (!ParseJson(text, parsed) || !parsed.isObject()) {
        WarningPrint("icloud store: %s is not a JSON object, keeping what was read before\n", kFileName);
        return false;
    }
    values_ = parsed;
    return true;
}

}  // namespace Gantry
