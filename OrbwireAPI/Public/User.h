// One player account on the device: its files (local data with the token,
// profile, confirmed game data, three transaction lists), the data view the
// game reads, the account requests and the synchronisation with the service.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;
class DataFile;
class LuaReference;
class Request;
class TransactionGroup;
class TransactionLedger;
class TransactionList;

// Names of the user's files in its folder.
inline constexpr const char* kUserLocalDataName = "UserLocalData.json";
inline constexpr const char* kUserProfileName = "UserProfileData.json";
inline constexpr const char* kUserDataName = "UserData.json";

class User : public IUser {
public:
    // Made by the client only: a known GUID, or a fresh one.
    User(Client* client, const std::string& guid);
    explicit User(Client* client);

    void AddListener(IUserListener* listener) override { listeners_.Add(listener); }
    void RemoveListener(IUserListener* listener) override { listeners_.Remove(listener); }
    const char* GetGUID() const override { return guid_.c_str(); }
    const char* GetOrbwireID() const override;
    const char* GetDisplayName() const override;
    bool IsRegisteredUser() const override;
    void SetMeta(const char* key, const char* value) override;
    const char* GetMeta(const char* key) override;
    bool HasMeta(const char* key) override;
    bool HasQueuedObject() const override { return !queue_.empty(); }
    void PushQueuedObject(RefCounted* object) override;
    RefCounted* PopQueuedObject() override;
    const char* GetCountryCode() const override;
    const char* GetEmail() const override;
    const char* GetUsername() const override;
    const char* GetCountry() const override;
    const char* GetAuthToken() const override;
    bool IsValid() const override { return true; }
    bool IsAuthenticated() const override;
    void ClearAuthToken() override;
    bool SetAuthentication(const char* authToken, const char* orbwireId, bool isMember) override;
    void Sync() override;
    void ScheduleSync(int32_t seconds) override;
    void ChangeEmail(const char* email) override;
    void ChangePassword(const char* first, const char* second) override;
    void ChangeDisplayName(const char* name) override;
    void ChangeEmailSubscriptions(bool first, bool second) override;
    void Register(const char* first, const char* second, const char* third, bool fourth, bool fifth) override;
    void LinkFacebook(const char* fbauth, const char* expiresIn) override;
    void LinkOAuth(const char* service, const char* accessToken, const char* refreshToken,
                   const char* expiresIn) override;
    void RenewToken(const char* service, const char* accessToken, const char* refreshToken,
                    const char* expiresIn) override;
    bool IsTokenExpired(const char* service) const override;
    void BeginTransaction() override;
    void EndTransaction() override;
    bool IsLinkedAccount(const char* accountType) const override;
    int32_t GetLinkedAccountCount() const override;
    const char* GetLinkedAccount(int32_t index) const override;
    const char* GetLinkedAccountId(const char* accountType) const override;
    bool IsSubscribed(const char* name) const override;
    void ShouldMerge(const char* otherOrbwireId, const char* otherAuthToken) override;
    void Merge(const char* otherAuthToken) override;

    // The data view: confirmed data with every sent, pending and open group on top.
    Value* GetData();
    // Reference added, or null.
    TransactionGroup* GetOpenTransaction();
    void RefreshView();
    // Scheduled synchronisations; the client calls it every update.
    void Update();
    // A "sync" result, also from a login or merge reply.
    void ApplySyncReply(Value* error, Value* result);
    void ApplyServerUserData(Value* userData);
    // Clears the token when the error is "invalid token" or "user not found".
    void ClearTokenOnAuthError(const Value* error);

    Client* GetClient() const { return client_; }
    // The fields scripts keep on this user (null without a script host).
    LuaReference* GetScriptTable() const { return scriptTable_.Get(); }
    bool IsSyncInFlight() const { return syncInFlight_; }
    bool IsSyncScheduled() const { return syncScheduled_; }
    TransactionList& GetPendingList();
    TransactionList& GetSentList();
    TransactionList& GetVerifiedList();
    // The transaction group is in one of the three lists.
    bool IsTransactionGroupListed(uint32_t id) const;
    Value* GetProfile();
    Value* GetLocalData();
    Value* GetServerUserData();
    // Saves the local data, profile, user data and the three lists.
    void SaveAll();
    // The client is going: listeners that hold the user (a login or merge
    // question still waiting) must not keep it alive past it.
    void DropListeners() { listeners_.Clear(); }

    template <typename Call>
    void NotifyListeners(Call&& call) {
        listeners_.Notify(call);
    }

private:
    ~User() override;
    void Load();
    // A text member of a file's object, or null.
    static const char* TextMember(const DataFile* file, const char* name);
    const Value* ProfileMember(const char* name) const;
    const Value* FindMeta(const char* key);
    // Common part of the account requests: token, device, then the caller's
    // parameters, then the build id.
    Request BeginAccountRequest(const char* method);
    void SendAccountRequest(Request& request, void (User::*handler)(Request&, Value*, Value*));
    void OnChangeEmailReply(Request&, Value* error, Value* result);
    void OnChangePasswordReply(Request&, Value* error, Value* result);
    void OnChangeDisplayNameReply(Request&, Value* error, Value* result);
    void OnChangeEmailSubscriptionsReply(Request&, Value* error, Value* result);
    void OnRegisterReply(Request&, Value* error, Value* result);
    void OnLinkFacebookReply(Request&, Value* error, Value* result);
    void OnLinkOAuthReply(Request&, Value* error, Value* result);
    void OnRenewTokenReply(Request&, Value* error, Value* result);
    // Reports an account reply; on an error also clears the token when the
    // service no longer knows it. True on success.
    bool ReportAccountReply(Value* error, void (IUserListener::*notification)(IUser*, int32_t, const char*));
    Request BeginGameRequest(const char* method);
    void BuildSyncParams(Value& params);
    void OnSyncReply(Request&, Value* error, Value* result);
    void OnMergeReply(Request&, Value* error, Value* result);

    ListenerSet<IUserListener> listeners_;
    Client* client_;
    RefPtr<LuaReference> scriptTable_;
    std::string guid_;
    RefPtr<DataFile> localData_;
    RefPtr<DataFile> profile_;
    RefPtr<DataFile> userData_;
    // The open group, the three lists and the data view.
    std::unique_ptr<TransactionLedger> ledger_;
    std::vector<RefPtr<RefCounted>> queue_;
    bool syncInFlight_ = false;
    bool syncScheduled_ = false;
    int64_t syncDueTime_ = 0;
    std::set<std::string> expiredTokens_;
};

}  // namespace Orbwire
