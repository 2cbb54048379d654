/*
 * Fetches users' news through the library and serves the entries as adapters cached by user and
 * index. Library callbacks arrive at small listeners that answer at most once; the service and the
 * adapters hold references to the sync and image listeners and detach them before going away, so a
 * late callback finds a null pointer. The table of next sync times joins the parts: a sync reply
 * sets a user's entry, MarkRead resets it and SyncNews consults it before sending.
 */
#include "providers/Provider_Orbwire/NewsService_Orbwire.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/User.h"
#include "engine/core/Time.h"
#include "engine/services/ITimeService.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/UserStore.h"

Gantry::User* EngineUserOfGuid(const char* guid) {
    Gantry::UserStore* store = Gantry::ServiceManager::GetInstance().GetUserStore();
    return store != nullptr && guid != nullptr ? store->FindUserByValue(Gantry::kUserValueOrbwireGuid, guid)
                                               : nullptr;
}

namespace {

// The engine user of the news object's owner, or null.
Gantry::User* OwnerOf(Orbwire::News* news) {
    auto owner = Orbwire::RefPtr<Orbwire::User>::Adopt(news != nullptr ? news->GetUser() : nullptr);
    return owner ? EngineUserOfGuid(owner->GetGUID()) : nullptr;
}

}  // namespace

// ---- listeners ------------------------------------------------------------------

void NewsSyncListener::OnNewsUpdated(const char* error, Orbwire::News* news, int32_t ttl) {
    // Null once the service has detached this listener or the first update has been handled; later
    // updates are ignored.
    if (service_ == nullptr) return;
    // OnSyncListenerDone and RemoveListener both drop references to this listener. Without this
    // one it could be destroyed while the method is still running.
    Orbwire::RefPtr<NewsSyncListener> keep = this;
    auto owner = Orbwire::RefPtr<Orbwire::User>::Adopt(news->GetUser());
    // With Now() at 1000 and a ttl of 300 the next sync is due at 1300: SyncNews at 1299 answers
    // without sending, at 1300 it sends.
    if (owner) service_->SetNextSync(owner->GetGUID(), service_->Now() + static_cast<int64_t>(ttl));
    Gantry::User* user = owner ? EngineUserOfGuid(owner->GetGUID()) : nullptr;
    owner.Reset();
    service_->OnSyncListenerDone(this);
    // Cleared before the callback, so an update raised from inside the callback does not answer
    // twice.
    service_ = nullptr;
    if (callback_) callback_(error, user);
    news->RemoveListener(this);
}

void CachedNewsListener::OnNewsUpdated(const char* error, Orbwire::News* news, int32_t /*ttl*/) {
    if (answered_) return;
    answered_ = true;
    if (callback_) callback_(error, OwnerOf(news));
}

void NewsImageListener::OnNewsItemChanged(Orbwire::NewsItem* /*item*/) {
    NewsItem_Orbwire* adapter = adapter_;
    if (adapter == nullptr) return;
    adapter_ = nullptr;
    // Copied to the stack because OnImageListenerDone gives up the adapter's reference and takes
    // this listener off the item. No member may be read after that call.
    const Gantry::Delegate1<void, Gantry::NewsItem*> callback = callback_;
    adapter->OnImageListenerDone(this);
    if (callback) callback(adapter);
}

// ---- item -------------------------------------------------------------------------

NewsItem_Orbwire::~NewsItem_Orbwire() {
    // A picture arriving later must not reach a freed adapter.
    for (const auto& listener : imageListeners_) {
        listener->Detach();
        if (item_) item_->RemoveListener(listener.Get());
    }
}

bool NewsItem_Orbwire::IsExpired() const {
    if (!item_) return false;
    // Measured against the device clock, not the service's Now(). An item expiring at 1000 is
    // still valid at 1000 and expired at 1001.
    return static_cast<int64_t>(std::time(nullptr)) > item_->GetExpires();
}

void NewsItem_Orbwire::MarkRead() {
    if (!item_) return;
    item_->MarkRead();
    if (Orbwire::User* libraryUser = OrbwireLibraryUser(user_))
        service_->SetNextSync(libraryUser->GetGUID(), 0);
}

int64_t NewsItem_Orbwire::GetPublished() const {
    // Going through uint32_t keeps a time with its top bit set positive: -1 becomes 4294967295.
    return item_ ? static_cast<int64_t>(static_cast<uint32_t>(item_->GetPublished())) : 0;
}

const char* NewsItem_Orbwire::GetLinkRegion(int32_t index, float& x, float& y, float& width,
                                            float& height) const {
    return item_ ? item_->GetLinkRegion(index, &x, &y, &width, &height) : nullptr;
}

// Each call adds a further listener instead of replacing the earlier one. The reference kept in
// imageListeners_ is what allows the destructor to detach it.
void NewsItem_Orbwire::SetImageListener(const Gantry::Delegate1<void, Gantry::NewsItem*>& listener) {
    if (!item_) return;
    Orbwire::RefPtr<NewsImageListener> relay = new NewsImageListener(listener, this);
    imageListeners_.push_back(relay);
    item_->AddListener(relay.Get());
}

