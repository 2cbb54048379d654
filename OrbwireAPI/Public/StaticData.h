// The signed catalogues in use: shipped ".offline" copies until a verified
// downloaded set replaces them, recorded in "StaticData.json".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/DataFile.h"
#include "OrbwireAPI/Public/RefCounted.h"

namespace Orbwire {

class Client;

enum class StaticDataKind : int32_t {
    kCatalogue = 0,
    kItems,
    kCategories,
    kScripts,
    kCurrencies,
    kPaymentProviders,
    kAchievements,
    kLeaderboards,
    kSettings,
    kOfflineInfo,
    kItemGroups,
    kCloudObjects,
    kNone,  // a name of no kind
};

class StaticData {
public:
    explicit StaticData(Client* client);
    StaticData(const StaticData&) = delete;
    StaticData& operator=(const StaticData&) = delete;
    ~StaticData();

    // Names compare without regard to case.
    static StaticDataKind KindOfName(const std::string& name);
    static const char* NameOfKind(StaticDataKind kind);

    void LoadCurrent();
    // The file in use, or null; no reference added.
    SignedDataFile* GetFile(StaticDataKind kind) const;
    const std::string& GetStaticDataHash() const { return staticDataHash_; }
    // Whether the set in use is in the "v3" form.
    bool IsV3() const { return isV3_; }

    // The "staticData" member of a sync reply: {"hash", "url", "hashTable"}.
    // Starts an update when the three have their types; false when refused.
    bool OfferFromReply(const Value& staticData);
    // A newer set: kind name -> remote file name, fetched from the base URL
    // (https, or http to this machine) with their ".sig" files.
    void BeginUpdate(const std::string& hash, const std::string& url, const Value& table);
    // A file of that remote name arrived: it answers for every entry of the
    // name; once all have their files the set is loaded (again).
    void OnFileDownloaded(const std::string& localPath, const std::string& remoteName, bool isSignature);
    // The set being fetched, or "".
    const std::string& GetPendingHash() const { return pendingHash_; }

private:
    using FileMap = std::map<StaticDataKind, RefPtr<SignedDataFile>>;
    struct PendingFile {
        StaticDataKind kind;
        std::string remoteName;
        bool hasData = false;
        bool hasSignature = false;
        std::string localPath;
    };
    // What an update's download completions reach; cut off when the manager goes.
    class UpdateSink : public RefCounted {
    public:
        StaticData* owner_ = nullptr;
    };
    class Fetch;

    bool LoadPendingSet(FileMap& loaded, bool& isV3) const;
    void Commit(FileMap& loaded, bool isV3);

    static const Value* FindPathMember(Value& current, const std::string& name);
    bool ReadOfflineInfo(const std::string& path, std::vector<std::string>& names, bool& isV3);
    void ResetToOffline();
    void RecomputeHash();
    void Apply(bool isV3);
    bool HasData(StaticDataKind kind) const;

    Client* client_;
    RefPtr<DataFile> bookkeeping_;
    bool retryOnce_ = true;
    bool isV3_ = false;
    FileMap files_;
    std::string staticDataHash_;
    std::string pendingHash_;
    std::vector<PendingFile> pending_;
    RefPtr<UpdateSink> sink_;
};

}  // namespace Orbwire
