// The update path of the static data: a sync reply names a newer set, its
// files and signatures are downloaded, every file is verified, and only a
// complete, verified set replaces the one in use.
#include <strings.h>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/DownloadManager.h"
#include "OrbwireAPI/Public/StaticData.h"

namespace Orbwire {

namespace {

constexpr const char* kUpdateOfflineInfoName = "offlineInfo";
constexpr const char* kSignatureSuffix = ".sig";
constexpr int32_t kKindCount = static_cast<int32_t>(StaticDataKind::kNone);

std::string Lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// One file of an update: the completion of its download.
class StaticData::Fetch : public RefCounted {
public:
    Fetch(RefPtr<UpdateSink> sink, std::string remoteName, bool isSignature)
        : sink_(std::move(sink)), remoteName_(std::move(remoteName)), isSignature_(isSignature) {}

    void OnDownloaded(const std::string& path) {
        if (sink_->owner_ != nullptr) sink_->owner_->OnFileDownloaded(path, remoteName_, isSignature_);
    }

private:
    RefPtr<UpdateSink> sink_;
    std::string remoteName_;
    bool isSignature_;
};

StaticData::~StaticData() {
    sink_->owner_ = nullptr;
}

bool StaticData::OfferFromReply(const Value& staticData) {
    const Value* hash = staticData.FindMember("hash");
    const Value* url = staticData.FindMember("url");
    const Value* table = staticData.FindMember("hashTable");
    if (hash == nullptr || !hash->IsString() || url == nullptr || !url->IsString() || table == nullptr ||
        !table->IsObject())
        return false;
    // The files are fetched from the address as given: their signatures
    // decide whether they are used.
    BeginUpdate(hash->AsString(""), url->AsString(""), *table);
    return true;
}

void StaticData::BeginUpdate(const std::string& hash, const std::string& url, const Value& table) {
    if (hash == staticDataHash_ || hash == pendingHash_) return;
    DownloadManager* downloads = client_->GetDownloadManager();
    if (downloads == nullptr || !table.IsObject()) return;
    pendingHash_ = hash;
    pending_.clear();
    std::string base = url;
    if (base.empty() || base.back() != '/') base += '/';

    auto* members = const_cast<Value*>(&table);
    for (int32_t i = 0; i < members->GetMemberCount(); ++i) {
        Value* name = members->GetMemberName(i);
        Value* remote = members->GetMemberAt(i);
        if (!name->IsString() || remote == nullptr || !remote->IsString()) continue;
        const StaticDataKind kind = KindOfName(name->AsString(""));
        const std::string remoteName = remote->AsString("");
        if (kind == StaticDataKind::kNone) continue;
        pending_.push_back(PendingFile{kind, remoteName, false, false, std::string()});
    }
    // Copied: a file already downloaded is answered at once, and its
    // completion may change the list.
    const std::vector<PendingFile> files = pending_;
    for (const PendingFile& f : files) {
        // Not forced: a file this device already holds under that URL is
        // taken as it is; its signature decides whether the set is used.
        for (const bool isSignature : {false, true}) {
            RefPtr<Fetch> fetch = new Fetch(sink_, f.remoteName, isSignature);
            downloads->Download(base + f.remoteName + (isSignature ? kSignatureSuffix : ""),
                                DownloadCompletion::Bind(fetch.Get(), &Fetch::OnDownloaded), std::string(),
                                false);
        }
    }
}

void StaticData::OnFileDownloaded(const std::string& localPath, const std::string& remoteName,
                                  bool isSignature) {
    // Matched by remote name: a file of the same name asked for by an
    // earlier set answers for this one too.
    for (PendingFile& f : pending_) {
        if (f.remoteName != remoteName) continue;
        if (isSignature) {
            f.hasSignature = true;
        } else {
            f.hasData = true;
            f.localPath = localPath;
        }
    }
    for (const PendingFile& f : pending_)
        if (!f.hasData || !f.hasSignature) return;

    FileMap loaded;
    bool isV3 = false;
    const bool ok = LoadPendingSet(loaded, isV3);
    // A set that fails verification is dropped; its hash stays pending so the
    // same set is not fetched again. The list stays: a later file of one of
    // its names loads the set again.
    if (ok) Commit(loaded, isV3);
}

bool StaticData::LoadPendingSet(FileMap& loaded, bool& isV3) const {
    for (const PendingFile& f : pending_) {
        RefPtr<SignedDataFile> file = new SignedDataFile(client_, f.localPath);
        if (!file->Load()) return false;
        if (f.kind == StaticDataKind::kOfflineInfo) {
            const Value* data = file->GetData();
            if (!data->IsObject()) continue;
            if (const Value* version = data->FindMember("version");
                version != nullptr && version->IsString()) {
                const std::string v = version->AsString("");
                if (v != "v3" && v != "v2") return false;
                isV3 = v == "v3";
            }
        }
        loaded[f.kind] = file;
    }
    return true;
}

void StaticData::Commit(FileMap& loaded, bool isV3) {
    Value* current = bookkeeping_->GetData()->GetMemberByString("current");
    for (int32_t k = 0; k < kKindCount; ++k) {
        const auto kind = static_cast<StaticDataKind>(k);
        auto it = loaded.find(kind);
        if (it == loaded.end()) {
            auto used = files_.find(kind);
            if (used != files_.end()) loaded[kind] = used->second;
            continue;
        }
        // Under the lower-case kind name, the name the shipped list uses; a new
        // offline-info file goes under "offlineinfo", while the next start reads
        // the list from "offlineInfo".
        current->GetMemberByString(Lowercase(NameOfKind(kind)))->SetAsString(it->second->GetPath().c_str());
    }
    bookkeeping_->Save();
    files_.swap(loaded);
    RecomputeHash();
    isV3_ = isV3;
    Apply(isV3);
}

}  // namespace Orbwire
