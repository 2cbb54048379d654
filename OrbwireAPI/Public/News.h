// News: short text and image messages the service shows a player, with
// clickable link regions. Each user's list is kept in its "news.json",
// synchronised with the service (sending the ids read) and its pictures
// fetched through the download manager.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/RefCounted.h"
#include "OrbwireAPI/Public/Value.h"

namespace Orbwire {

class Client;
class News;
class NewsItem;
class NewsProvider;
class Request;
class User;

enum class NewsType : int32_t { kNone = 0, kText = 1, kImage = 2 };

struct NewsLinkRegion {
    std::string link;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

class INewsProviderListener : public RefCounted {};

class INewsListener : public RefCounted {
public:
    // error: null on success; ttl: the service's time to live in seconds, or 0.
    virtual void OnNewsUpdated(const char* /*error*/, News*, int32_t /*ttl*/) {}
};

class INewsItemListener : public RefCounted {
public:
    virtual void OnNewsItemChanged(NewsItem*) {}
};

class NewsItem : public RefCounted {
public:
    NewsItem(Client* client, News* news) : client_(client), news_(news) {}
    virtual void AddListener(INewsItemListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(INewsItemListener* l) { listeners_.Remove(l); }
    virtual const char* GetId() const { return id_.c_str(); }
    virtual int32_t GetType() const { return static_cast<int32_t>(type_); }
    virtual const char* GetTitle() const { return title_.c_str(); }
    // For an image item, the picture's local path once downloaded.
    virtual const char* GetText() const { return text_.c_str(); }
    virtual bool IsRead() const { return read_; }
    virtual int64_t GetPublished() const { return published_; }
    virtual int64_t GetExpires() const { return expires_; }
    virtual bool IsImageReady() const { return imageReady_; }
    virtual bool IsImageRequested() const { return imageRequested_; }
    // Marks the item read in memory and in "news.json".
    virtual void MarkRead();
    // The first region strictly containing the point, or null.
    virtual const char* GetLinkAt(float x, float y) const;
    virtual int32_t GetLinkRegionCount() const { return static_cast<int32_t>(regions_.size()); }
    virtual const char* GetLinkRegion(int32_t index, float* x, float* y, float* width, float* height) const;
    virtual void SetId(const char* id) { id_ = id != nullptr ? id : ""; }
    virtual void SetTitle(const char* title) { title_ = title != nullptr ? title : ""; }
    virtual void SetType(NewsType type) { type_ = type; }
    virtual void SetExpires(int64_t expires) { expires_ = expires; }
    virtual void SetPublished(int64_t published) { published_ = published; }
    virtual void SetText(const char* text) { text_ = text != nullptr ? text : ""; }
    virtual void SetImageUrl(const char* url) { imageUrl_ = url != nullptr ? url : ""; }
    virtual void DownloadImage();
    virtual void AddLinkRegion(const NewsLinkRegion& region) { regions_.push_back(region); }

    const std::string& GetImageUrl() const { return imageUrl_; }
    // The news object goes: the item no longer reaches it.
    void Detach() { news_ = nullptr; }

private:
    ~NewsItem() override = default;
    void OnImageDownloaded(const std::string& path);
    ListenerSet<INewsItemListener> listeners_;
    Client* client_;
    News* news_;
    std::string id_;
    std::string title_;
    std::string text_;
    std::string imageUrl_;
    NewsType type_ = NewsType::kNone;
    // The wire carries 32-bit seconds; kept wide so later dates fit.
    int64_t expires_ = 0;
    int64_t published_ = 0;
    std::vector<NewsLinkRegion> regions_;
    bool read_ = false;
    bool imageReady_ = false;
    bool imageRequested_ = false;
};

class News : public RefCounted {
public:
    News(Client* client, NewsProvider* provider, User* user);
    virtual void AddListener(INewsListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(INewsListener* l) { listeners_.Remove(l); }
    virtual int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
    virtual NewsItem* GetItem(int32_t index);  // reference added
    virtual int32_t GetReadCount() const;
    virtual User* GetUser();  // reference added
    virtual void LoadCachedNews();
    virtual void SyncNews();
    virtual void ClearItems();
    virtual void Reserved1() {}
    virtual void Reserved2() {}

    const std::string& GetHash() const { return hash_; }
    // An item was marked read: its "read" goes into the saved news data.
    void RecordRead(const NewsItem& item);
    // "news.json" in the user's folder.
    std::string CachePath() const;

private:
    ~News() override;
    void ReadItems(const Value& data);
    void SaveCache();
    void OnSyncReply(Request& request, Value* error, Value* result);
    ListenerSet<INewsListener> listeners_;
    Client* client_;
    NewsProvider* provider_;
    RefPtr<User> user_;
    std::string hash_;
    Value data_;
    std::vector<RefPtr<NewsItem>> items_;
    std::map<std::string, RefPtr<NewsItem>> byId_;
};

class NewsProvider : public RefCounted {
public:
    explicit NewsProvider(Client* client) : client_(client) {}
    virtual void AddListener(INewsProviderListener* l) { listeners_.Add(l); }
    virtual void RemoveListener(INewsProviderListener* l) { listeners_.Remove(l); }
    virtual News* GetNews(User* user);  // reference added
    virtual void Initialise() {}
    virtual void Update() {}
    void Clear() { news_.clear(); }

private:
    ~NewsProvider() override = default;
    ListenerSet<INewsProviderListener> listeners_;
    Client* client_;
    std::map<std::string, RefPtr<News>> news_;
};

}  // namespace Orbwire
