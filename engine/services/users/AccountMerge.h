// A pending decision to merge one local user's online progress (`source`,
// which holds the token of the account merged away) into another user's
// account (`target`). The user store makes one when the device's own record
// and the shared record disagree; the login flow makes one after a sign-in.
// Whoever holds it calls Start or Decline, at once or from a screen.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"

namespace Gantry {
class User;
}

enum class AccountMergeResult : int32_t { kNotAttempted = 0, kMerged = 1, kFailed = 2 };

// The owner frees a merge when it replaces or withdraws it, while a screen
// may still show it: anyone who keeps a merge beyond the call that handed it
// over keeps an AccountMergeRef, which finds it only while it lives.
struct AccountMerge {
    using Completion = Gantry::Delegate2<void, Gantry::User*, int32_t>;

    AccountMerge(Gantry::User* sourceUser, Gantry::User* targetUser, const Completion& done);
    virtual ~AccountMerge();
    AccountMerge(const AccountMerge&) = delete;
    AccountMerge& operator=(const AccountMerge&) = delete;

    // Asks the target to merge with the source's token. Its answer reaches
    // this merge only while it lives.
    void Start();
    // Reports kNotAttempted without merging.
    void Decline();
    void OnMerged(bool success);

    // Unique for the run, never reused.
    uint64_t GetSerial() const { return serial_; }
    // The merge of that serial while it lives, else null.
    static AccountMerge* FindLive(uint64_t serial);

    Gantry::User* source;
    Gantry::User* target;
    Completion completion;

private:
    uint64_t serial_;
};

class AccountMergeRef {
public:
    AccountMergeRef() = default;
    explicit AccountMergeRef(const AccountMerge* merge)
        : serial_(merge != nullptr ? merge->GetSerial() : 0) {}
    // Null once the merge is gone (or when none was kept).
    AccountMerge* Get() const { return serial_ != 0 ? AccountMerge::FindLive(serial_) : nullptr; }
    void Reset() { serial_ = 0; }

private:
    uint64_t serial_ = 0;
};
