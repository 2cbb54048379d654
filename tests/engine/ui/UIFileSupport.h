// Files the UI tests hand to the UI: an in-memory source mounted above every
// other for the life of the object, and the type files most tests share.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "engine/core/io/FileSystem.h"

namespace UITest {

class MemoryFiles : public Gantry::FileSource {
public:
    // The file system owns the source; the test keeps a pointer to it.
    static MemoryFiles& Mount() {
        auto* files = new MemoryFiles();
        Gantry::FileSystem::GetInstance().AddSource(files, 0, 1000);
        return *files;
    }
    static void Unmount(MemoryFiles& files) { Gantry::FileSystem::GetInstance().RemoveSource(&files); }

    void Put(const std::string& path, const std::string& bytes) { files_[path] = bytes; }
    void Remove(const std::string& path) { files_.erase(path); }
    int reads = 0;

    bool Exists(const char* path) override { return files_.count(path) != 0; }
    int64_t GetFileSize(const char* path) override {
        auto it = files_.find(path);
        return it == files_.end() ? -1 : static_cast<int64_t>(it->second.size());
    }
    bool ReadWholeFile(const char* path, Gantry::FileBlock& block) override {
        auto it = files_.find(path);
        if (it == files_.end()) return false;
        ++reads;
        uint8_t* data = block.Prepare(static_cast<uint32_t>(it->second.size()));
        std::memcpy(data, it->second.data(), block.GetSize());
        return true;
    }
    Gantry::FileStream* OpenStream(const char*, int) override { return nullptr; }
    bool DeleteFile(const char* path) override { return files_.erase(path) != 0; }

private:
    std::map<std::string, std::string> files_;
};

}  // namespace UITest
