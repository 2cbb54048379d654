/*
 * Gives the engine access to a user's two friend lists, global and product family, as adapters
 * around the library's friend records. The public calls come in pairs that differ only in the Kind
 * they pass to one shared method, and each Kind has its own cache of adapters keyed by user id and
 * list index. Lookups fill that cache, while clearing and refreshing empty it, so adapter pointers
 * must not be kept across those calls. Refreshes and picture downloads answer later through
 * one-shot listeners that remove themselves from the library object.
 */
#include "providers/Provider_Orbwire/FriendsService_Orbwire.h"

#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/User.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Orbwire/CloudService_Orbwire.h"
#include "providers/Provider_Orbwire/Provider_Orbwire.h"

// ---- FriendUser_Orbwire ------------------------------------------------------

FriendUser_Orbwire::~FriendUser_Orbwire() {
    // A listener may still be registered with the record, or be held by someone else, when its
    // adapter goes. Cutting both links keeps a late picture notice from reaching a destroyed
    // adapter.
    for (const Orbwire::RefPtr<ProfilePictureListener>& listener : pictureListeners_) {
        listener->Detach();
        if (record_) record_->RemoveListener(listener.Get());
    }
}

const char* FriendUser_Orbwire::GetId(const char* key) const {
    return record_ && key != nullptr ? record_->GetId(key) : nullptr;
}

const char* FriendUser_Orbwire::GetProfilePicturePath() const {
    return record_ ? record_->GetProfilePicturePath().c_str() : nullptr;
}

const char* FriendUser_Orbwire::GetDisplayName() const {
    return record_ ? record_->GetDisplayName().c_str() : nullptr;
}

// Each call adds a listener of its own, so two calls made before the picture arrives lead to two
// callbacks. Without a record nothing happens and done is not called.
void FriendUser_Orbwire::DownloadProfilePicture(const FriendPictureCallback& done, bool force) {
    if (!record_) return;
    Orbwire::RefPtr<ProfilePictureListener> listener(new ProfilePictureListener(done, this));
    pictureListeners_.push_back(listener);
    // Registered before the download starts, so that a notice sent during the call is heard too.
    record_->AddListener(listener.Get());
    record_->DownloadProfilePicture(force);
}

bool FriendUser_Orbwire::IsDownloadingProfilePicture() const {
    return record_ && record_->IsDownloadingProfilePicture();
}

bool FriendUser_Orbwire::HasCachedProfilePicture() const {
    return record_ && record_->HasCachedProfilePicture();
}

void ProfilePictureListener::OnProfilePictureChanged(Orbwire::FriendUser* record) {
    if (record == nullptr) return;
    // No adapter is left when the callback has already run or the adapter is gone; all that
    // remains is to leave the record's listeners.
    if (adapter_ == nullptr) {
        record->RemoveListener(this);
        return;
    }
    if (record != adapter_->GetRecord()) return;
    Orbwire::RefPtr<ProfilePictureListener> keep(this);
    FriendUser_Orbwire* adapter = adapter_;
    // Cleared before the callback, so that another notice arriving while it runs takes the branch
    // above and does not call it a second time.
    adapter_ = nullptr;
    callback_.Invoke(adapter, record->GetProfilePicturePath().c_str());
    record->RemoveListener(this);
}

// ---- FriendsLoadedListener -----------------------------------------------------

void FriendsLoadedListener::OnGlobalFriendsLoaded(const char* error, Orbwire::FriendsList* list) {
    // Both lists report through the same listener interface, so a listener lets the other kind's
    // result pass and stays registered for its own.
    if (kind_ == Kind::kGlobal) Loaded(error, list);
}

void FriendsLoadedListener::OnProductFamilyFriendsLoaded(const char* error, Orbwire::FriendsList* list) {
    if (kind_ == Kind::kProductFamily) Loaded(error, list);
}

