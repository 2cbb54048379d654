// A user's friends: global friends (across the maker's games) and
// product-family friends, fetched from the "friends" service, cached in the
// user's folder, each with a profile picture fetched on demand.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/IUser.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;
class FriendsList;
class User;
class FriendUser;
class Request;

class IFriendsListListener : public RefCounted {
public:
    // error: null on success, else "response failed".
    virtual void OnGlobalFriendsLoaded(const char* error, FriendsList* list) = 0;
    virtual void OnProductFamilyFriendsLoaded(const char* error, FriendsList* list) = 0;
};

class IFriendUserListener : public RefCounted {
public:
    virtual void OnProfilePictureChanged(FriendUser* record) = 0;
};

// Another player as a friends reply describes them.
class FriendUser : public RefCounted {
public:
    explicit FriendUser(Client* client);

    virtual void AddListener(IFriendUserListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IFriendUserListener* l) { listeners_.Remove(l); }
    // "orbwireId" or a provider name; null when absent.
    virtual const char* GetId(const char* key) const;
    virtual const std::string& GetProfilePicturePath() const { return picturePath_; }
    virtual const std::string& GetDisplayName() const { return displayName_; }
    virtual void DownloadProfilePicture(bool force);
    virtual bool IsDownloadingProfilePicture() const { return downloading_; }
    virtual bool HasCachedProfilePicture();

    // From one element of a friends reply: "orbwireId", "displayName",
    // "profileImage" and the text members of "providerIds".
    void Fill(const Value& element);
    const std::string& GetProfileImageUrl() const { return imageUrl_; }

private:
    ~FriendUser() override = default;
    void OnPictureDownloaded(const std::string& path);
    void NotifyPictureChanged();
    std::string PicturePath() const;

    ListenerSet<IFriendUserListener> listeners_;
    Client* client_;
    std::map<std::string, std::string> ids_;
    std::string displayName_;
    std::string imageUrl_;
    std::string picturePath_;
    bool downloading_ = false;
};

class FriendsList : public RefCounted {
public:
    // guid names the user's folder, where the two caches live.
    FriendsList(Client* client, User* user, std::string guid);

    virtual void AddListener(IFriendsListListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IFriendsListListener* l) { listeners_.Remove(l); }
    virtual void Update() {}
    virtual IUser* GetUser();  // reference added
    virtual void RefreshGlobalFriends();
    virtual void RefreshProductFamilyFriends();
    virtual void ClearGlobalFriends() { ClearFriends(global_, true); }
    virtual void ClearProductFamilyFriends() { ClearFriends(product_, true); }
    // Reference added; null out of range.
    virtual FriendUser* GetProductFamilyFriend(int32_t index);
    virtual FriendUser* GetGlobalFriend(int32_t index);
    virtual int32_t GetProductFamilyFriendCount() const { return static_cast<int32_t>(product_.size()); }
    virtual int32_t GetGlobalFriendCount() const { return static_cast<int32_t>(global_.size()); }
    virtual void LoadCachedFriends();
    // Forgets every record, so the next reply fills them afresh.
    virtual void ClearKnownFriends() { known_.clear(); }

private:
    using Records = std::vector<RefPtr<FriendUser>>;

    ~FriendsList() override;
    void Send(const char* method, void (FriendsList::*handler)(Request&, Value*, Value*), bool withBuildId);
    void OnGlobalFriendsReply(Request& request, Value* error, Value* result);
    void OnProductFamilyFriendsReply(Request& request, Value* error, Value* result);
    void OnReply(Records& list, const char* cacheName, bool global, Value* error, Value* result);
    void FillFriends(Records& list, const Value& array);
    void ClearFriends(Records& list, bool forget);
    void SaveCache(const Value& value, const char* fileName);
    bool LoadCache(Value& out, const char* fileName);

    ListenerSet<IFriendsListListener> listeners_;
    Client* client_;
    RefPtr<User> user_;
    std::string guid_;
    std::map<std::string, RefPtr<FriendUser>> known_;
    Records global_;
    Records product_;
};

// The friends provider's listeners; it has no notices of its own yet.
class IFriendsProviderListener : public RefCounted {};

class FriendsProvider : public RefCounted {
public:
    explicit FriendsProvider(Client* client) : client_(client) {}

    virtual void AddListener(IFriendsProviderListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(IFriendsProviderListener* l) { listeners_.Remove(l); }

    virtual void Update() {}
    // The user's list with a reference added, made (and its caches read) on
    // first request. guid names the user's folder.
    virtual FriendsList* GetFriendsList(User* user, const std::string& guid);
    virtual void Initialise() {}

    // Drops every list (the client's shutdown).
    void Clear() { lists_.clear(); }

private:
    ~FriendsProvider() override = default;

    ListenerSet<IFriendsProviderListener> listeners_;
    Client* client_;
    std::map<User*, RefPtr<FriendsList>> lists_;
};

}  // namespace Orbwire
