// The service interfaces through which the engine and the game reach outside
// services. Each names itself through kInterfaceName; operations have
// harmless defaults so that a provider implements only what it offers.
// ITimeService, ISettingService and ILeaguesService live in headers of their own.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ValueRef.h"
#include "engine/core/events/Delegate.h"
#include "engine/core/memory/RefCountedBase.h"
#include "engine/platform/events/Notifications.h"
#include "engine/services/Service.h"

namespace Gantry {

class ILeaderboard;
class User;

// The link's parameters, name to value.
using DeepLinkHandler = Delegate1<void, const std::map<std::string, std::string>&>;

class IDeepLinkService : public Service {
public:
    static constexpr const char* kInterfaceName = "IDeepLinkService";
    virtual void SetLinkHandler(const DeepLinkHandler& /*handler*/) {}
};

// Receives a parsed push notification.
using NotificationHandler = Delegate1<void, const NotificationPayload&>;

class IPushService : public Service {
public:
    static constexpr const char* kInterfaceName = "IPushService";
    virtual void StartSession() {}
    virtual void EndSession() {}
    virtual void Register() {}
    virtual void Unregister() {}
    virtual void SendEvent(const char* /*eventType*/, const char* /*eventName*/) {}
    virtual void SendUserPush(const char* /*recipient*/, const char* /*message*/) {}
    // A push to another player carrying the payload's alert and options; the
    // recipient's "orbwireId" value names the player.
    virtual void SendUserPushWithOptions(const User* /*recipient*/, const NotificationPayload& /*payload*/) {}
    virtual bool IsSending() { return false; }
    virtual void SetNotificationHandler(const NotificationHandler& /*handler*/) {}
    // Copies the last received notification; false when none.
    virtual bool GetLastNotification(NotificationPayload& /*payload*/) { return false; }
};

class IAnalyticsService : public Service {
public:
    static constexpr const char* kInterfaceName = "IAnalyticsService";
    virtual void TrackInstall() {}
    virtual bool IsTracking() { return false; }
    virtual void TrackUserInfo() {}
};

// Called with a status code; 3 when the leaderboard is unknown.
using ScoreCallback = Delegate1<void, int32_t>;

class ILeaderboardService : public Service {
public:
    static constexpr const char* kInterfaceName = "ILeaderboardService";
    static const AsciiString kAscendingOrder;
    static const AsciiString kTimeSpan;
    static const AsciiString kFriendsOnly;
    static const AsciiString kIncludeFriendsWithNoScore;

    virtual void SubmitScore(User* /*user*/, const char* /*leaderboard*/, int64_t /*score*/,
                             const ScoreCallback& /*done*/) {}
    virtual void SubmitScoreWithText(User* /*user*/, const char* /*leaderboard*/, int64_t /*score*/,
                                     const char* /*text*/, const ScoreCallback& /*done*/) {}
    // The service's leaderboard of that id, kept by the service; null when
    // it knows none.
    virtual ILeaderboard* GetLeaderboard(const char* /*id*/) { return nullptr; }
};

class Achievement {
public:
    virtual ~Achievement() = default;
    virtual const char* GetId() const = 0;
};

// Receives the id of an achievement that changed.
using AchievementHandler = Delegate1<void, const char*>;

class IAchievementService : public Service {
public:
    static constexpr const char* kInterfaceName = "IAchievementService";
    virtual void SetAchievementHandler(const AchievementHandler& handler) { m_handler = handler; }
    virtual void SyncAchievements(User* /*user*/) {}
    virtual void AddAchievementProgress(User* /*user*/, const char* /*id*/, int32_t /*amount*/) {}
    virtual void SetAchievementProgress(User* /*user*/, const char* /*id*/, int32_t /*value*/) {}
    virtual void UnlockAchievement(User* /*user*/, const char* /*id*/, bool /*announce*/) {}
    virtual void AddAchievementListener(const AchievementHandler& /*listener*/) {}
    virtual void RemoveAchievementListener(const AchievementHandler& /*listener*/) {}
    virtual bool IsLoaded() { return false; }
    virtual int32_t GetAchievementCount() { return 0; }
    virtual bool GetAchievementProgress(User* /*user*/, const char* /*id*/, int32_t& /*value*/) {
        return false;
    }
    virtual const Achievement* GetAchievementAt(int32_t /*index*/) { return nullptr; }

