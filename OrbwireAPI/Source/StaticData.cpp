/*
 * Loads the signed data files the client works from, by way of a bookkeeping file whose "current"
 * object maps file names to paths. LoadCurrent reads the offline info for the list of names,
 * gathers the listed files in a separate map and swaps it in once they have all loaded. It then
 * recomputes the set's hash, which BeginUpdate compares with the hash of an offered set, and
 * passes the set to the client. ResetToOffline points the bookkeeping back at the ".offline"
 * files.
 */
#include "OrbwireAPI/Public/StaticData.h"

#include <strings.h>
#include <algorithm>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Crypto.h"

namespace Orbwire {

namespace {

// The position in this table is the StaticDataKind value, so the entries must stay in the order of
// the enum.
constexpr const char* kKindNames[] = {
    "Catalogue",    "Items",        "Categories", "Scripts",     "Currencies", "PaymentProviders",
    "Achievements", "Leaderboards", "Settings",   "OfflineInfo", "ItemGroups", "CloudObjects"};
constexpr const char* kOfflineInfoName = "offlineInfo";
constexpr const char* kOfflineSuffix = ".offline";

}  // namespace

StaticDataKind StaticData::KindOfName(const std::string& name) {
    for (size_t i = 0; i < std::size(kKindNames); ++i)
        if (strcasecmp(name.c_str(), kKindNames[i]) == 0) return static_cast<StaticDataKind>(i);
    return StaticDataKind::kNone;
}

const char* StaticData::NameOfKind(StaticDataKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < std::size(kKindNames) ? kKindNames[i] : "";
}

// The member for a file name; an update records files under their kind's
// name in lower case, so a name of another case finds it too.
const Value* StaticData::FindPathMember(Value& current, const std::string& name) {
    if (const Value* exact = current.FindMember(name)) return exact;
    for (int32_t i = 0; i < current.GetMemberCount(); ++i)
        if (strcasecmp(current.GetMemberName(i)->AsString(""), name.c_str()) == 0)
            return current.GetMemberAt(i);
    return nullptr;
}

StaticData::StaticData(Client* client) : client_(client), sink_(new UpdateSink()) {
    // Downloads under way hold the sink rather than this object; the destructor clears owner_, so
    // a late completion finds nobody to call.
    sink_->owner_ = this;
    bookkeeping_ = new DataFile(client, client->BuildSavePath("StaticData.json"));
    if (!bookkeeping_->Load()) ResetToOffline();
}

SignedDataFile* StaticData::GetFile(StaticDataKind kind) const {
    auto it = files_.find(kind);
    return it == files_.end() ? nullptr : it->second.Get();
}

// Fills names with the offline info itself and then the strings under "files". It can return false
// with names already filled, as when the version is neither v2 nor v3, and ResetToOffline uses
// them even so.
bool StaticData::ReadOfflineInfo(const std::string& path, std::vector<std::string>& names, bool& isV3) {
    names.assign(1, kOfflineInfoName);
    RefPtr<SignedDataFile> file = new SignedDataFile(client_, path);
    if (!file->Load()) return false;
    Value* data = file->GetData();
    if (!data->IsObject()) return false;
    const Value* list = data->FindMember("files");
    if (list == nullptr || !list->IsArray()) return false;
    auto* files = const_cast<Value*>(list);
    for (int32_t i = 0; i < files->GetMemberCount(); ++i) {
        Value* name = files->GetMemberAt(i);
        if (name->IsString()) names.emplace_back(name->AsString(""));
    }
    const Value* version = data->FindMember("version");
    if (version == nullptr || !version->IsString()) return false;
    const std::string v = version->AsString("");
    isV3 = v == "v3";
    return v == "v3" || v == "v2";
}

void StaticData::ResetToOffline() {
    Value& current = *bookkeeping_->GetData()->GetMemberByString("current");
    current.GetMemberByString(kOfflineInfoName)->SetAsString("offlineInfo.offline");
    std::vector<std::string> names;
    bool isV3 = false;
    // Reads the path set just above, so that entry must come first. If the list can't be read,
    // offlineInfo alone gets its path; a listed "Items" gets "Items.offline".
    ReadOfflineInfo(current.GetMemberByString(kOfflineInfoName)->AsString(""), names, isV3);
    for (const std::string& name : names)
        current.GetMemberByString(name)->SetAsString((name + kOfflineSuffix).c_str());
    bookkeeping_->Save();
}

void StaticData::LoadCurrent() {
    Value* current = bookkeeping_->GetData()->GetMemberByString("current");
    Value* info = current->GetMemberByString(kOfflineInfoName);
    std::vector<std::string> names;
    bool isV3 = false;
    if (info->IsString() && ReadOfflineInfo(info->AsString(""), names, isV3)) {
        FileMap loaded;
        for (const std::string& name : names) {
            const Value* path = FindPathMember(*current, name);
            if (path == nullptr || !path->IsString()) {
                // files_ is still untouched here, since the new set gathers in loaded; the reset
                // paths are read by the next LoadCurrent.
                ResetToOffline();
                return;
            }
            RefPtr<SignedDataFile> file = new SignedDataFile(client_, path->AsString(""));
            if (!file->Load()) {
                ResetToOffline();
                return;
            }
            loaded[KindOfName(name)] = file;
        }
        files_.swap(loaded);
        RecomputeHash();
        isV3_ = isV3;
        Apply(isV3);
        return;
    }
    ResetToOffline();
    // The flag ends the recursion: unreadable offline info gets one more try, with the offline
    // paths.
    if (retryOnce_) {
        retryOnce_ = false;
        LoadCurrent();
    }
}

void StaticData::RecomputeHash() {
    std::vector<std::string> digests;
    for (const auto& [kind, file] : files_) digests.push_back(file->GetDigestText());
    // Sorting makes the hash independent of the map's order: digests b2 and a1 are hashed as a1b2.
    std::sort(digests.begin(), digests.end());
    std::string all;
    for (const std::string& d : digests) all += d;
    staticDataHash_ = Sha1Text(all.data(), all.size());
}

bool StaticData::HasData(StaticDataKind kind) const {
    const SignedDataFile* file = GetFile(kind);
    return file != nullptr && !file->GetData()->IsNull();
}

void StaticData::Apply(bool isV3) {
    client_->ApplyCatalogues(*this, isV3);
}

}  // namespace Orbwire
