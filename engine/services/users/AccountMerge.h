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

struct AccountMerge {
    using Completion = Gantry::Delegate2<void, Gantry::User*, int32_t>;

    AccountMerge(Gantry::User* sourceUser, Gantry::User* targetUser, const Completion& done);
    virtual ~AccountMerge() = default;
    AccountMerge(const AccountMerge&) = delete;
    AccountMerge& operator=(const AccountMerge&) = delete;

    // Asks the target to merge with the source's token.
    void Start();
    // Reports kNotAttempted without merging.
    void Decline();
    void OnMerged(bool success);

    Gantry::User* source;
    Gantry::User* target;
    Completion completion;
};