    const AchievementHandler& GetAchievementHandler() const { return m_handler; }

protected:
    AchievementHandler m_handler;
};

using ServiceChangeListener = Delegate0<void>;

class IInventoryService : public Service {
public:
    static constexpr const char* kInterfaceName = "IInventoryService";
    virtual void AddListener(const ServiceChangeListener& /*listener*/) {}
    virtual void RemoveListener(const ServiceChangeListener& /*listener*/) {}
    // 0 when the user has no online account.
    virtual int32_t GetItemCount(User* /*user*/) { return 0; }
    virtual const char* GetItemKey(User* /*user*/, int32_t /*index*/) { return nullptr; }
    virtual int32_t GetItemQuantity(User* /*user*/, const char* /*itemKey*/) { return 0; }
    // Adds delta to the user's count of the item; the new count.
    virtual int32_t ModifyItemCount(User* /*user*/, const char* /*itemKey*/, int32_t /*delta*/) { return 0; }
    // Refreshes the inventory after a store purchase.
    virtual void UpdateInventory() {}
};

class StoreItem;

// One price of a store item: an amount in each of its currencies.
class IStorePrice {
public:
    virtual ~IStorePrice() = default;
    virtual int32_t GetCurrencyCount() const = 0;
    // Null out of range.
    virtual const char* GetCurrencyId(int32_t index) const = 0;
    // False when the price does not name the currency.
    virtual bool GetAmount(const char* currency, int32_t& amount) const = 0;
};

class IStorePurchase {
public:
    enum State : int32_t { kNone = 0, kInitiated = 1, kSucceeded = 2, kFailed = 3 };

    virtual ~IStorePurchase() = default;
    virtual StoreItem* GetItem() const = 0;
    virtual User* GetUser() const { return nullptr; }
    // The currency or product the purchase was made for; empty with a price.
    virtual const char* GetProductId() const { return ""; }
    // The price chosen, or null.
    virtual const IStorePrice* GetPrice() const { return nullptr; }
    virtual const char* GetFailureReason() const { return ""; }
    virtual int32_t GetState() const { return kNone; }
    bool IsFinished() const { return GetState() == kSucceeded || GetState() == kFailed; }
    // How a purchase service reports its progress; a purchase that tracks
    // nothing may ignore both.
    virtual void SetState(int32_t /*state*/) {}
    virtual void SetError(const char* /*message*/) {}
    // A platform store's purchases are marked so that their progress is
    // reported (kPlatformStorePurchase).
    static constexpr int32_t kVirtualCurrencyPurchase = 1;
    static constexpr int32_t kPlatformStorePurchase = 2;
    virtual void SetPurchaseKind(int32_t /*kind*/) {}
};

// (item, product id, details: the localised price text, or null when unknown).
using ProductDetailsCallback = Delegate<void(StoreItem*, const char*, const char*)>;
// (result or null, status); status 2 means completed.
using StorePurchaseCallback = Delegate2<void, IStorePurchase*, int32_t>;

// One item the store service offers.
class StoreItem : public virtual RefCountedBase {
public:
    static constexpr int32_t kRealMoney = 2;
    static constexpr int32_t kPurchaseCompleted = 2;

