// Achievements on Game Center. The table of the provider document gives each
// of the game's achievement ids a Game Center identifier and a range of
// points. Progress is kept per user as points, reported as percentages in
// batches (one second after the last change, at most 61 seconds after the
// first unreported one), and merged once per run with what Game Center holds.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_GameCenter/GameNetwork.h"

namespace Tunemoor {

class AchievementService_GameCenter;

class GameCenterAchievement : public Gantry::Achievement {
public:
    GameCenterAchievement(std::string id, std::string name, std::string providerId, int32_t range,
                          bool visible)
        : id_(std::move(id)),
          name_(std::move(name)),
          providerId_(std::move(providerId)),
          range_(range),
          visible_(visible) {}

    const char* GetId() const override { return id_.c_str(); }
    const std::string& GetName() const { return name_; }
    const std::string& GetProviderId() const { return providerId_; }
    int32_t GetRange() const { return range_; }
    bool IsVisible() const { return visible_; }

private:
    std::string id_;
    std::string name_;
    std::string providerId_;
    int32_t range_;
    bool visible_;
};

// One user's points by achievement id.
class GameCenterUserProgress {
public:
    GameCenterUserProgress(Gantry::User* user, AchievementService_GameCenter* service)
        : user_(user), service_(service) {}

    Gantry::User* GetUser() const { return user_; }
    // False and 0 when nothing is stored for the id.
    bool GetProgress(const std::string& id, int32_t& points) const;
    // Adds a non-negative delta, clamped to the achievement's range; answers the points.
    int32_t AddProgress(const std::string& id, int32_t delta);

private:
    Gantry::User* user_;
    AchievementService_GameCenter* service_;
    std::map<std::string, int32_t> points_;
};

class AchievementService_GameCenter : public Gantry::IAchievementService {
public:
    // Seconds from a change to its report, and the longest a change waits.
    static constexpr int64_t kReportDelay = 1;
    static constexpr int64_t kReportDeadline = 61;
    static constexpr int64_t kLoadRetryDelay = 60;
    static constexpr int32_t kDefaultRange = 100;

    AchievementService_GameCenter();
    ~AchievementService_GameCenter() override;

    // Reads "isMaster" and the table; false without an "IAchievementService" element.
    bool Configure() override;
    // Loads Game Center's progress once, and reports what waits when due.
    void Update() override;
    const Gantry::AsciiString& GetProviderName() const override;

    void AddAchievementProgress(Gantry::User* user, const char* id, int32_t amount) override;
    void SetAchievementProgress(Gantry::User* user, const char* id, int32_t value) override;
    void UnlockAchievement(Gantry::User* user, const char* id, bool announce) override;
    // The master flag: the service list spreads the progress of masters.
    bool IsLoaded() override { return isMaster_; }
    int32_t GetAchievementCount() override { return static_cast<int32_t>(achievements_.size()); }
    bool GetAchievementProgress(Gantry::User* user, const char* id, int32_t& value) override;
    const Gantry::Achievement* GetAchievementAt(int32_t index) override;

    const GameCenterAchievement* FindAchievement(const std::string& id) const;
    // 0..1; 0 for a null user or an unknown id.
    float GetCompletion(Gantry::User* user, const char* id);
    size_t GetPendingCount() const { return pending_.size(); }
    bool IsMaster() const { return isMaster_; }

private:
    void LoadAchievementTable();
    GameCenterUserProgress& ProgressOf(Gantry::User* user);
    void ScheduleSubmission(const std::string& id, GameCenterUserProgress* progress);
    void Report(int64_t now);
    void OnAchievementsLoaded(const std::vector<GameNetwork::AchievementProgress>& loaded);
    void OnAchievementCompleted(const std::string& id);

    int64_t submitAfter_ = 0;
    int64_t submitDeadline_ = 0;
    int64_t nextLoadTime_ = 0;
    bool isMaster_ = false;
    bool loadRequested_ = false;
    std::vector<std::unique_ptr<GameCenterAchievement>> achievements_;
    std::map<Gantry::User*, std::unique_ptr<GameCenterUserProgress>> progress_;
    std::map<std::string, GameCenterAchievement*> byId_;
    std::map<std::string, GameCenterUserProgress*> pending_;
    // Emptied when the service goes, so late completions find nothing.
    std::shared_ptr<AchievementService_GameCenter*> token_;
};

}  // namespace Tunemoor
