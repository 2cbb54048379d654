#include "engine/services/users/AccountMerge.h"

#include <map>

#include "engine/services/users/User.h"

namespace {

// Never freed: a merge may go after the static maps at exit.
std::map<uint64_t, AccountMerge*>& LiveMerges() {
    static auto* live = new std::map<uint64_t, AccountMerge*>;
    return *live;
}

uint64_t g_nextSerial = 1;

// The target keeps the answer's delegate as long as it likes, so the
// delegate points at a relay that lives for the run and forwards only to a
// merge that is still there.
struct MergeRelay {
    uint64_t serial;
    void OnMerged(bool success) {
        if (AccountMerge* merge = AccountMerge::FindLive(serial)) merge->OnMerged(success);
    }
};

MergeRelay& RelayFor(uint64_t serial) {
    static auto* relays = new std::map<uint64_t, MergeRelay>;
    return relays->try_emplace(serial, MergeRelay{serial}).first->second;
}

}  // namespace

AccountMerge::AccountMerge(Gantry::User* sourceUser, Gantry::User* targetUser, const Completion& done)
    : source(sourceUser), target(targetUser), completion(done), serial_(g_nextSerial++) {
    LiveMerges()[serial_] = this;
}

AccountMerge::~AccountMerge() {
    LiveMerges().erase(serial_);
}

AccountMerge* AccountMerge::FindLive(uint64_t serial) {
    auto found = LiveMerges().find(serial);
    return found != LiveMerges().end() ? found->second : nullptr;
}

void AccountMerge::Start() {
    const char* token = source != nullptr ? source->GetValue(Gantry::kUserValueAuthToken) : nullptr;
    if (target != nullptr)
        target->Merge(token, Gantry::UserMergeDone(&RelayFor(serial_), &MergeRelay::OnMerged));
}

void AccountMerge::Decline() {
    completion(target, static_cast<int32_t>(AccountMergeResult::kNotAttempted));
}

void AccountMerge::OnMerged(bool success) {
    completion(target,
               static_cast<int32_t>(success ? AccountMergeResult::kMerged : AccountMergeResult::kFailed));
}