    virtual const char* GetId() const = 0;
    virtual const char* GetName() const = 0;
    virtual int32_t GetTagCount() const = 0;
    virtual const char* GetTag(int32_t index) const = 0;
    virtual ValueRef GetMetadata() const = 0;
    // 1 for one-off items.
    virtual int32_t GetMaxCount() const = 0;
    // 0 to 3; kRealMoney goes through the purchase service.
    virtual int32_t GetPaymentKind() const = 0;
    // Asks the purchase service that sells the product for its details; the
    // callback hears nothing when no service sells it.
    virtual void RequestProductDetails(const char* productId, const ProductDetailsCallback& done) = 0;
    // A null currency means the item's only currency.
    virtual void Purchase(User* user, const char* currency, const StorePurchaseCallback& done) = 0;
    // The item's product code in a platform store ("Apple"), or null.
    virtual const char* GetSku(const char* /*store*/) const { return nullptr; }
    // The amount of the first price naming the currency; -1 when none does.
    virtual int32_t GetCostInCurrency(const char* /*currency*/) const { return -1; }
    // A platform-store transaction no pending purchase asked for (a restore):
    // the item records a succeeded purchase of itself for it, which credits
    // its goods the usual way.
    virtual void RecordPlatformPurchase(const char* /*store*/, const char* /*transactionId*/) {}
};

class IBankService : public Service {
public:
    static constexpr const char* kInterfaceName = "IBankService";
    virtual void AddListener(const ServiceChangeListener& /*listener*/) {}
    virtual void RemoveListener(const ServiceChangeListener& /*listener*/) {}
    // 0 for a user without an online account or an unknown currency.
    virtual int32_t GetBalance(User* /*user*/, const char* /*currency*/) { return 0; }
    // The balance after the change.
    virtual int32_t ModifyBalance(User* /*user*/, const char* /*currency*/, int32_t /*delta*/) { return 0; }
    virtual int32_t GetCurrencyCount() { return 0; }
    // The empty text out of range.
    virtual const char* GetCurrencyId(int32_t /*index*/) { return ""; }
};

// A category of the older catalogue format: the items filed under one tag.
class IStoreCategory {
public:
    virtual ~IStoreCategory() = default;
    virtual int32_t GetItemCount() = 0;
    virtual StoreItem* GetItem(int32_t index) = 0;
    virtual StoreItem* GetItemById(const char* id) = 0;
    virtual const char* GetCategoryId() const = 0;
};

class IStoreService : public Service {
public:
    static constexpr const char* kInterfaceName = "IStoreService";
    virtual void AddListener(const ServiceChangeListener& /*listener*/) {}
    virtual void RemoveListener(const ServiceChangeListener& /*listener*/) {}
    virtual int32_t GetItemCount() { return 0; }
    virtual StoreItem* GetItem(int32_t /*index*/) { return nullptr; }
    virtual StoreItem* FindItem(const char* /*name*/) { return nullptr; }
    virtual IStoreCategory* GetCategory(const char* /*id*/) { return nullptr; }
    virtual int32_t GetItemGroupCount() { return 0; }
    virtual const char* GetItemGroupIdByIndex(int32_t /*index*/) { return nullptr; }
    // 0 for an unknown group.
    virtual int32_t GetItemGroupItemCount(const char* /*group*/) { return 0; }
    virtual StoreItem* GetItemGroupItem(const char* /*group*/, int32_t /*index*/) { return nullptr; }
    // One price the user can pay in full is enough; real-money items always are.
    virtual bool CanAfford(User* /*user*/, StoreItem* /*item*/) { return false; }
    // The first item whose product code in the store equals the SKU, or null.
    virtual StoreItem* FindItemBySku(const char* store, const char* sku) {
        if (sku == nullptr) return nullptr;
        const int32_t count = GetItemCount();
        for (int32_t i = 0; i < count; ++i) {
            StoreItem* item = GetItem(i);
            const char* itemSku = item != nullptr ? item->GetSku(store) : nullptr;
            if (itemSku != nullptr && std::strcmp(itemSku, sku) == 0) return item;
        }
        return nullptr;
    }
};

class IPurchaseService;

class IPurchaseService : public Service {
public:
    static constexpr const char* kInterfaceName = "IPurchaseService";
    static constexpr const char* kNoStoreError = "purchase: no store";
    // Meaningful on the list only; a single service answers null.
    virtual IPurchaseService* GetServiceForCurrency(const char* /*currency*/) { return nullptr; }
    virtual IPurchaseService* GetServiceForCurrencies(const std::vector<AsciiString>& /*currencies*/) {
        return nullptr;
    }
    virtual bool SupportsCurrency(const char* /*currency*/) { return false; }
    virtual bool SupportsCurrencies(const std::vector<AsciiString>& /*currencies*/) { return false; }
    virtual const char* GetStoreName() { return ""; }
    // A service without a store knows no price: it answers at once, with none.
    virtual void RequestProductInfo(StoreItem* item, const char* currency,
                                    const ProductDetailsCallback& done) {
        done.Invoke(item, currency, nullptr);
    }
    // A service without a store fails the purchase at once, so that nothing
    // waits for an answer that cannot come.
    virtual void Purchase(IStorePurchase* purchase) {
        if (purchase == nullptr) return;
        purchase->SetError(kNoStoreError);
        purchase->SetState(IStorePurchase::kFailed);
    }
    // 1 when a restore started, 0 when none could (one is already pending,
    // or the service has no store); the callback hears only a started one.
    virtual int32_t RestorePurchases(const Delegate1<void, int32_t>& /*done*/) { return 0; }
};

using AuthenticationCallback = Delegate1<void, int32_t>;
// A logout ended: whether it failed, a code (0 done, 1 refused by the
// service, 3 nobody to log out) and the service's name.
using LogoutCallback = Delegate<void(bool, int32_t, const char*)>;

class IAuthenticationService : public Service {
public:
    static constexpr const char* kInterfaceName = "IAuthenticationService";
    virtual void Request(const char* /*what*/) {}
    virtual void RequestWithCallback(const char* /*what*/, const char* /*argument*/,
                                     const AuthenticationCallback& /*done*/) {}
    // 3: no answer.
    virtual int32_t QueryStatus(const char* /*what*/, const char* /*argument*/) { return 3; }
    // Logs the user's registered online account out; the callback is called once.
    virtual void Logout(User* /*user*/, const LogoutCallback& /*done*/) {}
};

using FriendsHandler = Delegate1<void, int32_t>;
// (error text or null on success, the user whose list arrived or null).
using FriendsLoadedCallback = Delegate2<void, const char*, User*>;

class IFriendUser;

class IFriendsService : public Service {
public:
    static constexpr const char* kInterfaceName = "IFriendsService";
    virtual void SetFriendsHandler(const FriendsHandler& handler) { m_friendsHandler = handler; }
    virtual void SetFriendRequestHandler(const FriendsHandler& handler) { m_requestHandler = handler; }

