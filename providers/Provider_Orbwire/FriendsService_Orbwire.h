// The online user's two friends lists (global friends, and friends in the
// maker's other games) for the engine. Each friend is handed out as one
// FriendUser_Orbwire, kept by the service until that user's list is cleared
// or refreshed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "OrbwireAPI/Public/Friends.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"

namespace Orbwire {
class Client;
}

using FriendPictureCallback = Gantry::Delegate2<void, Gantry::IFriendUser*, const char*>;

class ProfilePictureListener;

// Another player's record as the engine sees it: a friend, a player of a
// match, the owner of a document.
class FriendUser_Orbwire final : public Gantry::IFriendUser {
public:
    // Holds one reference on the record (null allowed).
    explicit FriendUser_Orbwire(Orbwire::FriendUser* record) : record_(record) {}
    // Picture listeners still waiting are taken off the record: they must
    // not call back into a freed adapter.
    ~FriendUser_Orbwire() override;

    const char* GetId(const char* key) const override;
    const char* GetProfilePicturePath() const override;
    const char* GetDisplayName() const override;
    void DownloadProfilePicture(const FriendPictureCallback& done, bool force) override;
    bool IsDownloadingProfilePicture() const override;
    bool HasCachedProfilePicture() const override;

    Orbwire::FriendUser* GetRecord() const { return record_.Get(); }

private:
    Orbwire::RefPtr<Orbwire::FriendUser> record_;
    std::vector<Orbwire::RefPtr<ProfilePictureListener>> pictureListeners_;
};

// Told once that one refresh of a list arrived; the kind says which.
class FriendsLoadedListener final : public Orbwire::IFriendsListListener {
public:
    enum class Kind { kGlobal, kProductFamily };
    FriendsLoadedListener(Kind kind, const Gantry::FriendsLoadedCallback& callback)
        : kind_(kind), callback_(callback) {}
    void OnGlobalFriendsLoaded(const char* error, Orbwire::FriendsList* list) override;
    void OnProductFamilyFriendsLoaded(const char* error, Orbwire::FriendsList* list) override;

private:
    void Loaded(const char* error, Orbwire::FriendsList* list);
    Kind kind_;
    Gantry::FriendsLoadedCallback callback_;
};

// Told once that the record's picture changed.
class ProfilePictureListener final : public Orbwire::IFriendUserListener {
public:
    ProfilePictureListener(const FriendPictureCallback& callback, FriendUser_Orbwire* adapter)
        : callback_(callback), adapter_(adapter) {}
    void OnProfilePictureChanged(Orbwire::FriendUser* record) override;
    void Detach() { adapter_ = nullptr; }

private:
    FriendPictureCallback callback_;
    FriendUser_Orbwire* adapter_;
};

class FriendsService_Orbwire final : public Gantry::IFriendsService {
public:
    explicit FriendsService_Orbwire(Orbwire::Client* client) : client_(client) {}
    ~FriendsService_Orbwire() override;

    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override;

    void ClearGlobalFriends(Gantry::User* user) override;
    void ClearProductFamilyFriends(Gantry::User* user) override;
    void RefreshGlobalFriends(Gantry::User* user) override;
    void RefreshProductFamilyFriends(Gantry::User* user) override;
    int32_t GetGlobalFriendCount(Gantry::User* user) override;
    int32_t GetProductFamilyFriendCount(Gantry::User* user) override;
    Gantry::IFriendUser* GetGlobalFriend(Gantry::User* user, int32_t index) override;
    Gantry::IFriendUser* GetProductFamilyFriend(Gantry::User* user, int32_t index) override;
    Gantry::IFriendUser* FindGlobalFriend(Gantry::User* user, const char* key, const char* value) override;
    Gantry::IFriendUser* FindProductFamilyFriend(Gantry::User* user, const char* key,
                                                 const char* value) override;

private:
    // Adapters handed out, by engine user id and friend index.
    using Cache = std::map<std::pair<std::string, int32_t>, std::unique_ptr<FriendUser_Orbwire>>;
    using Kind = FriendsLoadedListener::Kind;

    // The user's list with a reference for the caller, or null.
    Orbwire::RefPtr<Orbwire::FriendsList> ListOf(Gantry::User* user) const;
    Cache& CacheOf(Kind kind) { return kind == Kind::kGlobal ? globalCache_ : familyCache_; }
    // Every entry of that user, whatever its index.
    void ClearCache(Cache& cache, Gantry::User* user);
    void Clear(Kind kind, Gantry::User* user);
    void Refresh(Kind kind, Gantry::User* user);
    int32_t Count(Kind kind, Gantry::User* user);
    Gantry::IFriendUser* Get(Kind kind, Gantry::User* user, int32_t index);
    Gantry::IFriendUser* Find(Kind kind, Gantry::User* user, const char* key, const char* value);

    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::FriendsProvider> friends_;
    Cache globalCache_;
    Cache familyCache_;
};
