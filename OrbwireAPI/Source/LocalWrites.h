// The stores' files handed over to a background replacer and not yet on
// disk. While the client saves its changed stores, each file written is
// staged, its bytes kept here; the end of the save hands the staged files
// to the replacer's thread, which makes them durable while the frame goes
// on. Until a file lands, a read of it gets the kept bytes, so every read
// sees the newest contents handed over. A commit that fails marks the
// stores it carried unsaved, so the next save writes them again.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/core/io/StdioFileSource.h"

namespace Orbwire {

class LocalDataStore;

class LocalWrites {
public:
    LocalWrites() = default;
    // Lands everything handed over first.
    ~LocalWrites();
    LocalWrites(const LocalWrites&) = delete;
    LocalWrites& operator=(const LocalWrites&) = delete;

    // Between the two, the files written are kept as handed over; `batch`
    // is the one open around the writes.
    void BeginHandOver();
    void EndHandOver(Gantry::ReplaceBatch& batch, const std::vector<LocalDataStore*>& saved);
    // A file written: kept while handing over; otherwise it was replaced in
    // place, and what was kept for it is stale.
    void Note(const std::string& path, const std::string& bytes);
    // The bytes last handed over for `path` while they are not yet on disk.
    bool Find(const std::string& path, std::string& bytes) const;
    // Forgets what has landed; false when a commit failed since the last
    // call (its stores are marked unsaved).
    bool Collect();
    // Waits until everything handed over has landed or failed, then collects.
    bool Drain();
    // Nothing handed over is waiting to land or to be collected.
    bool IsSettled() const { return files_.empty() && stores_.empty(); }

private:
    struct Kept {
        std::string bytes;
        uint64_t ticket = 0;  // 0 while the hand-over is open
    };
    Gantry::BackgroundReplacer replacer_;
    std::map<std::string, Kept> files_;
    std::vector<std::pair<uint64_t, RefPtr<LocalDataStore>>> stores_;
    std::vector<std::string> handing_;
    bool handingOver_ = false;
};

}  // namespace Orbwire
