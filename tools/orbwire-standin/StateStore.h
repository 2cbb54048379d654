// The stand-in's memory: one JSON document in its state folder, replaced
// atomically (temporary file, fsync, rename) on every change, so a killed
// stand-in restarts where it stood.
#pragma once

#include <mutex>
#include <string>

#include "OrbwireAPI/Public/Value.h"

namespace OrbwireStandin {

class StateStore {
public:
    // An empty folder keeps the state in memory only.
    explicit StateStore(std::string folder);
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;
    ~StateStore();

    // Runs the change under the lock and saves the document afterwards.
    template <typename Change>
    auto Modify(Change&& change) {
        std::lock_guard<std::mutex> lock(mutex_);
        struct SaveOnExit {
            StateStore* s;
            ~SaveOnExit() { s->Save(); }
        } save{this};
        return change(*document_);
    }
    template <typename Reader>
    auto Read(Reader&& reader) {
        std::lock_guard<std::mutex> lock(mutex_);
        return reader(*document_);
    }
    const std::string& GetFolder() const { return folder_; }

private:
    void Load();
    bool Save();

    std::string folder_;
    std::mutex mutex_;
    Orbwire::Value* document_;
};

// Writes the bytes to a temporary file beside the path, syncs it and renames
// it over the path; on failure the old file stays.
bool WriteFileAtomically(const std::string& path, const std::string& bytes);
bool ReadWholeFile(const std::string& path, std::string& bytes, size_t maxBytes);

}  // namespace OrbwireStandin
