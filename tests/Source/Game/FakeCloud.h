// In-memory stand-ins for the online user, its cloud documents and bank, and
// the game model / game object hooks the saves call. ScopedCloud installs
// them all and removes them again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Source/Game/State/CloudServices.h"
#include "Source/Game/State/SaveHost.h"
#include "Source/Game/State/SongRecord.h"

namespace Tunemoor {

namespace GameTesting {

class FakeCloudDocument : public GameServices::CloudDocument {
public:
    struct Value {
        bool isText = false;
        int32_t number = 0;
        std::string text;
    };

    bool IsNumber(const char* key) const override {
        auto it = values.find(key);
        return it != values.end() && !it->second.isText;
    }
    bool IsString(const char* key) const override {
        auto it = values.find(key);
        return it != values.end() && it->second.isText;
    }
    int32_t GetInt(const char* key, int32_t defaultValue) const override {
        auto it = values.find(key);
        return it != values.end() && !it->second.isText ? it->second.number : defaultValue;
    }
    std::string GetString(const char* key) const override {
        auto it = values.find(key);
        return it != values.end() && it->second.isText ? it->second.text : std::string();
    }
    void SetString(const char* key, const char* value) override {
        ++writes;
        values[key] = Value{true, 0, value};
    }
    void SetInt(const char* key, int32_t value) override {
        ++writes;
        values[key] = Value{false, value, std::string()};
    }
    void Commit() override { ++commits; }

    std::map<std::string, Value> values;
    int writes = 0;
    int commits = 0;
};

class FakeCloudUser : public GameServices::CloudUser {
public:
    const char* GetValue(const char* name) const override {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second.c_str();
    }
    void BeginTransaction() override { ++depth, ++transactions; }
    void EndTransaction() override { --depth; }
    // Like the engine's user list: adding twice keeps two entries.
    void AddChangeListener(const GameServices::UserChangeListener& listener) override {
        listeners.push_back(listener);
    }
    void RemoveChangeListener(const GameServices::UserChangeListener& listener) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }
    bool IsGuest() const override { return guest; }

    void NotifyChanged() {
        std::vector<GameServices::UserChangeListener> copy = listeners;
        for (auto& l : copy) l();
    }

    std::map<std::string, std::string> values;
    std::vector<GameServices::UserChangeListener> listeners;
    int depth = 0;
    int transactions = 0;
    bool guest = true;
};

// Documents per user; a missing document is null unless autoCreate, as the
// online library creates an object on its first write.
class FakeCloudService : public GameServices::CloudService {
public:
    GameServices::CloudDocument* GetDocument(GameServices::CloudUser* user, const char* name) override {
        ++fetches;
        auto& docs = users[user];
        auto it = docs.find(name);
        if (it != docs.end()) return it->second.get();
        if (!autoCreate) return nullptr;
        return (docs[name] = std::make_unique<FakeCloudDocument>()).get();
    }
    FakeCloudDocument& Doc(GameServices::CloudUser* user, const std::string& name) {
        auto& slot = users[user][name];
        if (!slot) slot = std::make_unique<FakeCloudDocument>();
        return *slot;
    }
    bool Has(GameServices::CloudUser* user, const std::string& name) { return users[user].count(name) != 0; }

    std::map<GameServices::CloudUser*, std::map<std::string, std::unique_ptr<FakeCloudDocument>>> users;
    bool autoCreate = true;
    int fetches = 0;
};

class FakeBankService : public GameServices::BankService {
public:
    bool Adjust(GameServices::CloudUser* user, const char* currency, int32_t delta,
                int32_t& balance) override {
        auto it = balances.find(currency);
        if (!user || it == balances.end()) return false;
        it->second += delta;
        if (delta != 0) ++changes;
        balance = it->second;
        return true;
    }
    std::map<std::string, int32_t> balances = {{"cash", 0}, {"inspirado", 0}, {"drinks", 0}};
    int changes = 0;
};

class FakeSaveHost : public SaveHost {
public:
    ~FakeSaveHost() override { ClearActive(); }
    std::vector<SongRecord*>& GetActiveSongs() override { return active; }
    void ResumeAfterLoad() override {
        ++resumes;
        activeAtResume = active;
    }
    void ClearWorkList() override { ++workListClears; }
    const std::string& GetBandName() const override { return bandName; }
    void RequestReload() override { reload = true; }
    std::string& RememberedOnlineId() override { return rememberedOnlineId; }
    std::string Translate(const char* key) override { return key ? key : ""; }
    void SetPendingSaveName(const std::string& name) override { pendingSaveName = name; }
    void ClearQueuedHints() override { ++hintQueueClears; }
    bool IsStartScreenOpen() override { return startScreenOpen; }
    void RefreshStartScreen() override { ++startScreenRefreshes; }
    void ShowAccountConflict(const std::string& first, const std::string& second) override {
        conflictShown = first + "|" + second;
    }
    void CloseWaitingIndicator() override { ++waitingClosed; }
    void StartMerge(AccountMerge*) override { ++mergesStarted; }
    void DeclineMerge(AccountMerge*) override { ++mergesDeclined; }
    GameServices::CloudUser* MergeSourceUser(AccountMerge*) override { return source; }
    GameServices::CloudUser* MergeTargetUser(AccountMerge*) override { return target; }
    void ShowSaveProblem(const std::string& message) override { saveProblem = message; }

    void ClearActive() {
        for (SongRecord* s : active) delete s;
        active.clear();
    }

    std::vector<SongRecord*> active;
    std::vector<SongRecord*> activeAtResume;  // what the resumed game model took over
    std::string bandName = "Player Band";
    bool startScreenOpen = false;
    bool reload = false;
    int resumes = 0, workListClears = 0, startScreenRefreshes = 0, waitingClosed = 0;
    int mergesStarted = 0, mergesDeclined = 0;
    std::string conflictShown;
    std::string saveProblem;
    std::string rememberedOnlineId;
    std::string pendingSaveName;
    int hintQueueClears = 0;
    GameServices::CloudUser* source = nullptr;
    GameServices::CloudUser* target = nullptr;
};

struct ScopedCloud {
    ScopedCloud() {
        GameServices::SetPrimaryUser(&user);
        GameServices::SetCloudService(&cloud);
        GameServices::SetBankService(&bank);
        GameServices::SetSaveHost(&host);
    }
    ~ScopedCloud() {
        GameServices::SetPrimaryUser(nullptr);
        GameServices::SetCloudService(nullptr);
        GameServices::SetBankService(nullptr);
        GameServices::SetSaveHost(nullptr);
    }
    FakeCloudDocument& Doc(const std::string& name) { return cloud.Doc(&user, name); }

    FakeCloudUser user;
    FakeCloudService cloud;
    FakeBankService bank;
    FakeSaveHost host;
};

}  // namespace GameTesting

}  // namespace Tunemoor
