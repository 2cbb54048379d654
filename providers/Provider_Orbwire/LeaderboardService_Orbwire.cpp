/*
 * Submits scores through leaderboard objects found by id, each made on first request and kept
 * until the service is destroyed. Configure has to run first: without its provider FindOrMake can
 * make no board, and submissions are answered with kLeaderboardNoSuchBoard.
 */
#include "providers/Provider_Orbwire/LeaderboardService_Orbwire.h"

#include <cstring>

#include "OrbwireAPI/Public/Client.h"
#include "engine/services/Leaderboards.h"
#include "providers/Provider_Orbwire/OrbwireLeaderboard.h"

LeaderboardService_Orbwire::LeaderboardService_Orbwire(Orbwire::Client* client) : client_(client) {}

LeaderboardService_Orbwire::~LeaderboardService_Orbwire() {
    // The boards were built with the provider's pointer, so they go before the service drops its
    // reference.
    boards_.clear();
    leaderboards_.Reset();
}

bool LeaderboardService_Orbwire::Configure() {
    if (client_ == nullptr) return false;
    leaderboards_ = Orbwire::RefPtr<Orbwire::LeaderboardProvider>::Adopt(client_->GetLeaderboardProvider());
    return true;
}

OrbwireLeaderboard* LeaderboardService_Orbwire::FindOrMake(const char* id) {
    if (id == nullptr) return nullptr;
    // A repeated id gives the same object. Growing the vector moves only the owning pointers, so
    // boards already handed out keep their addresses.
    for (const auto& board : boards_)
        if (std::strcmp(board->GetId(), id) == 0) return board.get();
    if (!leaderboards_) return nullptr;
    auto leaderboard = Orbwire::RefPtr<Orbwire::Leaderboard>::Adopt(leaderboards_->GetLeaderboard(id));
    // Nothing is stored for an unknown id, so the provider is asked again next time.
    if (!leaderboard) return nullptr;
    boards_.push_back(std::make_unique<OrbwireLeaderboard>(leaderboard.Get(), leaderboards_.Get()));
    return boards_.back().get();
}

Gantry::ILeaderboard* LeaderboardService_Orbwire::GetLeaderboard(const char* id) {
    return FindOrMake(id);
}

void LeaderboardService_Orbwire::SubmitScore(Gantry::User* user, const char* leaderboard, int64_t score,
                                             const Gantry::ScoreCallback& done) {
    SubmitScoreWithText(user, leaderboard, score, nullptr, done);
}

void LeaderboardService_Orbwire::SubmitScoreWithText(Gantry::User* user, const char* leaderboard,
                                                     int64_t score, const char* text,
                                                     const Gantry::ScoreCallback& done) {
    OrbwireLeaderboard* board = FindOrMake(leaderboard);
    if (board == nullptr) {
        // This answer arrives during the call itself, so the caller must be ready for done to run
        // before the submission returns.
        done.Invoke(Gantry::kLeaderboardNoSuchBoard);
        return;
    }
    board->SubmitScoreWithText(user, score, text, done);
}
