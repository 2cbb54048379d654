// Score submission to the online service's friend leaderboards. The service
// keeps one leaderboard object per known leaderboard id, made on first use.
#pragma once

#include <memory>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
}

class OrbwireLeaderboard;

class LeaderboardService_Orbwire final : public Gantry::ILeaderboardService {
public:
    explicit LeaderboardService_Orbwire(Orbwire::Client* client);
    ~LeaderboardService_Orbwire() override;

    // Takes the client's leaderboards; false without a client.
    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }
    void SubmitScore(Gantry::User* user, const char* leaderboard, int64_t score,
                     const Gantry::ScoreCallback& done) override;
    // The user may be null. An unknown leaderboard is answered with
    // kLeaderboardNoSuchBoard and makes no object.
    void SubmitScoreWithText(Gantry::User* user, const char* leaderboard, int64_t score, const char* text,
                             const Gantry::ScoreCallback& done) override;
    // The object of that id, made once; null for an unknown id.
    Gantry::ILeaderboard* GetLeaderboard(const char* id) override;
    size_t GetBoardCount() const { return boards_.size(); }

private:
    OrbwireLeaderboard* FindOrMake(const char* id);

    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::LeaderboardProvider> leaderboards_;
    std::vector<std::unique_ptr<OrbwireLeaderboard>> boards_;
};
