/*
 * Moves each written file through two states, held together by tickets. Note records a file's
 * bytes with ticket 0 while a hand-over is open, EndHandOver stamps those entries with the ticket
 * of the batch, and Collect drops entries once the replacer reports that ticket finished.
 * BeginHandOver has to come before the writes, or Note takes them as replaced in place and forgets
 * their kept bytes.
 */
#include "OrbwireAPI/Source/LocalWrites.h"

#include "OrbwireAPI/Public/DataStore.h"

namespace Orbwire {

LocalWrites::~LocalWrites() {
    Drain();
}

void LocalWrites::BeginHandOver() {
    handingOver_ = true;
    handing_.clear();
}

void LocalWrites::EndHandOver(Gantry::ReplaceBatch& batch, const std::vector<LocalDataStore*>& saved) {
    handingOver_ = false;
    const uint64_t ticket = replacer_.Take(batch);
    for (const std::string& path : handing_) {
        auto kept = files_.find(path);
        // A path noted twice is listed twice; the second pass finds it already stamped, or already
        // erased, and skips it.
        if (kept == files_.end() || kept->second.ticket != 0) continue;
        // Nothing taken (the batch belongs to an outer one, which replaces
        // the files in place): nothing stays to be read from here.
        if (ticket == 0) {
            files_.erase(kept);
        } else {
            kept->second.ticket = ticket;
        }
    }
    handing_.clear();
    if (ticket == 0) return;
    // The RefPtr keeps each store alive until its commit is collected, since Collect may still
    // call MarkUnsaved on it.
    for (LocalDataStore* store : saved) stores_.emplace_back(ticket, RefPtr<LocalDataStore>(store));
}

void LocalWrites::Note(const std::string& path, const std::string& bytes) {
    if (!handingOver_) {
        files_.erase(path);
        return;
    }
    Kept& kept = files_[path];
    kept.bytes = bytes;
    kept.ticket = 0;
    handing_.push_back(path);
}

bool LocalWrites::Find(const std::string& path, std::string& bytes) const {
    auto kept = files_.find(path);
    if (kept == files_.end()) return false;
    bytes = kept->second.bytes;
    return true;
}

bool LocalWrites::Collect() {
    std::vector<std::string> failed;
    const uint64_t finished = replacer_.TakeFinished(failed);
    for (auto it = files_.begin(); it != files_.end();) {
        const uint64_t ticket = it->second.ticket;
        // With finished at 3, tickets 2 and 3 are erased, while 4 and the unstamped 0 stay.
        it = ticket != 0 && ticket <= finished ? files_.erase(it) : std::next(it);
    }
    std::vector<std::pair<uint64_t, RefPtr<LocalDataStore>>> waiting;
    for (auto& entry : stores_) {
        if (entry.first > finished) {
            waiting.push_back(std::move(entry));
        } else if (!failed.empty()) {
            // What did not land is written again at the next save.
            entry.second->MarkUnsaved();
        }
    }
    stores_.swap(waiting);
    return failed.empty();
}

bool LocalWrites::Drain() {
    replacer_.Drain();
    return Collect();
}

}  // namespace Orbwire
