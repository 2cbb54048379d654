#include "providers/Provider_Orbwire/LeaderboardService_Orbwire.h"

#include <cstring>
#include <limits>

#include "OrbwireAPI/Public/Client.h"
#include "OrbwireAPI/Public/Request.h"
#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Public/Value.h"
#include "engine/services/ServiceManager.h"

namespace {

ScoreBoard_Orbwire* MakePlainBoard(Orbwire::Client* client, Orbwire::LeaderboardProvider*,
                                   Orbwire::Leaderboard* leaderboard) {
    return new ScoreSubmitter_Orbwire(client, leaderboard);
}

ScoreBoardMaker g_maker = &MakePlainBoard;

// One submission waiting for its own reply.
class ScoreSubmission final : public Orbwire::RefCounted {
public:
    explicit ScoreSubmission(const Gantry::ScoreCallback& done) : done_(done) {}
    void OnReply(Orbwire::Request&, Orbwire::Value* error, Orbwire::Value*) {
        const Gantry::ScoreCallback done = done_;
        done_.Reset();
        if (done) done(error != nullptr && !error->IsNull() ? kScoreFailed : kScoreSubmitted);
    }

private:
    Gantry::ScoreCallback done_;
};

}  // namespace

int32_t ClampScore(int64_t score) {
    if (score > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (score < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(score);
}

void ScoreSubmitter_Orbwire::SubmitScoreWithText(Gantry::User* user, int64_t score, const char* text,
                                                 const Gantry::ScoreCallback& done) {
    // The game posts with a null user: the primary user's account then.
    if (user == nullptr) user = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    Orbwire::User* libraryUser = OrbwireLibraryUser(user);
    Orbwire::Request request("leaderboards", "submitScoreFriendLeaderboard");
    Orbwire::Value& params = request.GetParams();
    params.AppendString(libraryUser != nullptr ? libraryUser->GetAuthToken() : "");
    params.AppendString(client_->GetDeviceId());
    params.AppendString(client_->GetBuildId().c_str());
    params.AppendString(GetId());
    params.AppendInt(ClampScore(score));
    Orbwire::RefPtr<Orbwire::Value> metadata = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
    metadata->SetAsString(text != nullptr ? text : "");
    params.AppendValue(metadata.Get());
    Orbwire::RefPtr<ScoreSubmission> submission = new ScoreSubmission(done);
    request.Send(client_, submission.Get(), &ScoreSubmission::OnReply, 0);
}

void LeaderboardService_Orbwire::SetScoreBoardMaker(ScoreBoardMaker maker) {
    g_maker = maker != nullptr ? maker : &MakePlainBoard;
}

LeaderboardService_Orbwire::~LeaderboardService_Orbwire() {
    boards_.clear();
}

bool LeaderboardService_Orbwire::Configure() {
    if (client_ == nullptr) return false;
    leaderboards_ = Orbwire::RefPtr<Orbwire::LeaderboardProvider>::Adopt(client_->GetLeaderboardProvider());
    return true;
}

ScoreBoard_Orbwire* LeaderboardService_Orbwire::GetLeaderboard(const char* id) {
    if (id == nullptr) return nullptr;
    for (const auto& board : boards_)
        if (std::strcmp(board->GetId(), id) == 0) return board.get();
    if (!leaderboards_) return nullptr;
    auto leaderboard = Orbwire::RefPtr<Orbwire::Leaderboard>::Adopt(leaderboards_->GetLeaderboard(id));
    if (!leaderboard) return nullptr;
    boards_.emplace_back(g_maker(client_, leaderboards_.Get(), leaderboard.Get()));
    return boards_.back().get();
}

void LeaderboardService_Orbwire::SubmitScore(Gantry::User* user, const char* leaderboard, int64_t score,
                                             const Gantry::ScoreCallback& done) {
    SubmitScoreWithText(user, leaderboard, score, nullptr, done);
}

void LeaderboardService_Orbwire::SubmitScoreWithText(Gantry::User* user, const char* leaderboard, int64_t score,
                                                     const char* text, const Gantry::ScoreCallback& done) {
    ScoreBoard_Orbwire* board = GetLeaderboard(leaderboard);
    if (board == nullptr) {
        if (done) done(kScoreNoBoard);
        return;
    }
    board->SubmitScoreWithText(user, score, text, done);
}
