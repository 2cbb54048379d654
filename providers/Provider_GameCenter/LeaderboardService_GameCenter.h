// Scores to Game Center: the leaderboard table of the provider document maps
// the game's leaderboard ids ("FANS", "INTERNATIONAL_CHARTS") to Game Center
// categories; each record hands out score requests that page its scores.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_GameCenter/GameNetwork.h"

namespace Tunemoor {

class Provider_GameCenter;
class GameCenterScoreRequest;
class LeaderboardService_GameCenter;

// Result codes of a submission.
enum GameCenterSubmitResult : int32_t {
    kSubmitDone = 0,
    kSubmitUnknownLeaderboard = 3,
    kSubmitNetworkError = 4,
};

// Time spans of score requests; Game Center serves the first three.
enum GameCenterTimeSpan : int32_t {
    kTimeSpanAllTime = 0,
    kTimeSpanThisWeek = 1,
    kTimeSpanToday = 2,
    kTimeSpanLastWeek = 3,
    kTimeSpanYesterday = 4,
};

class GameCenterLeaderboard {
public:
    GameCenterLeaderboard(LeaderboardService_GameCenter* owner, std::string id, std::string providerId,
                          std::string displayText);
    ~GameCenterLeaderboard();

    const std::string& GetId() const { return id_; }
    const std::string& GetProviderId() const { return providerId_; }
    const std::string& GetDisplayText() const { return displayText_; }

    // One request per (friends-only, time span); null for last week and
    // yesterday, which Game Center does not keep.
    GameCenterScoreRequest* GetScoreRequest(bool friendsOnly, int32_t timeSpan);
    // done hears the result on the main thread.
    void SubmitScore(Gantry::User* user, int64_t score, const Gantry::ScoreCallback& done);

private:
    LeaderboardService_GameCenter* owner_;
    std::string id_;
    std::string providerId_;
    std::string displayText_;
    std::vector<std::unique_ptr<GameCenterScoreRequest>> requests_;
};

class LeaderboardService_GameCenter : public Gantry::ILeaderboardService {
public:
    explicit LeaderboardService_GameCenter(Provider_GameCenter* provider);
    ~LeaderboardService_GameCenter() override;

    // False without an "ILeaderboardService" element.
    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override;

    // Every record with the id gets the score (duplicates included); none: 3.
    void SubmitScore(Gantry::User* user, const char* leaderboard, int64_t score,
                     const Gantry::ScoreCallback& done) override;
    // Scores with extra text are not sent to Game Center; done is not called.
    void SubmitScoreWithText(Gantry::User*, const char*, int64_t, const char*,
                             const Gantry::ScoreCallback&) override {}

    GameCenterLeaderboard* FindLeaderboard(const char* id) const;
    int32_t GetLeaderboardCount() const { return static_cast<int32_t>(leaderboards_.size()); }
    Provider_GameCenter* GetProvider() const { return provider_; }

    // done (may be empty) hears how the report went, on the main thread; a
    // refused score is not sent again.
    void Send(const GameNetwork::Score& score, const Gantry::ScoreCallback& done);

private:
    Provider_GameCenter* provider_;
    std::vector<std::unique_ptr<GameCenterLeaderboard>> leaderboards_;
};

}  // namespace Tunemoor