    // The callbacks a refresh started later reports to (each refresh keeps
    // the one current when it started).
    virtual void SetGlobalFriendsCallback(const FriendsLoadedCallback& callback) {
        m_globalCallback = callback;
    }
    virtual void SetProductFamilyFriendsCallback(const FriendsLoadedCallback& callback) {
        m_familyCallback = callback;
    }
    virtual void ClearFriends(User* user) {
        ClearGlobalFriends(user);
        ClearProductFamilyFriends(user);
    }
    virtual void ClearGlobalFriends(User* /*user*/) {}
    virtual void ClearProductFamilyFriends(User* /*user*/) {}
    virtual void RefreshGlobalFriends(User* /*user*/) {}
    virtual void RefreshProductFamilyFriends(User* /*user*/) {}
    virtual int32_t GetGlobalFriendCount(User* /*user*/) { return 0; }
    virtual int32_t GetProductFamilyFriendCount(User* /*user*/) { return 0; }
    // Friends stay with the service until their list is cleared or refreshed.
    virtual IFriendUser* GetGlobalFriend(User* /*user*/, int32_t /*index*/) { return nullptr; }
    virtual IFriendUser* GetProductFamilyFriend(User* /*user*/, int32_t /*index*/) { return nullptr; }
    virtual IFriendUser* FindGlobalFriend(User* /*user*/, const char* /*key*/, const char* /*value*/) {
        return nullptr;
    }
    virtual IFriendUser* FindProductFamilyFriend(User* /*user*/, const char* /*key*/, const char* /*value*/) {
        return nullptr;
    }

