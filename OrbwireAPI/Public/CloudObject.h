// Cloud objects: named documents the service keeps per owner and object id,
// each a local data store. A user's own objects travel with its
// synchronisation; other players' objects are fetched and updated with the
// "cloudObject" requests here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/DataStore.h"
#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class FriendUser;

class Client;
class CloudObjects;
class TransactionGroup;

// Codes of OnCloudObjectsResult.
enum class CloudObjectsCode : int32_t { kDone = 0, kRefused = 3, kFailed = 4 };

class CloudObjectKind : public RefCounted {
public:
    // Key of the friends' access level.
    static constexpr int32_t kFriendsAccess = 1;

    bool IsOwnedByUser() const { return ownedByUser_; }
    void SetOwnedByUser(bool owned) { ownedByUser_ = owned; }
    // Stored for the catalogue; nothing in the library consults them.
    const std::map<int32_t, uint32_t>& GetAccessLevels() const { return access_; }
    void SetAccessLevel(int32_t key, uint32_t level) { access_[key] = level; }

private:
    ~CloudObjectKind() override = default;
    bool ownedByUser_ = false;
    std::map<int32_t, uint32_t> access_;
};

class ICloudObjectsListener : public RefCounted {
public:
    // message is null on success.
    virtual void OnCloudObjectsResult(CloudObjects* objects, int32_t ticket, CloudObjectsCode code,
                                      const char* message) = 0;
};

class CloudObjectProvider;

class CloudObjects : public RefCounted {
public:
    CloudObjects(Client* client, CloudObjectProvider* provider, IUser* user);

    virtual void AddListener(ICloudObjectsListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(ICloudObjectsListener* l) { listeners_.Remove(l); }
    virtual void Update() {}
    // The user's own object (tracked), reference added; null without an
    // account id or for an id the catalogue does not define.
    virtual LocalDataStore* GetObject(const char* objectId);
    // Another player's object (not tracked), found by the record's
    // "orbwireId"; reference added, null when the record has none.
    virtual LocalDataStore* GetFriendObject(FriendUser* record, const char* objectId);
    virtual void RefreshObject(LocalDataStore* object, int32_t* ticket);
    virtual void UpdateObjects(LocalDataStore* const* objects, int32_t count, int32_t* ticket);

    // The store kept for the pair, made when the catalogue knows the object
    // id; reference added, or null.
    LocalDataStore* GetStore(const std::string& ownerId, const std::string& objectId, bool tracked);
    // {owner id: {object id: server object}}: rebases each store.
    void ApplyServerObjects(const Value& objectData);
    // For the synchronisation request: writes the crc of every tracked store
    // into cloudObjectData and gathers their pending edits into one new group
    // (one reference), or null when no store had edits. A journal an earlier
    // synchronisation took and did not settle is settled first.
    TransactionGroup* CollectPendingEdits(Value& cloudObjectData,
                                          const std::function<bool(uint32_t)>& isGroupListed);
    // Once the group is written with the transaction lists.
    void SettleHandedJournals(const std::function<bool(uint32_t)>& isGroupListed);
    IUser* GetUser() const { return user_.Get(); }

protected:
    ~CloudObjects() override;

private:
    void Send(const char* method, const Value& entries, int32_t ticket);
    void OnReply(Request& request, Value* error, Value* result);
    void Notify(int32_t ticket, CloudObjectsCode code, const char* message);
    static void AppendEntry(Value& entries, LocalDataStore* object);

    ListenerSet<ICloudObjectsListener> listeners_;
    Client* client_;
    CloudObjectProvider* provider_;
    RefPtr<IUser> user_;
    std::map<std::string, std::map<std::string, RefPtr<LocalDataStore>>> objects_;
};

class ICloudObjectProviderListener : public RefCounted {};

class CloudObjectProvider : public RefCounted {
public:
    explicit CloudObjectProvider(Client* client) : client_(client) {}

    virtual void AddListener(ICloudObjectProviderListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(ICloudObjectProviderListener* l) { listeners_.Remove(l); }
    virtual void Update() {}
    // The user's objects, made on first request; reference added; null for
    // a null user.
    virtual CloudObjects* GetCloudObjects(IUser* user);

    // Reads the "CloudObjects" catalogue: {object id: {"owner": "user",
    // "access": {"friends": level}}}.
    void LoadKinds(const Value& catalogue);
    // No reference added; null for an id the catalogue does not name.
    CloudObjectKind* FindKind(const std::string& objectId) const;
    // Drops the users' containers (the client going away).
    void Clear();

private:
    ~CloudObjectProvider() override = default;

    ListenerSet<ICloudObjectProviderListener> listeners_;
    Client* client_;
    std::map<std::string, RefPtr<CloudObjectKind>> kinds_;
    std::map<IUser*, std::pair<RefPtr<IUser>, RefPtr<CloudObjects>>> users_;
};

}  // namespace Orbwire
