/*
 * Holds each credited id twice: in a set for quick lookup and in a deque that knows the age. Both
 * must change together. Load has to run before WasCredited can recognise ids from earlier runs,
 * and each newly remembered id rewrites the whole file.
 */
#include "providers/Provider_Apple/CreditedTransactions.h"

#include <vector>

#include "engine/core/Warning.h"
#include "engine/platform/os/MessageQueueFile.h"
#include "engine/platform/os/SaveFiles.h"

namespace Tunemoor {

namespace {
Gantry::MessageQueueLimits Limits() {
    return Gantry::LimitsForEntries(1, CreditedTransactions::kMaxRemembered,
                                    CreditedTransactions::kMaxIdBytes);
}
}  // namespace

void CreditedTransactions::Load() {
    ids_.clear();
    order_.clear();
    std::vector<Gantry::MessageQueueEntry> entries;
    Gantry::ReadMessageQueueFile(kFileName, Limits(), entries);
    // The set takes its copy before the string is moved into the deque. A repeated id fails the
    // insert and is skipped, so the two stay equal in size.
    for (Gantry::MessageQueueEntry& entry : entries)
        if (IsUsableId(entry[0]) && ids_.insert(entry[0]).second) order_.push_back(std::move(entry[0]));
}

bool CreditedTransactions::IsUsableId(const std::string& transactionId) {
    return !transactionId.empty() && transactionId.size() <= kMaxIdBytes;
}

void CreditedTransactions::Remember(const std::string& transactionId) {
    if (!IsUsableId(transactionId) || !ids_.insert(transactionId).second) return;
    order_.push_back(transactionId);
    // With 10000 ids held, the next one pushes out the oldest.
    while (order_.size() > kMaxRemembered) {
        ids_.erase(order_.front());
        order_.pop_front();
    }
    Save();
}

void CreditedTransactions::Save() const {
    std::vector<Gantry::MessageQueueEntry> entries;
    entries.reserve(order_.size());
    for (const std::string& id : order_) entries.push_back({id});
    if (!Gantry::WriteSaveFile(kFileName, Gantry::EncodeMessageQueue(entries, 1)))
        Gantry::WarningPrint("apple: the credited transactions could not be saved\n");
}

}  // namespace Tunemoor
