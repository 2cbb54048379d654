// A player account on the device, as the provider, the login flows and the
// scripts see it. Orbwire::User implements it.
#pragma once

#include <cstdint>

#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

// Sets out the contract between a player account and the code that watches it. Account operations
// such as syncing, registering or linking return nothing; a listener added to the user has a
// callback for the outcome, given the user, a number and a text. Reads of the record, the meta
// texts and the object queue answer directly through return values.
class IUser;

// Codes of the user notifications.
enum class UserResultCode : int32_t { kDone = 0, kNoConnection = 2, kFailed = 4 };

// The bodies are empty, so a listener overrides just the callbacks it needs, and a callback added
// here breaks no existing listener. Mark overrides with `override`: one whose parameters differ
// would otherwise compile and never be called.
class IUserListener : public RefCounted {
public:
    // The code is a plain int32_t while UserResultCode is a scoped enum, so comparing them takes a
    // cast: a code of 2 equals static_cast<int32_t>(UserResultCode::kNoConnection).
    virtual void OnSync(IUser*, int32_t /*code*/, const char* /*message*/) {}
    virtual void OnChangeEmail(IUser*, int32_t, const char*) {}
    virtual void OnChangePassword(IUser*, int32_t, const char*) {}
    virtual void OnChangeDisplayName(IUser*, int32_t, const char*) {}
    virtual void OnChangeEmailSubscriptions(IUser*, int32_t, const char*) {}
    virtual void OnRegister(IUser*, int32_t, const char*) {}
    virtual void OnLinkFacebook(IUser*, int32_t, const char*) {}
    virtual void OnLinkOAuth(IUser*, int32_t, const char*) {}
    virtual void OnRenewToken(IUser*, int32_t, const char*) {}
    virtual void OnAuthTokenCleared(IUser*) {}
    // services: count texts, null where the reply held something else.
    virtual void OnTokensExpired(IUser*, const char* const* /*services*/, int32_t /*count*/) {}
    // The answer and the outcome are separate arguments: look at the code before relying on
    // shouldMerge.
    virtual void OnShouldMerge(IUser*, bool /*shouldMerge*/, int32_t /*code*/, const char* /*message*/) {}
    virtual void OnMerge(IUser*, int32_t /*code*/, const char* /*message*/) {}
};

// Returned texts stay valid until the record changes the member they come from.
class IUser : public RefCounted {
public:
    virtual void AddListener(IUserListener* listener) = 0;
    virtual void RemoveListener(IUserListener* listener) = 0;
    virtual const char* GetGUID() const = 0;
    virtual const char* GetOrbwireID() const = 0;
    virtual const char* GetDisplayName() const = 0;
    virtual bool IsRegisteredUser() const = 0;
    virtual void SetMeta(const char* key, const char* value) = 0;
    virtual const char* GetMeta(const char* key) = 0;
    virtual bool HasMeta(const char* key) = 0;
    // Lets a caller test for an object before PopQueuedObject, whose result carries a reference
    // the caller must release.
    virtual bool HasQueuedObject() const = 0;
    virtual void PushQueuedObject(RefCounted* object) = 0;
    // The queue's reference passes to the caller.
    virtual RefCounted* PopQueuedObject() = 0;
    virtual const char* GetCountryCode() const = 0;
    virtual const char* GetEmail() const = 0;
    virtual const char* GetUsername() const = 0;
    virtual const char* GetCountry() const = 0;
    // Null when the user is not signed in.
    virtual const char* GetAuthToken() const = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual void ClearAuthToken() = 0;
    virtual bool SetAuthentication(const char* authToken, const char* orbwireId, bool isMember) = 0;
    virtual void Sync() = 0;
    virtual void ScheduleSync(int32_t seconds) = 0;
    virtual void ChangeEmail(const char* email) = 0;
    virtual void ChangePassword(const char* first, const char* second) = 0;
    virtual void ChangeDisplayName(const char* name) = 0;
    virtual void ChangeEmailSubscriptions(bool first, bool second) = 0;
    // Three texts and then two flags stand side by side with equal types, so swapped arguments
    // still compile; keep the order the same in callers and the implementation.
    virtual void Register(const char* first, const char* second, const char* third, bool fourth,
                          bool fifth) = 0;
    // The expiry is passed as text, not as a number, here and in the two OAuth calls below.
    virtual void LinkFacebook(const char* fbauth, const char* expiresIn) = 0;
    virtual void LinkOAuth(const char* service, const char* accessToken, const char* refreshToken,
                           const char* expiresIn) = 0;
    virtual void RenewToken(const char* service, const char* accessToken, const char* refreshToken,
                            const char* expiresIn) = 0;
    virtual bool IsTokenExpired(const char* service) const = 0;
    virtual void BeginTransaction() = 0;
    virtual void EndTransaction() = 0;
    virtual bool IsLinkedAccount(const char* accountType) const = 0;
    virtual int32_t GetLinkedAccountCount() const = 0;
    virtual const char* GetLinkedAccount(int32_t index) const = 0;
    virtual const char* GetLinkedAccountId(const char* accountType) const = 0;
    virtual bool IsSubscribed(const char* name) const = 0;
    virtual void ShouldMerge(const char* otherOrbwireId, const char* otherAuthToken) = 0;
    virtual void Merge(const char* otherAuthToken) = 0;
};

}  // namespace Orbwire