// Finds the engine user again by the list owner's GUID instead of keeping a pointer from the time
// of the request, so a user who has left meanwhile is not touched.
void FriendsLoadedListener::Loaded(const char* error, Orbwire::FriendsList* list) {
    Orbwire::RefPtr<FriendsLoadedListener> keep(this);
    Gantry::User* user = nullptr;
    if (list != nullptr) {
        Orbwire::RefPtr<Orbwire::IUser> owner = Orbwire::RefPtr<Orbwire::IUser>::Adopt(list->GetUser());
        Gantry::UserStore* store = Gantry::ServiceManager::GetInstance().GetUserStore();
        if (owner && store != nullptr)
            user = store->FindUserByValue(Gantry::kUserValueOrbwireGuid, owner->GetGUID());
    }
    // The user is null when there is no list, the list has no owner, or the store finds nobody
    // with that GUID; the callback has to allow for that.
    callback_.Invoke(error, user);
    // Leaving the list can release the listener's last outside reference; keep holds it until the
    // method ends.
    if (list != nullptr) list->RemoveListener(this);
}

// ---- FriendsService_Orbwire ----------------------------------------------------

FriendsService_Orbwire::~FriendsService_Orbwire() {
    // The adapters go first, while the service still holds the friends provider their records came
    // from.
    globalCache_.clear();
    familyCache_.clear();
    friends_.Reset();
}

// Succeeds even without a client. friends_ then stays empty, and the lookups answer null or 0.
bool FriendsService_Orbwire::Configure() {
    if (client_ != nullptr)
        friends_ = Orbwire::RefPtr<Orbwire::FriendsProvider>::Adopt(client_->GetFriendsProvider());
    return true;
}

const Gantry::AsciiString& FriendsService_Orbwire::GetProviderName() const {
    static const Gantry::AsciiString name(Provider_Orbwire::kName);
    return name;
}

// The library user is both the one asking and, by its GUID, the owner of the list, so this is the
// user's own list. Empty without a library user or provider.
Orbwire::RefPtr<Orbwire::FriendsList> FriendsService_Orbwire::ListOf(Gantry::User* user) const {
    Orbwire::User* libraryUser = LibraryUserOf(user);
    if (libraryUser == nullptr || !friends_) return Orbwire::RefPtr<Orbwire::FriendsList>();
    return Orbwire::RefPtr<Orbwire::FriendsList>::Adopt(
        friends_->GetFriendsList(libraryUser, libraryUser->GetGUID()));
}

// From index 0 up to the first index never handed out; a friend handed out
// beyond that gap stays.
void FriendsService_Orbwire::ClearCache(Cache& cache, Gantry::User* user) {
    // The user must not be null here. Clear checks that itself; Refresh is covered because ListOf
    // gives no list for a null user.
    const std::string id = user->GetId();
    for (int32_t index = 0;; ++index) {
        auto found = cache.find({id, index});
        if (found == cache.end()) return;
        // Erasing destroys the adapter, so a pointer that Get handed out for this index is
        // dangling from here on.
        cache.erase(found);
    }
}

void FriendsService_Orbwire::Clear(Kind kind, Gantry::User* user) {
    if (user == nullptr) return;
    // The cache is emptied before the list is looked up, so a user who has no library account any
    // more still loses the cached friends. Refresh does it the other way round and keeps the cache
    // when there is no list.
    ClearCache(CacheOf(kind), user);
    Orbwire::RefPtr<Orbwire::FriendsList> list = ListOf(user);
    if (!list) return;
    if (kind == Kind::kGlobal)
        list->ClearGlobalFriends();
    else
        list->ClearProductFamilyFriends();
}

void FriendsService_Orbwire::ClearGlobalFriends(Gantry::User* user) {
    Clear(Kind::kGlobal, user);
}
void FriendsService_Orbwire::ClearProductFamilyFriends(Gantry::User* user) {
    Clear(Kind::kProductFamily, user);
}

void FriendsService_Orbwire::Refresh(Kind kind, Gantry::User* user) {
    Orbwire::RefPtr<Orbwire::FriendsList> list = ListOf(user);
    if (!list) return;
    ClearCache(CacheOf(kind), user);
    // The listener keeps the callback current now; one set later is for later refreshes.
    const Gantry::FriendsLoadedCallback& callback =
        kind == Kind::kGlobal ? m_globalCallback : m_familyCallback;
    Orbwire::RefPtr<FriendsLoadedListener> listener(new FriendsLoadedListener(kind, callback));
    // Added before the refresh starts, so that a result delivered during the call reaches the
    // listener.
    list->AddListener(listener.Get());
    if (kind == Kind::kGlobal)
        list->RefreshGlobalFriends();
    else
        list->RefreshProductFamilyFriends();
}

