// The App Store transactions whose goods were credited, kept in the save
// mount so that a transaction the store delivers again (a restore, or one
// left unfinished when the game stopped) is never credited a second time,
// also after a restart. Main thread only.
#pragma once

#include <cstddef>
#include <deque>
#include <set>
#include <string>

namespace Tunemoor {

class CreditedTransactions {
public:
    static constexpr const char* kFileName = "apple_credited.dat";
    // Transaction ids are short; a longer one is not a store's and is never credited.
    static constexpr size_t kMaxIdBytes = 256;
    // Far more than one player buys; past it the oldest ids are forgotten
    // so the file stays bounded.
    static constexpr size_t kMaxRemembered = 10000;

    // Reads the file when there is one.
    void Load();
    // An id the store could have given: not empty and not overlong.
    static bool IsUsableId(const std::string& transactionId);
    bool WasCredited(const std::string& transactionId) const { return ids_.count(transactionId) != 0; }
    // Remembers a usable id and writes the file at once.
    void Remember(const std::string& transactionId);
    size_t GetCount() const { return ids_.size(); }

private:
    void Save() const;

    std::set<std::string> ids_;
    std::deque<std::string> order_;  // oldest first, as written
};

}  // namespace Tunemoor
