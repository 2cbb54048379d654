#include "OrbwireAPI/Public/DownloadManager.h"

#include <vector>

#include "OrbwireAPI/Public/Client.h"
#include "engine/core/Clock.h"

namespace Orbwire {

namespace {

constexpr const char* kFileName = "DownloadManager.json";
constexpr const char* kItemsMember = "items";
constexpr const char* kDownloadFolder = "ota/";
constexpr uint64_t kNanosecondsPerSecond = 1000000000u;

bool DownloadStartsWith(const std::string& s, std::string_view prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// "a/b": every part a safe file name.
bool IsSafeRelativePath(std::string_view path) {
    for (;;) {
        const size_t slash = path.find('/');
        if (!IsSafeFileName(path.substr(0, slash))) return false;
        if (slash == std::string_view::npos) return true;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

// One URL to fetch: the pending map and, while it runs, the request queue
// hold it (the queue's reference is taken when it starts).
class DownloadManager::Item : public RefCounted {
public:
    Item(DownloadManager* manager, std::string url, std::string localName)
        : manager_(manager), url_(std::move(url)), localName_(std::move(localName)) {}

    void OnResponse(IHostHttpRequest* http) {
        RefPtr<Item> self = RefPtr<Item>::Adopt(this);  // the queue's reference
        http_.Reset();
        if (manager_ != nullptr) manager_->OnFinished(this, http);
    }

    DownloadManager* manager_;
    std::string url_;
    std::string localName_;
    std::vector<DownloadCompletion> completions_;
    RefPtr<IHostHttpRequest> http_;
    int32_t failures_ = 0;
    int64_t lastFailure_ = 0;
};

DownloadManager::DownloadManager(Client* client)
    : client_(client), file_(new DataFile(client, client->BuildSavePath(kFileName))) {}

DownloadManager::~DownloadManager() {
    // A running transfer's answer finds no manager and only drops its reference.
    if (current_) {
        current_->manager_ = nullptr;
        if (current_->http_) current_->http_->Cancel();
    }
    current_.Reset();
    for (auto& [url, item] : pending_) item->manager_ = nullptr;
    pending_.clear();
    Save();
}

int64_t DownloadManager::Now() const {
    if (now_) return now_();
    return static_cast<int64_t>(Gantry::GetClock().MonotonicTicks() / kNanosecondsPerSecond);
}

std::string DownloadManager::GetFinishedPath(const std::string& url) const {
    auto it = finished_.find(url);
    return it == finished_.end() ? std::string() : it->second;
}

void DownloadManager::Download(const std::string& url, const DownloadCompletion& completion,
                               const std::string& localName, bool force) {
    if (!force) {
        auto done = finished_.find(url);
        if (done != finished_.end() && client_->PeekHost()->GetFileInfo(done->second.c_str()) == 0) {
            const std::string path = done->second;
            completion.call.Invoke(path);
            return;
        }
    }
    // A URL already pending keeps the request that asked first.
    if (pending_.count(url) != 0) return;
    RefPtr<Item> item = new Item(this, url, localName);
    item->completions_.push_back(completion);
    pending_.emplace(url, item);
}

void DownloadManager::Step() {
    if (current_) return;
    const int64_t now = Now();
    for (auto& [url, item] : pending_) {
        if (item->failures_ >= kMaxAttempts) continue;
        if (item->failures_ > 0 && now >= item->lastFailure_ && now - item->lastFailure_ < kRetrySeconds)
            continue;
        current_ = item;
        break;
    }
    if (!current_) return;
    IHostHttpRequest* http = client_->PeekHost()->CreateHttpRequest(current_->url_.c_str(), HttpMethod::kGet);
    if (http == nullptr) {
        RefPtr<Item> item = current_;
        current_->AddRef();  // as if queued: OnResponse takes this reference
        item->OnResponse(nullptr);
        return;
    }
    current_->http_ = RefPtr<IHostHttpRequest>::Adopt(http);
    http->Send(nullptr, 0);
    current_->AddRef();  // the queue's reference
    client_->GetRequestQueue().Enqueue(http,
                                       Callback<IHostHttpRequest*>::Bind(current_.Get(), &Item::OnResponse));
}

std::string DownloadManager::TargetPathFor(const std::string& url, const std::string& localName) const {
    std::string name = localName;
    if (name.empty()) {
        const size_t slash = url.rfind('/');
        name = slash == std::string::npos ? url : url.substr(slash + 1);
    }
    std::string relative = kDownloadFolder + name;
    if (relative.size() > kMaxRelativePath) relative.resize(kMaxRelativePath);
    // Every write stays in "ota/": names from URLs and replies are checked here.
    if (!IsSafeRelativePath(relative)) return std::string();
    return client_->BuildSavePath(relative);
}

bool DownloadManager::WriteResponse(const std::string& path, IHostHttpRequest* http) {
    const size_t size = http->GetResponseRemaining();
    std::vector<uint8_t> bytes(size);
    if (size != 0 && http->ReadResponse(bytes.data(), size) != size) return false;
    RefPtr<IHostFile> file =
        RefPtr<IHostFile>::Adopt(client_->PeekHost()->OpenFile(path.c_str(), FileMode::kCreateReplace));
    if (!file || !file->IsOpen()) return false;
    // An empty answer is written too: the empty file is what the URL holds.
    const uint8_t none = 0;
    const bool written = file->Write(size, size != 0 ? bytes.data() : &none) == size;
    if (!file->Close()) return false;
    // Hosts replace the file when it is closed; only a file that landed counts.
    return written && client_->PeekHost()->GetFileInfo(path.c_str()) == 0;
}

void DownloadManager::OnFinished(Item* item, IHostHttpRequest* http) {
    RefPtr<Item> keep(item);
    if (current_.Get() == item) current_.Reset();
    if (http == nullptr || http->GetState() != HttpState::kSucceeded) {
        // It stays pending: retried once after the delay, then never again,
        // and its completions are not called.
        ++item->failures_;
        item->lastFailure_ = Now();
        return;
    }
    const std::string path = TargetPathFor(item->url_, item->localName_);
    if (path.empty() || !WriteResponse(path, http)) {
        // The requester is not told: its completion goes with the item.
        Drop(item);
    } else {
        finished_[item->url_] = path;
        Complete(item, path);
    }
    Save();
}

void DownloadManager::Drop(Item* item) {
    auto it = pending_.find(item->url_);
    if (it != pending_.end() && it->second.Get() == item) pending_.erase(it);
    item->manager_ = nullptr;
}

void DownloadManager::Complete(Item* item, const std::string& path) {
    RefPtr<Item> keep(item);
    Drop(item);
    // A completion may ask for the same URL again: that makes a fresh item.
    std::vector<DownloadCompletion> completions;
    completions.swap(item->completions_);
    for (const DownloadCompletion& c : completions) c.call.Invoke(path);
}

void DownloadManager::Load() {
    if (!file_->Load()) return;
    const Value* items = file_->GetData()->FindMember(kItemsMember);
    if (items == nullptr || !items->IsObject()) return;
    auto* list = const_cast<Value*>(items);
    const std::string folder = client_->BuildSavePath(kDownloadFolder);
    for (int32_t i = 0; i < list->GetMemberCount(); ++i) {
        Value* name = list->GetMemberName(i);
        Value* path = list->GetMemberAt(i);
        if (!name->IsString() || path == nullptr || !path->IsString()) continue;
        // Only files this manager wrote: under "ota/" of this save folder.
        const std::string local = path->AsString("");
        if (!DownloadStartsWith(local, folder) || !IsSafeRelativePath(local.substr(folder.size()))) continue;
        finished_[name->AsString("")] = local;
    }
}

void DownloadManager::Save() {
    Value* data = file_->GetData();
    data->SetAsValue(nullptr);
    Value* items = data->GetMemberByString(kItemsMember);
    items->Parse("{}");
    for (const auto& [url, path] : finished_) items->GetMemberByString(url)->SetAsString(path.c_str());
    file_->Save();
}

}  // namespace Orbwire
