// Files named by URL (profile pictures, static-data sets, news images),
// fetched one at a time into the save folder's "ota/" and remembered in
// "DownloadManager.json", so an unforced request for a fetched URL is
// answered from disk.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/Host.h"
#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

class Client;

// A file name taken from a reply or a URL: refused when empty, "." or "..",
// or holding "/", "\\", ".." or control bytes.
bool IsSafeFileName(std::string_view name);

// Called with the local path once the file is written; a download that failed
// for good, or whose file could not be written, never calls it.
struct DownloadCompletion {
    RefPtr<RefCounted> target;  // kept alive until the completion ran
    Callback<const std::string&> call;

    template <typename T>
    static DownloadCompletion Bind(T* target, void (T::*method)(const std::string&)) {
        return DownloadCompletion{RefPtr<RefCounted>(target),
                                  Callback<const std::string&>::Bind(target, method)};
    }
};

class DownloadManager {
public:
    // Attempts per pending URL; after the last it waits and is not tried again.
    static constexpr int32_t kMaxAttempts = 2;
    // Seconds between a failed attempt and the retry.
    static constexpr int64_t kRetrySeconds = 120;
    // The relative part "ota/<name>" is cut to this length.
    static constexpr size_t kMaxRelativePath = 511;

    explicit DownloadManager(Client* client);
    DownloadManager(const DownloadManager&) = delete;
    DownloadManager& operator=(const DownloadManager&) = delete;
    // Drops pending items without calling them and saves the finished map.
    ~DownloadManager();

    // Local name: a path under "ota/" ("profilePics/<id>"), or empty for the
    // URL's last part. A second request for a pending URL is not kept.
    void Download(const std::string& url, const DownloadCompletion& completion, const std::string& localName,
                  bool force);
    // Starts the next pending download when none is running.
    void Step();
    void Load();
    void Save();

    bool IsDownloading() const { return static_cast<bool>(current_); }
    size_t GetPendingCount() const { return pending_.size(); }
    // The local path of a finished URL, or "".
    std::string GetFinishedPath(const std::string& url) const;
    // Seconds used for the retry delay; the engine's monotonic clock unless set.
    void SetClock(std::function<int64_t()> now) { now_ = std::move(now); }

private:
    class Item;

    int64_t Now() const;
    void OnFinished(Item* item, IHostHttpRequest* http);
    // Takes the item out of the pending map without calling its completions.
    void Drop(Item* item);
    // Removes the item from the pending map and reports the path to every completion.
    void Complete(Item* item, const std::string& path);
    bool WriteResponse(const std::string& path, IHostHttpRequest* http);
    // "" when the file would not land in "ota/".
    std::string TargetPathFor(const std::string& url, const std::string& localName) const;

    Client* client_;
    RefPtr<DataFile> file_;
    RefPtr<Item> current_;
    std::map<std::string, RefPtr<Item>> pending_;
    std::map<std::string, std::string> finished_;
    std::function<int64_t()> now_;
};

}  // namespace Orbwire
