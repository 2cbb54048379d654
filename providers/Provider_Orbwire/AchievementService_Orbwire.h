// Achievements on the online service: the catalogue of the static data and
// each user's progress in the user's game data. Progress only rises; reaching
// an achievement's maximum reports its id to the completion handler.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/Value_Orbwire.h"

namespace Orbwire {
class Client;
}

// One catalogue achievement as the engine sees it.
class OrbwireAchievement final : public Gantry::Achievement {
public:
    explicit OrbwireAchievement(Orbwire::Achievement* achievement) : achievement_(achievement) {}
    const char* GetId() const override { return achievement_->GetAchievementId(); }
    const char* GetName() const { return achievement_->GetName(); }
    // The identifier the provider knows it by: the id itself.
    const char* GetProviderId() const { return GetId(); }
    int32_t GetMaxProgress() const { return achievement_->GetMaxProgress(); }
    bool IsVisible() const { return achievement_->IsVisible(); }
    // A handle even when the catalogue gave no metadata (over an empty value).
    Gantry::ValueRef GetMetaData() const {
        return Gantry::ValueRef(
            Value_Orbwire::Wrap(achievement_->GetMetaData(), Value_Orbwire::Hold::kShare));
    }

private:
    Orbwire::RefPtr<Orbwire::Achievement> achievement_;
};

// Passes the catalogue's load and change notices on to the engine's listeners.
class AchievementListenerRelay final : public Orbwire::IAchievementProviderListener {
public:
    void OnAchievementsLoaded(Orbwire::AchievementProvider*) override { CallAll(); }
    void OnAchievementsChanged(Orbwire::UserAchievements*) override { CallAll(); }
    void Add(const Gantry::AchievementHandler& listener) { listeners_.push_back(listener); }
    void Remove(const Gantry::AchievementHandler& listener);

private:
    void CallAll();
    std::vector<Gantry::AchievementHandler> listeners_;
};

class AchievementService_Orbwire final : public Gantry::IAchievementService {
public:
    explicit AchievementService_Orbwire(Orbwire::Client* client) : client_(client) {}
    ~AchievementService_Orbwire() override;

    // Reads "isMaster" from the provider document.
    bool Configure() override;
    // Asks the service list once to bring every achievement service to the
    // best progress any master knows, when the primary user is online.
    void Update() override;
    const Gantry::AsciiString& GetProviderName() const override;

    void AddAchievementProgress(Gantry::User* user, const char* id, int32_t amount) override;
    void SetAchievementProgress(Gantry::User* user, const char* id, int32_t value) override;
    void UnlockAchievement(Gantry::User* user, const char* id, bool announce) override;
    // An empty listener is ignored; one added twice is called twice.
    void AddAchievementListener(const Gantry::AchievementHandler& listener) override;
    void RemoveAchievementListener(const Gantry::AchievementHandler& listener) override;
    // The master flag: the service list spreads the progress of masters.
    bool IsLoaded() override { return isMaster_; }
    int32_t GetAchievementCount() override;
    bool GetAchievementProgress(Gantry::User* user, const char* id, int32_t& value) override;
    const Gantry::Achievement* GetAchievementAt(int32_t index) override;

    bool IsMaster() const { return isMaster_; }
    bool IsSyncRequested() const { return syncRequested_; }
    // The service's record of that id (kept until the service goes), or null.
    const OrbwireAchievement* GetAchievement(const char* id);
    // 0..1; 1 for an achievement without a maximum.
    float GetPercent(Gantry::User* user, const char* id);
    void OnAchievementCompleted(const char* id);

private:
    // Raises the progress to target (never lowers it), completing at the maximum.
    void RaiseProgress(Gantry::User* user, const char* id, int32_t target, bool capAtMax);

    bool isMaster_ = false;
    bool syncRequested_ = false;
    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<AchievementListenerRelay> listenerRelay_;
    std::map<std::string, std::unique_ptr<OrbwireAchievement>> records_;
};
