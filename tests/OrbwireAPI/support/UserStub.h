// Every user operation answering "nothing": a base for test doubles that
// stand in for a library user and override only what their code asks.
#pragma once

#include "OrbwireAPI/Public/IUser.h"

namespace OrbwireTesting {

// The defaults describe a valid but unregistered guest with no token, email or linked accounts.
// Setters drop their arguments, so nothing set is ever read back; a double that needs state must
// override both the setter and its getter. Text getters differ in how they say "nothing": some
// return null and others an empty string, so code under test meets both forms.
class UserStub : public Orbwire::IUser {
public:
    void AddListener(Orbwire::IUserListener*) override {}
    void RemoveListener(Orbwire::IUserListener*) override {}
    const char* GetGUID() const override { return ""; }
    const char* GetOrbwireID() const override { return nullptr; }
    const char* GetDisplayName() const override { return "Guest"; }
    bool IsRegisteredUser() const override { return false; }
    void SetMeta(const char*, const char*) override {}
    const char* GetMeta(const char*) override { return ""; }
    bool HasMeta(const char*) override { return false; }
    // This stays false after a push, in step with PopQueuedObject returning null. A double that
    // queues objects has to override all three together.
    bool HasQueuedObject() const override { return false; }
    // The pointer is ignored and its reference count is left untouched, so the caller's references
    // stay as they were.
    void PushQueuedObject(Orbwire::RefCounted*) override {}
    Orbwire::RefCounted* PopQueuedObject() override { return nullptr; }
    const char* GetCountryCode() const override { return nullptr; }
    const char* GetEmail() const override { return nullptr; }
    const char* GetUsername() const override { return nullptr; }
    const char* GetCountry() const override { return "US"; }
    const char* GetAuthToken() const override { return nullptr; }
    bool IsValid() const override { return true; }
    // Derived through the virtual GetAuthToken, so a double that overrides only the token getter
    // with a non-empty string also becomes authenticated. Null and "" both count as no token. The
    // getter may run twice per call, so an override should give a stable answer.
    bool IsAuthenticated() const override { return GetAuthToken() != nullptr && GetAuthToken()[0] != '\0'; }
    void ClearAuthToken() override {}
    bool SetAuthentication(const char*, const char*, bool) override { return false; }
    void Sync() override {}
    void ScheduleSync(int32_t) override {}
    void ChangeEmail(const char*) override {}
    void ChangePassword(const char*, const char*) override {}
    void ChangeDisplayName(const char*) override {}
    void ChangeEmailSubscriptions(bool, bool) override {}
    void Register(const char*, const char*, const char*, bool, bool) override {}
    void LinkFacebook(const char*, const char*) override {}
    void LinkOAuth(const char*, const char*, const char*, const char*) override {}
    void RenewToken(const char*, const char*, const char*, const char*) override {}
    bool IsTokenExpired(const char*) const override { return false; }
    void BeginTransaction() override {}
    void EndTransaction() override {}
    bool IsLinkedAccount(const char*) const override { return false; }
    // Zero agrees with GetLinkedAccount, which returns null for whatever index it is given.
    int32_t GetLinkedAccountCount() const override { return 0; }
    const char* GetLinkedAccount(int32_t) const override { return nullptr; }
    const char* GetLinkedAccountId(const char*) const override { return nullptr; }
    bool IsSubscribed(const char*) const override { return false; }
    void ShouldMerge(const char*, const char*) override {}
    void Merge(const char*) override {}
};

}  // namespace OrbwireTesting