    const FriendsLoadedCallback& GetGlobalFriendsCallback() const { return m_globalCallback; }
    const FriendsLoadedCallback& GetProductFamilyFriendsCallback() const { return m_familyCallback; }

protected:
    FriendsHandler m_friendsHandler;
    FriendsHandler m_requestHandler;
    FriendsLoadedCallback m_globalCallback;
    FriendsLoadedCallback m_familyCallback;
};

using NewsHandler = Delegate1<void, int32_t>;

// One news item of a user. Kinds: 0 none, 1 text, 2 image.
class NewsItem {
public:
    enum Kind : int32_t { kNoKind = 0, kText = 1, kImage = 2 };
    virtual ~NewsItem() = default;
    virtual const char* GetTitle() const = 0;
    // An image item's text is the local path of its picture once downloaded.
    virtual const char* GetText() const = 0;
    virtual int32_t GetType() const = 0;
    virtual const char* GetId() const = 0;
    virtual bool IsExpired() const = 0;
    virtual void MarkRead() = 0;
    virtual bool IsRead() const = 0;
    virtual int64_t GetPublished() const = 0;
    virtual bool IsImageReady() const = 0;
    virtual bool IsImageRequested() const = 0;
    // The link of the region holding the point, or null.
    virtual const char* GetLinkAt(float x, float y) const = 0;
    virtual int32_t GetLinkRegionCount() const = 0;
    virtual const char* GetLinkRegion(int32_t index, float& x, float& y, float& width,
                                      float& height) const = 0;
    // Called once when the item's picture is ready.
    virtual void SetImageListener(const Delegate1<void, NewsItem*>& listener) = 0;
};

// (error text or null, the user the news is for or null).
using NewsCallback = Delegate2<void, const char*, User*>;

class INewsService : public Service {
public:
    static constexpr const char* kInterfaceName = "INewsService";
    virtual void SetNewsHandler(const NewsHandler& /*handler*/) {}
    virtual void RequestNews(User* /*user*/) {}
    virtual void RequestUnreadCount(User* /*user*/) {}
    virtual void MarkNewsRead(User* /*user*/) {}
    virtual void SetNewsCallback(const NewsCallback& /*callback*/) {}
    virtual void LoadCachedNews(User* /*user*/) {}
    virtual void SyncNews(User* /*user*/) {}
    virtual void ClearNews(User* /*user*/) {}
    virtual int32_t GetNewsCount(User* /*user*/) { return 0; }
    // The service keeps the item until the next ClearNews.
    virtual NewsItem* GetNewsItem(User* /*user*/, int32_t /*index*/) { return nullptr; }
    virtual void SetCachedNewsCallback(const NewsCallback& /*callback*/) {}
};

// A version service's answer; 0 to 3 are the remote configuration's "update" numbers.
enum UpdateState : int32_t {
    kUpdateNone = 0,
    kUpdateOptional = 1,
    kUpdateForOnline = 2,  // online features need the new version
    kUpdateMandatory = 3,
    kUpdateNoAnswer = 4,  // ask the next version service
};

class IVersionService : public Service {
public:
    static constexpr const char* kInterfaceName = "IVersionService";
    virtual void Check() {}
    // An UpdateState.
    virtual int32_t GetUpdateState() { return kUpdateNoAnswer; }
    // The link to the new build, or null.
    virtual const char* GetUpdateUrl() { return nullptr; }
};

// Interfaces whose lists forward nothing: callers take one service with
// GetService. Their operations come with the providers that implement them.
// What a feed post carries; empty texts are left out of the post.
struct SocialPost {
    std::string message;
    std::string link;
    std::string picture;
    std::string name;
    std::string caption;
    std::string description;
};

// The five texts of the operations no social service here offers.
using SocialTexts = std::array<std::string, 5>;

// Told once how a post ended.
enum SocialResult : int32_t { kSocialNotDone = 0, kSocialCancelled = 1, kSocialDone = 2, kSocialError = 4 };
using SocialCallback = Delegate1<void, int32_t>;

// A friend as the social services know it: an id per service ("facebook").
class SocialFriend {
public:
    virtual ~SocialFriend() = default;
    // Null when the friend has no id on that service.
    virtual const char* GetServiceId(const char* service) const = 0;
};

// An invitation or suggestion sent to friends.
struct SocialRequest {
    std::vector<const SocialFriend*> friends;
    std::string title;
    std::string message;
    const std::map<std::string, std::string>* data = nullptr;  // may be null
    bool frictionless = false;
};

class ISocialService : public Service {
public:
    static constexpr const char* kInterfaceName = "ISocialService";
    // A service that cannot post answers "not done" at once.
    virtual void Post(const SocialPost& /*post*/, const SocialCallback& done) {
        if (done) done(kSocialNotDone);
    }
    virtual void PostImage(const SocialPost& /*post*/, const char* /*imageFile*/,
                           const SocialCallback& done) {
        if (done) done(kSocialNotDone);
    }
    virtual bool CanPostImage() { return false; }
    // Three operations of five texts that no social service here offers.
    virtual void ExtraOperation1(const SocialTexts& /*texts*/, const SocialCallback& done) {
        if (done) done(kSocialNotDone);
    }
    virtual void ExtraOperation2(const SocialTexts& /*texts*/, const SocialCallback& done) {
        if (done) done(kSocialNotDone);
    }
    virtual void ExtraOperation3(const SocialTexts& /*texts*/, const SocialCallback& done) {
        if (done) done(kSocialNotDone);
    }
    virtual void SendRequest(const SocialRequest& /*request*/, const SocialCallback& done) {
        if (done) done(kSocialNotDone);
    }
    virtual void SendSuggestions(const SocialRequest& /*request*/, const SocialCallback& done) {
        if (done) done(kSocialNotDone);
    }
};
// Another player as a service knows them: a friend, or a player of a match.
// Held by the service that handed it out; callers never free it.
class IFriendUser {
public:
    virtual ~IFriendUser() = default;
    // The player's id under that key ("orbwireId", a provider's name), or null.
    virtual const char* GetId(const char* key) const = 0;
    virtual const char* GetProfilePicturePath() const = 0;
    virtual const char* GetDisplayName() const = 0;
    // Called once with (this, picture path) when the picture changed.
    virtual void DownloadProfilePicture(const Delegate2<void, IFriendUser*, const char*>& done,
                                        bool force) = 0;
    virtual bool IsDownloadingProfilePicture() const = 0;
    virtual bool HasCachedProfilePicture() const = 0;
};

class IServiceData;

// (user, document, error text or null on success).
using CloudRefreshCallback = Delegate<void(User*, IServiceData*, const char*)>;
// (user, error text or null on success).
using CloudBatchRefreshCallback = Delegate2<void, User*, const char*>;

// The named data documents of a service's users. Documents stay with the
// service; callers never free them.
class ICloudService : public Service {
public:
    static constexpr const char* kInterfaceName = "ICloudService";
    // Failure texts of the refresh callbacks.
    static constexpr const char* kOffline = "offline";
    static constexpr const char* kInvalidUser = "invalid user";
    static constexpr const char* kInvalidObject = "invalid object";

