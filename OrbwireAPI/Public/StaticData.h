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

private:
    using FileMap = std::map<StaticDataKind, RefPtr<SignedDataFile>>;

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
};

}  // namespace Orbwire