void FriendsService_Orbwire::RefreshGlobalFriends(Gantry::User* user) {
    Refresh(Kind::kGlobal, user);
}
void FriendsService_Orbwire::RefreshProductFamilyFriends(Gantry::User* user) {
    Refresh(Kind::kProductFamily, user);
}

int32_t FriendsService_Orbwire::Count(Kind kind, Gantry::User* user) {
    Orbwire::RefPtr<Orbwire::FriendsList> list = ListOf(user);
    if (!list) return 0;
    return kind == Kind::kGlobal ? list->GetGlobalFriendCount() : list->GetProductFamilyFriendCount();
}

int32_t FriendsService_Orbwire::GetGlobalFriendCount(Gantry::User* user) {
    return Count(Kind::kGlobal, user);
}
int32_t FriendsService_Orbwire::GetProductFamilyFriendCount(Gantry::User* user) {
    return Count(Kind::kProductFamily, user);
}

// The service owns the adapter it returns. While its entry stays cached, the same kind, user and
// index give the same pointer without asking the library again.
Gantry::IFriendUser* FriendsService_Orbwire::Get(Kind kind, Gantry::User* user, int32_t index) {
    if (user == nullptr || LibraryUserOf(user) == nullptr || !friends_) return nullptr;
    Cache& cache = CacheOf(kind);
    const auto key = std::make_pair(std::string(user->GetId()), index);
    auto found = cache.find(key);
    if (found != cache.end()) return found->second.get();
    Orbwire::RefPtr<Orbwire::FriendsList> list = ListOf(user);
    if (!list) return nullptr;
    Orbwire::RefPtr<Orbwire::FriendUser> record = Orbwire::RefPtr<Orbwire::FriendUser>::Adopt(
        kind == Kind::kGlobal ? list->GetGlobalFriend(index) : list->GetProductFamilyFriend(index));
    // An index without a friend is not cached, so a later call asks the list again.
    if (!record) return nullptr;
    auto adapter = std::make_unique<FriendUser_Orbwire>(record.Get());
    Gantry::IFriendUser* result = adapter.get();
    cache.emplace(key, std::move(adapter));
    return result;
}

Gantry::IFriendUser* FriendsService_Orbwire::GetGlobalFriend(Gantry::User* user, int32_t index) {
    return Get(Kind::kGlobal, user, index);
}
Gantry::IFriendUser* FriendsService_Orbwire::GetProductFamilyFriend(Gantry::User* user, int32_t index) {
    return Get(Kind::kProductFamily, user, index);
}

// Walks the list from the front and returns the first friend whose id under key equals value
// exactly, case included. A friend without an id under that key is passed over.
Gantry::IFriendUser* FriendsService_Orbwire::Find(Kind kind, Gantry::User* user, const char* key,
                                                  const char* value) {
    Orbwire::RefPtr<Orbwire::FriendsList> list = ListOf(user);
    if (!list || key == nullptr || value == nullptr) return nullptr;
    for (int32_t i = 0;; ++i) {
        // The count is read again each time round: a list may change under us.
        const int32_t count =
            kind == Kind::kGlobal ? list->GetGlobalFriendCount() : list->GetProductFamilyFriendCount();
        if (i >= count) break;
        Orbwire::RefPtr<Orbwire::FriendUser> record = Orbwire::RefPtr<Orbwire::FriendUser>::Adopt(
            kind == Kind::kGlobal ? list->GetGlobalFriend(i) : list->GetProductFamilyFriend(i));
        const char* id = record ? record->GetId(key) : nullptr;
        // The match is returned through Get, so it is cached and owned like a friend asked for by
        // index; the records looked at on the way get no adapter.
        if (id != nullptr && std::strcmp(id, value) == 0) return Get(kind, user, i);
    }
    return nullptr;
}

Gantry::IFriendUser* FriendsService_Orbwire::FindGlobalFriend(Gantry::User* user, const char* key,
                                                              const char* value) {
    return Find(Kind::kGlobal, user, key, value);
}
Gantry::IFriendUser* FriendsService_Orbwire::FindProductFamilyFriend(Gantry::User* user, const char* key,
                                                                     const char* value) {
    return Find(Kind::kProductFamily, user, key, value);
}