    // Null for an unknown user or document name.
    virtual IServiceData* GetDocument(User* /*user*/, const char* /*name*/) { return nullptr; }
    virtual IServiceData* GetDocumentOfUser(User* /*user*/, IFriendUser* /*other*/, const char* /*name*/) {
        return nullptr;
    }
    // Exchanges another player's document with the service; the callback is
    // called exactly once.
    virtual void Refresh(User* user, IServiceData* document, const CloudRefreshCallback& done) {
        done.Invoke(user, document, kOffline);
    }
    virtual void RefreshBatch(User* user, IServiceData* const* /*documents*/, int32_t /*count*/,
                              const CloudBatchRefreshCallback& done) {
        done.Invoke(user, kOffline);
    }
};
// Screens of an outside service's own dashboard, shown over the game.
class IDashboardService : public Service {
public:
    static constexpr const char* kInterfaceName = "IDashboardService";
    static constexpr const char* kLeaderboardScreen = "LeaderboardScreen";
    static constexpr const char* kAchievementScreen = "AchievementScreen";
    static constexpr const char* kMatchMakerScreen = "P2PMatchMakerScreen";
    static constexpr const char* kAccountScreen = "AccountScreen";
    using ScreenCallback = Delegate0<void>;

    virtual void SetFirstCallback(const ScreenCallback& /*callback*/) {}
    virtual void SetSecondCallback(const ScreenCallback& /*callback*/) {}
    virtual bool IsScreenSupported(const char* /*screen*/) { return false; }
    // parameter: what the screen shows (a leaderboard id), may be empty.
    virtual void ShowScreen(const char* /*screen*/, const char* /*parameter*/) {}
    virtual void ShowCurrentScreen() {}
    virtual void HideScreen() {}
};
class ILoginService : public Service {
public:
    static constexpr const char* kInterfaceName = "ILoginService";
};
// One local user's asynchronous games, as the service's provider keeps them.
class IAsyncUser {
public:
    virtual ~IAsyncUser() = default;
};
class IAsyncService : public Service {
public:
    static constexpr const char* kInterfaceName = "IAsyncService";
    // The record of that user's asynchronous games, kept by the service; null
    // for a null user or one without an online session.
    virtual IAsyncUser* GetUser(User* user) = 0;
};

}  // namespace Gantry
