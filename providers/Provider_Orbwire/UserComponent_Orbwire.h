// Binds a local user to its online account record: starts the user's online
// session (a known account, a known guest record or a new guest login),
// keeps the user's "owid", "owguid" and "owauth" in step with the client,
// retries a failed guest login and failed synchronisations, and follows
// account switches and lost tokens.
#pragma once

#include <cstdint>
#include <vector>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/users/UserComponent.h"

namespace Orbwire {
class AuthRequest;
class User;
}  // namespace Orbwire

class Provider_Orbwire;
class UserComponent_Orbwire;

inline constexpr const char* kOrbwireComponentName = "Orbwire";
inline constexpr int32_t kOrbwireComponentPriority = 1000000;
// A failed guest login is tried again this much later.
inline constexpr int64_t kGuestLoginRetrySeconds = 10;
// A failed synchronisation is tried again this much later, this many times in a row.
inline constexpr int32_t kSyncRetrySeconds = 5;
inline constexpr int32_t kSyncRetryLimit = 10;

// Hears the library user's reports for its component.
class UserComponentListener final : public Orbwire::IUserListener {
public:
    explicit UserComponentListener(UserComponent_Orbwire* component) : component_(component) {}
    void Detach() { component_ = nullptr; }

    void OnSync(Orbwire::IUser* user, int32_t code, const char* message) override;
    void OnRegister(Orbwire::IUser* user, int32_t code, const char* message) override;
    void OnLinkFacebook(Orbwire::IUser* user, int32_t code, const char* message) override;
    void OnAuthTokenCleared(Orbwire::IUser* user) override;
    void OnShouldMerge(Orbwire::IUser* user, bool shouldMerge, int32_t code, const char* message) override;
    void OnMerge(Orbwire::IUser* user, int32_t code, const char* message) override;

private:
    UserComponent_Orbwire* component_;
};

class UserComponent_Orbwire final : public Gantry::IUserComponent {
public:
    explicit UserComponent_Orbwire(Provider_Orbwire* provider);
    ~UserComponent_Orbwire() override;

    void OnAttach(Gantry::User* user) override { user_ = user; }
    int32_t OnDetach(Gantry::User* user) override;
    void OnUserInitialised() override { syncRetryCount_ = 0; }
    void OnBeforeSave() override;
    void OnSlotAssigned(int32_t slot) override;
    const char* GetName() const override { return kOrbwireComponentName; }
    int32_t GetPriority() const override { return kOrbwireComponentPriority; }
    bool HasUserData(const char* section, const char* key) override;
    const char* GetUserData(const char* section, const char* key) override;
    void SetUserData(const char* section, const char* key, const char* value) override;
    bool HasValue(const char* key) const override;
    const char* GetValue(const char* key) const override;
    void Update() override;
    void BeginTransaction() override;
    void EndTransaction() override;
    const char* GetDisplayName() const override;
    bool IsLinkedAccount(const char* accountType) const override;
    bool IsTokenExpired(const char* service) const override;
    void Merge(const char* authToken, const Gantry::UserMergeDone& done) override;
    void ShouldMerge(Gantry::User* other, const Gantry::UserMergeAnswer& answer) override;
    void AddSyncListener(const Gantry::UserSyncListener& listener) override;
    void RemoveSyncListener(const Gantry::UserSyncListener& listener) override;
    void AddSyncDoneListener(const Gantry::UserSyncDoneListener& listener) override;
    void RemoveSyncDoneListener(const Gantry::UserSyncDoneListener& listener) override;

    Orbwire::User* GetLibraryUser() const { return libraryUser_.Get(); }
    Gantry::User* GetUser() const { return user_; }
    int32_t GetSyncRetryCount() const { return syncRetryCount_; }
    bool IsGuestLoginPending() const { return guestLogin_.Get() != nullptr; }
    int64_t GetRetryAt() const { return retryAt_; }

    void StartSession();
    void StartGuestLogin();

    // The library user's reports (through the listener).
    void OnSync(int32_t code, const char* message);
    void OnRegistered(int32_t code);
    void OnLinkedFacebook(int32_t code);
    void OnAuthTokenCleared();
    void OnShouldMerge(bool shouldMerge);
    void OnMerge(int32_t code, const char* message);

private:
    void DropLibraryUser();
    void ClearGuestFlag();
    void NotifySyncListeners(int32_t code, const char* message);
    // Ends the guest login; true when this update must stop here.
    bool FinishGuestLogin();

    Provider_Orbwire* provider_;
    Gantry::User* user_ = nullptr;
    Orbwire::RefPtr<Orbwire::User> libraryUser_;
    Orbwire::RefPtr<UserComponentListener> listener_;
    Orbwire::RefPtr<Orbwire::AuthRequest> guestLogin_;
    std::vector<Gantry::UserSyncDoneListener> syncDoneListeners_;
    std::vector<Gantry::UserSyncListener> syncListeners_;
    Gantry::UserMergeDone mergeCallback_;
    Gantry::UserMergeAnswer shouldMergeCallback_;
    int64_t retryAt_ = -1;
    int32_t syncRetryCount_ = 0;
};
