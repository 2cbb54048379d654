// The users' news on the online service: cached and synchronised news, a
// minimum interval between synchronisations (the service's time to live),
// read marks and the link regions of image news. Items are handed out as
// adapters the service keeps until the next ClearNews.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/News.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
}

class NewsService_Orbwire;
class NewsItem_Orbwire;

// One sync request's listener: the first update its news object raises, a
// reply or a load from the cache, answers it, and it leaves.
class NewsSyncListener final : public Orbwire::INewsListener {
public:
    NewsSyncListener(NewsService_Orbwire* service, const Gantry::NewsCallback& callback)
        : service_(service), callback_(callback) {}
    void OnNewsUpdated(const char* error, Orbwire::News* news, int32_t ttl) override;
    void Detach() { service_ = nullptr; }

private:
    NewsService_Orbwire* service_;
    Gantry::NewsCallback callback_;
};

// Hears the one cached load it was added for.
class CachedNewsListener final : public Orbwire::INewsListener {
public:
    explicit CachedNewsListener(const Gantry::NewsCallback& callback) : callback_(callback) {}
    void OnNewsUpdated(const char* error, Orbwire::News* news, int32_t ttl) override;
    bool HasAnswered() const { return answered_; }

private:
    Gantry::NewsCallback callback_;
    bool answered_ = false;
};

// Tells the adapter's caller once that the item's picture is ready.
class NewsImageListener final : public Orbwire::INewsItemListener {
public:
    NewsImageListener(const Gantry::Delegate1<void, Gantry::NewsItem*>& callback, NewsItem_Orbwire* adapter)
        : callback_(callback), adapter_(adapter) {}
    void OnNewsItemChanged(Orbwire::NewsItem* item) override;
    void Detach() { adapter_ = nullptr; }

private:
    Gantry::Delegate1<void, Gantry::NewsItem*> callback_;
    NewsItem_Orbwire* adapter_;
};

class NewsItem_Orbwire final : public Gantry::NewsItem {
public:
    NewsItem_Orbwire(Gantry::User* user, NewsService_Orbwire* service, Orbwire::NewsItem* item)
        : user_(user), service_(service), item_(item) {}
    ~NewsItem_Orbwire() override;

    const char* GetTitle() const override { return item_ ? item_->GetTitle() : nullptr; }
    const char* GetText() const override { return item_ ? item_->GetText() : nullptr; }
    int32_t GetType() const override { return item_ ? item_->GetType() : kNoKind; }
    const char* GetId() const override { return item_ ? item_->GetId() : nullptr; }
    // Past its expiry time (an item without one, 0, has expired).
    bool IsExpired() const override;
    // The next SyncNews of this user goes to the service at once.
    void MarkRead() override;
    bool IsRead() const override { return item_ && item_->IsRead(); }
    int64_t GetPublished() const override;
    bool IsImageReady() const override { return item_ && item_->IsImageReady(); }
    bool IsImageRequested() const override { return item_ && item_->IsImageRequested(); }
    const char* GetLinkAt(float x, float y) const override {
        return item_ ? item_->GetLinkAt(x, y) : nullptr;
    }
    int32_t GetLinkRegionCount() const override { return item_ ? item_->GetLinkRegionCount() : 0; }
    const char* GetLinkRegion(int32_t index, float& x, float& y, float& width, float& height) const override;
    void SetImageListener(const Gantry::Delegate1<void, Gantry::NewsItem*>& listener) override;

    // The image listener is done: it leaves the item.
    void OnImageListenerDone(NewsImageListener* listener);

private:
    Gantry::User* user_;  // not owned
    NewsService_Orbwire* service_;
    Orbwire::RefPtr<Orbwire::NewsItem> item_;
    std::vector<Orbwire::RefPtr<NewsImageListener>> imageListeners_;
};

class NewsService_Orbwire final : public Gantry::INewsService {
public:
    explicit NewsService_Orbwire(Orbwire::Client* client) : client_(client) {}
    ~NewsService_Orbwire() override;

    // Takes the client's news area; answers true in every case.
    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }

    void SetNewsCallback(const Gantry::NewsCallback& callback) override { newsCallback_ = callback; }
    void SetCachedNewsCallback(const Gantry::NewsCallback& callback) override {
        cachedNewsCallback_ = callback;
    }
    // Completes through the cached-news callback, within the call.
    void LoadCachedNews(Gantry::User* user) override;
    // Throttled by the last reply's time to live: inside it the news
    // callback is answered at once with no error and nothing is sent.
    void SyncNews(Gantry::User* user) override;
    void RequestNews(Gantry::User* user) override { SyncNews(user); }
    // Drops the cached adapters of every user.
    void ClearNews(Gantry::User* user) override;
    int32_t GetNewsCount(Gantry::User* user) override;
    Gantry::NewsItem* GetNewsItem(Gantry::User* user, int32_t index) override;

    // Service time in seconds: the time service's, else the device clock.
    int64_t Now() const;
    void SetNextSync(const std::string& guid, int64_t at) { nextSync_[guid] = at; }
    // The listener has had its reply.
    void OnSyncListenerDone(NewsSyncListener* listener);

private:
    Orbwire::RefPtr<Orbwire::News> NewsOf(Gantry::User* user) const;

    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::NewsProvider> news_;
    Gantry::NewsCallback newsCallback_;
    Gantry::NewsCallback cachedNewsCallback_;
    std::map<std::string, std::unique_ptr<NewsItem_Orbwire>> items_;
    // Library user GUID to the earliest time of its next sync.
    std::map<std::string, int64_t> nextSync_;
    // Sync listeners still waiting, with their news objects: a reply the
    // client cancels after this service is gone must not reach it.
    std::vector<std::pair<Orbwire::RefPtr<Orbwire::News>, Orbwire::RefPtr<NewsSyncListener>>> syncListeners_;
};

// The engine user of a library user's GUID ("owguid"), or null.
Gantry::User* EngineUserOfGuid(const char* guid);