void NewsItem_Orbwire::OnImageListenerDone(NewsImageListener* listener) {
    // Keeps the listener alive while both the item and the vector let go of it.
    Orbwire::RefPtr<NewsImageListener> keep = listener;
    if (item_) item_->RemoveListener(listener);
    imageListeners_.erase(std::remove_if(imageListeners_.begin(), imageListeners_.end(),
                                         [&](const auto& held) { return held.Get() == listener; }),
                          imageListeners_.end());
}

// ---- service ----------------------------------------------------------------------

NewsService_Orbwire::~NewsService_Orbwire() {
    // Destroying the adapters detaches their image listeners while the service they point to still
    // exists.
    items_.clear();
    for (auto& [news, listener] : syncListeners_) {
        // Detached before removal, so an update that still reaches the listener returns without
        // touching this service.
        listener->Detach();
        news->RemoveListener(listener.Get());
    }
    syncListeners_.clear();
}

bool NewsService_Orbwire::Configure() {
    if (client_ != nullptr) news_ = Orbwire::RefPtr<Orbwire::NewsProvider>::Adopt(client_->GetNewsProvider());
    return true;
}

int64_t NewsService_Orbwire::Now() const {
    Gantry::ITimeService* time = Gantry::ServiceManager::GetInstance().GetService<Gantry::ITimeService>();
    return time != nullptr ? time->GetTime() : Gantry::GetCurrentTime();
}

Orbwire::RefPtr<Orbwire::News> NewsService_Orbwire::NewsOf(Gantry::User* user) const {
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    // Without a news area or a library user the result is empty, and the callers then do nothing
    // or return 0 or null.
    if (!news_ || libraryUser == nullptr) return {};
    return Orbwire::RefPtr<Orbwire::News>::Adopt(news_->GetNews(libraryUser));
}

void NewsService_Orbwire::LoadCachedNews(Gantry::User* user) {
    Orbwire::RefPtr<Orbwire::News> news = NewsOf(user);
    if (!news) return;
    Orbwire::RefPtr<CachedNewsListener> listener = new CachedNewsListener(cachedNewsCallback_);
    news->AddListener(listener.Get());
    news->LoadCachedNews();
    news->RemoveListener(listener.Get());
}

void NewsService_Orbwire::SyncNews(Gantry::User* user) {
    if (!IsActive()) return;
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    if (libraryUser != nullptr) {
        auto next = nextSync_.find(libraryUser->GetGUID());
        // A user without an entry has had no sync reply yet and goes straight to the service.
        if (next != nextSync_.end() && Now() < next->second) {
            if (newsCallback_) newsCallback_(nullptr, user);
            return;
        }
    }
    Orbwire::RefPtr<Orbwire::News> news = NewsOf(user);
    if (!news) return;
    Orbwire::RefPtr<NewsSyncListener> listener = new NewsSyncListener(this, newsCallback_);
    // Recorded and registered before the request goes out. A reply raised inside SyncNews would
    // otherwise find no entry to erase, and the entry added afterwards would stay behind.
    syncListeners_.emplace_back(news, listener);
    news->AddListener(listener.Get());
    news->SyncNews();
}

void NewsService_Orbwire::OnSyncListenerDone(NewsSyncListener* listener) {
    std::erase_if(syncListeners_, [&](const auto& entry) { return entry.second.Get() == listener; });
}

void NewsService_Orbwire::ClearNews(Gantry::User* user) {
    // Pointers handed out by GetNewsItem become invalid here, whichever user they were for.
    items_.clear();
    Orbwire::RefPtr<Orbwire::News> news = NewsOf(user);
    if (news) news->ClearItems();
}

int32_t NewsService_Orbwire::GetNewsCount(Gantry::User* user) {
    Orbwire::RefPtr<Orbwire::News> news = NewsOf(user);
    return news ? news->GetItemCount() : 0;
}

Gantry::NewsItem* NewsService_Orbwire::GetNewsItem(Gantry::User* user, int32_t index) {
    if (user == nullptr) return nullptr;
    char suffix[16];
    // User "abc" and index 2 give the key "abc_2". The longest suffix, "_-2147483648", takes 13
    // bytes with its terminator and fits the buffer.
    std::snprintf(suffix, sizeof suffix, "_%i", index);
    const std::string key = std::string(user->GetId()) + suffix;
    auto cached = items_.find(key);
    if (cached != items_.end()) return cached->second.get();
    Orbwire::RefPtr<Orbwire::News> news = NewsOf(user);
    auto item = Orbwire::RefPtr<Orbwire::NewsItem>::Adopt(news ? news->GetItem(index) : nullptr);
    // A missing item is not cached, so a later call asks the library again and items_ never holds
    // an empty adapter.
    if (!item) return nullptr;
    std::unique_ptr<NewsItem_Orbwire>& adapter = items_[key];
    adapter = std::make_unique<NewsItem_Orbwire>(user, this, item.Get());
    return adapter.get();
}
