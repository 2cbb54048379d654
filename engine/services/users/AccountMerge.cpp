#include "engine/services/users/AccountMerge.h"

#include "engine/services/users/User.h"

AccountMerge::AccountMerge(Gantry::User* sourceUser, Gantry::User* targetUser, const Completion& done)
    : source(sourceUser), target(targetUser), completion(done) {}

void AccountMerge::Start() {
    const char* token = source != nullptr ? source->GetValue(Gantry::kUserValueAuthToken) : nullptr;
    if (target != nullptr) target->Merge(token, Gantry::UserMergeDone(this, &AccountMerge::OnMerged));
}

void AccountMerge::Decline() { completion(target, static_cast<int32_t>(AccountMergeResult::kNotAttempted)); }

void AccountMerge::OnMerged(bool success) {
    completion(target, static_cast<int32_t>(success ? AccountMergeResult::kMerged : AccountMergeResult::kFailed));
}
