// What a provider attaches to every local user. Each provider supplies one
// component per user; the user asks its components in priority order
// (highest first) for values, data, friends and account operations.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"

namespace Gantry {

class User;

// Merge finished: true when merged.
using UserMergeDone = Delegate1<void, bool>;
// The service's answer to "should these two accounts merge": 1 yes.
using UserMergeAnswer = Delegate1<void, int32_t>;
// A synchronisation ended: the user, whether it succeeded, the message.
using UserSyncListener = Delegate<void(User*, bool, const char*)>;
using UserSyncDoneListener = Delegate0<void>;

class IUserComponent {
public:
    virtual ~IUserComponent() = default;

    virtual void OnAttach(User* user) = 0;
    // 0: the component dropped its link to its online user.
    virtual int32_t OnDetach(User* user) = 0;
    // The user's folder is known.
    virtual void OnUserInitialised() {}
    // The store is about to write "Users".
    virtual void OnBeforeSave() {}
    virtual void OnSlotAssigned(int32_t /*slot*/) {}
    virtual void OnSlotReleased() {}
    virtual const char* GetName() const = 0;
    virtual int32_t GetPriority() const = 0;
    // A keyed data store per user; a null key uses the section alone.
    virtual bool HasUserData(const char* /*section*/, const char* /*key*/) { return false; }
    virtual const char* GetUserData(const char* /*section*/, const char* /*key*/) { return nullptr; }
    virtual void SetUserData(const char* /*section*/, const char* /*key*/, const char* /*value*/) {}
    // Values the component answers itself (linked account ids).
    virtual bool HasValue(const char* /*key*/) const { return false; }
    virtual const char* GetValue(const char* /*key*/) const { return nullptr; }
    // Every frame while the user sits in a slot.
    virtual void Update() {}
    virtual void BeginTransaction() {}
    virtual void EndTransaction() {}
    virtual int32_t GetFriendCount() const { return 0; }
    virtual User* GetFriendAt(int32_t /*index*/) const { return nullptr; }
    virtual int32_t GetStatus() const { return 0; }
    virtual const char* GetDisplayName() const { return nullptr; }
    virtual bool IsLinkedAccount(const char* /*accountType*/) const { return false; }
    virtual bool IsTokenExpired(const char* /*service*/) const { return false; }
    virtual void Merge(const char* /*authToken*/, const UserMergeDone& /*done*/) {}
    virtual void ShouldMerge(User* /*other*/, const UserMergeAnswer& /*answer*/) {}
    // A listener equal to one already added is added once.
    virtual void AddSyncListener(const UserSyncListener& /*listener*/) {}
    virtual void RemoveSyncListener(const UserSyncListener& /*listener*/) {}
    virtual void AddSyncDoneListener(const UserSyncDoneListener& /*listener*/) {}
    virtual void RemoveSyncDoneListener(const UserSyncDoneListener& /*listener*/) {}
};

}  // namespace Gantry
