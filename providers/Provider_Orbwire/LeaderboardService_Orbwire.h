// Score submission to the online service's friend leaderboards. The service
// keeps one leaderboard object per known leaderboard id, made on first use.
// It needs only a leaderboard's id and its score submission (ScoreBoard_Orbwire):
// the richer engine-side leaderboard objects (pages, queries) implement the
// same two operations and are installed through SetScoreBoardMaker.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/ServiceInterfaces.h"
#include "providers/Provider_Orbwire/ServiceSupport_Orbwire.h"

namespace Orbwire {
class Client;
class Request;
class Value;
}

// Result codes of score callbacks.
enum ScoreResult : int32_t { kScoreSubmitted = 0, kScoreNoBoard = 3, kScoreFailed = 4 };

class ScoreBoard_Orbwire {
public:
    virtual ~ScoreBoard_Orbwire() = default;
    virtual const char* GetId() const = 0;
    // The callback hears the answer to this submission, exactly once.
    virtual void SubmitScoreWithText(Gantry::User* user, int64_t score, const char* text,
                                     const Gantry::ScoreCallback& done) = 0;
};

// Makes the object of one library leaderboard (which it may keep a reference to).
using ScoreBoardMaker = ScoreBoard_Orbwire* (*)(Orbwire::Client* client, Orbwire::LeaderboardProvider* provider,
                                                Orbwire::Leaderboard* leaderboard);

// The plain leaderboard object: each submission is its own request, so each
// reply reaches the callback of the submission it answers. Scores beyond 32
// bits are clamped to the library's range.
class ScoreSubmitter_Orbwire final : public ScoreBoard_Orbwire {
public:
    ScoreSubmitter_Orbwire(Orbwire::Client* client, Orbwire::Leaderboard* leaderboard)
        : client_(client), leaderboard_(leaderboard) {}
    const char* GetId() const override { return leaderboard_->GetReferenceId(); }
    void SubmitScoreWithText(Gantry::User* user, int64_t score, const char* text,
                             const Gantry::ScoreCallback& done) override;

private:
    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::Leaderboard> leaderboard_;
};

// The library's 32-bit score of an engine score: clamped, never wrapped.
int32_t ClampScore(int64_t score);

class LeaderboardService_Orbwire final : public Gantry::ILeaderboardService {
public:
    explicit LeaderboardService_Orbwire(Orbwire::Client* client) : client_(client) {}
    ~LeaderboardService_Orbwire() override;

    // Takes the client's leaderboards; false without a client.
    bool Configure() override;
    const Gantry::AsciiString& GetProviderName() const override { return OrbwireServiceProviderName(); }
    void SubmitScore(Gantry::User* user, const char* leaderboard, int64_t score,
                     const Gantry::ScoreCallback& done) override;
    // The user may be null. An unknown leaderboard is answered with kScoreNoBoard.
    void SubmitScoreWithText(Gantry::User* user, const char* leaderboard, int64_t score, const char* text,
                             const Gantry::ScoreCallback& done) override;
    // The object of that id, made once; null for an unknown id.
    ScoreBoard_Orbwire* GetLeaderboard(const char* id);
    size_t GetBoardCount() const { return boards_.size(); }

    // Null puts the plain objects back. Boards made before keep their kind.
    static void SetScoreBoardMaker(ScoreBoardMaker maker);

private:
    Orbwire::Client* client_;  // not owned
    Orbwire::RefPtr<Orbwire::LeaderboardProvider> leaderboards_;
    std::vector<std::unique_ptr<ScoreBoard_Orbwire>> boards_;
};
