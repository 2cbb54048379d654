/*
 * Keeps a user's news list, built from JSON that comes either from the cache file or from a sync
 * reply. Both routes replace data_, then ReadItems turns it into NewsItem objects held in items_,
 * newest first, with byId_ as the index by id. data_ stays the source for the cache, so a read
 * mark set on an item travels back through RecordRead into data_ and from there to disk. Results
 * reach the listeners through OnNewsUpdated, with a null error on success. Image items fetch their
 * picture themselves and tell their own listeners.
 */
#include "OrbwireAPI/Public/News.h"

#include <algorithm>
#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Source/CatalogueRead.h"
#include "OrbwireAPI/Source/TextOrEmpty.h"

namespace Orbwire {

namespace {

using namespace CatalogueRead;

constexpr const char* kCacheName = "news.json";
constexpr const char* kCacheLoadFailed = "failed to load cached news";
constexpr const char* kSyncFailed = "response failed";

// A missing or non-numeric member reads as 0. A link region without a width therefore has no
// inside, and GetLinkAt cannot match it.
float FloatMember(const Value& v, const char* name) {
    const Value* m = Find(&v, name);
    return m != nullptr && m->IsNumber() ? m->AsFloat(0.0f) : 0.0f;
}

}  // namespace

// ---- items ------------------------------------------------------------------

void NewsItem::MarkRead() {
    // Stopping here keeps repeated calls from saving the cache again.
    if (read_) return;
    read_ = true;
    if (news_ != nullptr) news_->RecordRead(*this);
}

// Edges count as outside: a region with x 10 and width 20 matches 11 and 29 but neither 10 nor 30.
// Where regions overlap, the first in regions_ wins. The returned text belongs to that region and
// lasts no longer than it does.
const char* NewsItem::GetLinkAt(float x, float y) const {
    for (const NewsLinkRegion& r : regions_)
        if (x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height) return r.link.c_str();
    return nullptr;
}

const char* NewsItem::GetLinkRegion(int32_t index, float* x, float* y, float* width, float* height) const {
    // A bad index leaves the outputs untouched, so the caller has to test the result before using
    // them.
    if (index < 0 || index >= GetLinkRegionCount()) return nullptr;
    const NewsLinkRegion& r = regions_[static_cast<size_t>(index)];
    if (x != nullptr) *x = r.x;
    if (y != nullptr) *y = r.y;
    if (width != nullptr) *width = r.width;
    if (height != nullptr) *height = r.height;
    return r.link.c_str();
}

void NewsItem::DownloadImage() {
    if (type_ != NewsType::kImage || imageUrl_.empty()) return;
    // The state is reset before the download is asked for, so a completion arriving during that
    // call would not be overwritten. text_ is emptied because OnImageDownloaded puts the path it
    // receives there.
    text_.clear();
    imageRequested_ = true;
    imageReady_ = false;
    DownloadManager* downloads = client_->GetDownloadManager();
    if (downloads == nullptr) return;
    downloads->Download(imageUrl_, DownloadCompletion::Bind(this, &NewsItem::OnImageDownloaded),
                        std::string(), false);
}

void NewsItem::OnImageDownloaded(const std::string& path) {
    // A failed download leaves the item waiting; nothing to show.
    if (path.empty()) return;
    text_ = path;
    imageReady_ = true;
    listeners_.Notify([this](INewsItemListener* l) { l->OnNewsItemChanged(this); });
}

// ---- one user's news --------------------------------------------------------

News::News(Client* client, NewsProvider* provider, User* user)
    : client_(client), provider_(provider), user_(user) {}

News::~News() {
    // Items the caller still holds outlive the news: they no longer reach it.
    for (const RefPtr<NewsItem>& item : items_) item->Detach();
    // Has to follow the loop: once items_ is empty there is nothing left to detach.
    ClearItems();
}

// The caller gets a reference of its own and has to release it.
NewsItem* News::GetItem(int32_t index) {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    items_[static_cast<size_t>(index)]->AddRef();
    return items_[static_cast<size_t>(index)].Get();
}

int32_t News::GetReadCount() const {
    return static_cast<int32_t>(
        std::count_if(items_.begin(), items_.end(), [](const RefPtr<NewsItem>& i) { return i->IsRead(); }));
}

User* News::GetUser() {
    if (user_) user_->AddRef();
    return user_.Get();
}

void News::ClearItems() {
    items_.clear();
    byId_.clear();
}

// An empty path means there is no usable cache: SaveCache then writes nothing and LoadCachedNews
// reports a failed load.
std::string News::CachePath() const {
    if (!user_ || !IsSafeFileName(user_->GetGUID())) return std::string();
    return client_->BuildUserPath(kCacheName, user_->GetGUID());
}

// Appends to items_ and byId_ without clearing them, so callers run ClearItems first. They also
// fill data_ beforehand, because a read mark met here goes through MarkRead to RecordRead, which
// searches data_ for the item. Without a news array, hash_ keeps its old value.
void News::ReadItems(const Value& data) {
    const Value* news = Array(data, "news");
    if (news == nullptr) return;
    String(data, "hash", hash_);
    for (int32_t i = 0; i < news->GetMemberCount(); ++i) {
        const Value& element = *At(*news, i);
        if (!element.IsObject()) continue;
        RefPtr<NewsItem> item = new NewsItem(client_, this);
        std::string text;
        // The id has to be set before MarkRead below, since RecordRead finds the element by it.
        if (String(element, "id", text)) item->SetId(text.c_str());
        if (String(element, "title", text)) item->SetTitle(text.c_str());
        std::string type;
        String(element, "type", type);
        if (const Value* v = Find(&element, "expires"); v != nullptr && v->IsNumber())
            item->SetExpires(v->AsUInt(0));
        if (const Value* v = Find(&element, "published"); v != nullptr && v->IsNumber())
            item->SetPublished(v->AsUInt(0));
        // Any boolean marks it (the files only ever hold true), and marking
        // it writes the mark into the saved news data.
        if (bool read = false; Bool(element, "read", read)) item->MarkRead();
        const Value* content = Object(element, "content");
        if (type == "TEXT") {
            item->SetType(NewsType::kText);
            if (content != nullptr && String(*content, "text", text)) item->SetText(text.c_str());
        } else if (type == "IMAGE") {
            item->SetType(NewsType::kImage);
            if (content != nullptr && String(*content, "image", text)) item->SetImageUrl(text.c_str());
        }
        if (const Value* regions = content != nullptr ? Array(*content, "linkRegions") : nullptr) {
            for (int32_t r = 0; r < regions->GetMemberCount(); ++r) {
                const Value& region = *At(*regions, r);
                if (!region.IsObject()) continue;
                NewsLinkRegion added;
                added.x = FloatMember(region, "x");
                added.y = FloatMember(region, "y");
                added.width = FloatMember(region, "width");
                added.height = FloatMember(region, "height");
                String(region, "link", added.link);
                item->AddLinkRegion(added);
            }
        }
        // Every image is asked for, also that of an item left out below.
        item->DownloadImage();
        const std::string id = item->GetId();
        // An item without an id is dropped, and of several sharing an id the first in the array is
        // kept.
        if (id.empty() || byId_.count(id) != 0) continue;
        items_.push_back(item);
        byId_[id] = item;
    }
    // Newest first, with ties left in array order: published times 5, 9, 5 become 9, then the
    // first 5, then the second.
    std::stable_sort(items_.begin(), items_.end(), [](const RefPtr<NewsItem>& a, const RefPtr<NewsItem>& b) {
        return a->GetPublished() > b->GetPublished();
    });
}

void News::SaveCache() {
    const std::string path = CachePath();
    if (path.empty()) return;
    RefPtr<DataFile> file = new DataFile(client_, path);
    file->GetData()->SetAsValue(&data_);
    file->Save();
}

// A failed load leaves the current items and data_ as they were. The 0 passed to listeners stands
// where OnSyncReply passes the ttl of a reply, which a cache load does not have.
void News::LoadCachedNews() {
    const std::string path = CachePath();
    RefPtr<DataFile> file = path.empty() ? RefPtr<DataFile>() : RefPtr<DataFile>(new DataFile(client_, path));
    if (!file || !file->Load()) {
        listeners_.Notify([this](INewsListener* l) { l->OnNewsUpdated(kCacheLoadFailed, this, 0); });
        return;
    }
    ClearItems();
    data_.SetAsValue(file->GetData());
    ReadItems(data_);
    listeners_.Notify([this](INewsListener* l) { l->OnNewsUpdated(nullptr, this, 0); });
}

void News::SyncNews() {
    Request request("news", "sync");
    Value& params = request.GetParams();
    params.AppendString(Text(user_ ? user_->GetAuthToken() : nullptr));
    params.AppendString(client_->GetDeviceId());
    params.AppendString(client_->GetBuildId().c_str());
    params.AppendString(hash_.c_str());
    // Starting from an empty object keeps this parameter an object even when nothing is read. With
    // items a and c read it becomes {"a":true,"c":true}.
    Value read;
    read.Parse("{}");
    for (const RefPtr<NewsItem>& item : items_)
        if (item->IsRead()) read.GetMemberByString(item->GetId())->SetAsBool(true);
    params.AppendValue(&read);
    request.Send(client_, this, &News::OnSyncReply, 0);
}

void News::OnSyncReply(Request& request, Value* error, Value* result) {
    if (!error->IsNull()) {
        listeners_.Notify([this](INewsListener* l) { l->OnNewsUpdated(kSyncFailed, this, 0); });
        if (user_) user_->ClearTokenOnAuthError(error);
        return;
    }
    if (result->IsObject()) {
        // Without a news member, or with a null one, the present list is kept and only readNews is
        // applied to it.
        if (const Value* news = result->FindMember("news"); news != nullptr && !news->IsNull()) {
            ClearItems();
            data_.SetAsValue(result);
            ReadItems(data_);
            SaveCache();
        }
        // Comes after any new list is in place, because byId_ has to know the ids. Ids the list
        // does not hold are skipped.
        if (const Value* readNews = Object(*result, "readNews")) {
            for (int32_t i = 0; i < readNews->GetMemberCount(); ++i) {
                const char* id = const_cast<Value*>(readNews)->GetMemberName(i)->AsString("");
                auto it = byId_.find(id);
                if (id[0] != '\0' && it != byId_.end()) it->second->MarkRead();
            }
        }
    }
    // ttl sits beside result at the top of the reply, so it is read through the request, which can
    // reach the reply only while this handler runs.
    const Value* ttlValue = request.GetReplyMember("ttl");
    const int32_t ttl = ttlValue != nullptr && ttlValue->IsNumber() ? ttlValue->AsInt(0) : 0;
    listeners_.Notify([this, ttl](INewsListener* l) { l->OnNewsUpdated(nullptr, this, ttl); });
}

// Marks the first element of data_ whose id matches, then saves the whole of data_. Without a
// match nothing is saved.
void News::RecordRead(const NewsItem& item) {
    Value* news = data_.IsObject() ? data_.GetMemberByString("news") : nullptr;
    if (news == nullptr || !news->IsArray()) return;
    String(data_, "hash", hash_);
    for (int32_t i = 0; i < news->GetMemberCount(); ++i) {
        Value* element = news->GetMemberAt(i);
        const Value* id = Find(element, "id");
        if (id == nullptr || !id->IsString() || std::strcmp(id->AsString(""), item.GetId()) != 0) continue;
        element->GetMemberByString("read")->SetAsBool(true);
        SaveCache();
        return;
    }
}

// ---- provider ---------------------------------------------------------------

News* NewsProvider::GetNews(User* user) {
    if (user == nullptr) return nullptr;
    // One News is kept per GUID, and it stays with the User passed on the first call. The map
    // holds one reference and the caller gets another to release.
    RefPtr<News>& slot = news_[user->GetGUID()];
    if (!slot) slot = new News(client_, this, user);
    slot->AddRef();
    return slot.Get();
}

}  // namespace Orbwire
