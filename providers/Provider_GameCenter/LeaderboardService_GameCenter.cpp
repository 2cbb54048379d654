/*
 * Builds the leaderboards listed in the service configuration and sends scores for them to the
 * game network. Configure has to run first, since SubmitScore and FindLeaderboard look only
 * through the list it fills. A score goes from the service to the matching board, which fills in
 * its provider id and hands it back to Send; the network's answer then crosses from its worker
 * thread to the main thread. For reading scores, each board creates and keeps its own requests.
 */
#include "providers/Provider_GameCenter/LeaderboardService_GameCenter.h"

#include <cinttypes>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Warning.h"
#include "engine/platform/os/MainThreadQueue.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/ServiceManagerConfig.h"
#include "providers/Provider_GameCenter/GameCenterScoreRequest.h"
#include "providers/Provider_GameCenter/GameNetwork.h"
#include "providers/Provider_GameCenter/Provider_GameCenter.h"

namespace Tunemoor {

GameCenterLeaderboard::GameCenterLeaderboard(LeaderboardService_GameCenter* owner, std::string id,
                                             std::string providerId, std::string displayText)
    : owner_(owner),
      id_(std::move(id)),
      providerId_(std::move(providerId)),
      displayText_(std::move(displayText)) {}

GameCenterLeaderboard::~GameCenterLeaderboard() = default;

// Requests are created on first use and kept, one for each pair of scope and span. The span is
// compared as given, so two spans that are both asked for as all time still get separate requests.
// The board keeps ownership, and callers must be ready for null.
GameCenterScoreRequest* GameCenterLeaderboard::GetScoreRequest(bool friendsOnly, int32_t timeSpan) {
    // Last week and yesterday are not kept by the game network; any other
    // span is asked for as all time.
    if (timeSpan == kTimeSpanLastWeek || timeSpan == kTimeSpanYesterday) return nullptr;
    for (const auto& request : requests_)
        if (request->GetFriendsOnly() == friendsOnly && request->GetTimeSpan() == timeSpan)
            return request.get();
    requests_.push_back(
        std::make_unique<GameCenterScoreRequest>(id_, providerId_, displayText_, friendsOnly, timeSpan));
    return requests_.back().get();
}

void GameCenterLeaderboard::SubmitScore(Gantry::User* /*user*/, int64_t score,
                                        const Gantry::ScoreCallback& done) {
    GameNetwork::Score report;
    report.category = providerId_;
    report.value = score;
    if (owner_ != nullptr) owner_->Send(report, done);
}

LeaderboardService_GameCenter::LeaderboardService_GameCenter(Provider_GameCenter* provider)
    : provider_(provider) {}

void LeaderboardService_GameCenter::Send(const GameNetwork::Score& score, const Gantry::ScoreCallback& done) {
    // Copied because the answer can arrive after Send has returned, when the reference may no
    // longer be valid.
    Gantry::ScoreCallback callback = done;
    GameNetwork::Network::GetInstance().ReportScore(score, [callback,
                                                            score](const GameNetwork::MaybeError& error) {
        // Only a caller that asked hears the answer; nobody asked, nothing is said.
        if (!callback) return;
        // The text is copied out here because error is only good during this completion, while the
        // posted function runs later.
        const std::string description = error.has_value() ? error->description : std::string();
        Gantry::MainThreadQueue::GetInstance().Post([callback, score, description,
                                                     failed = error.has_value()] {
            GANTRY_ASSERT_MAIN_THREAD();
            // The caller hears first; the log follows.
            callback(failed ? kSubmitNetworkError : kSubmitDone);
            if (failed) {
                Gantry::WarningPrint("There was an error submitting the score: %s\n", description.c_str());
            } else {
                Gantry::DebugPrint("Successfully submitted the score '%" PRId64 "' to '%s'\n", score.value,
                                   score.category.c_str());
            }
        });
    });
}

LeaderboardService_GameCenter::~LeaderboardService_GameCenter() = default;

const Gantry::AsciiString& LeaderboardService_GameCenter::GetProviderName() const {
    return Provider_GameCenter::GetStaticName();
}

// Boards are appended, so a second call would list each of them twice and double the submissions.
// False means there is no configuration or no table for this provider; a table without
// leaderboards still gives true. Missing attributes become empty strings.
bool LeaderboardService_GameCenter::Configure() {
    Gantry::ServiceManagerConfig* config = Gantry::ServiceManager::GetInstance().GetConfig();
    if (config == nullptr) return false;
    pugi::xml_node table = config->GetProviderElement(Provider_GameCenter::kName, kInterfaceName);
    if (!table) return false;
    for (pugi::xml_node e = table.child("leaderboard"); e; e = e.next_sibling("leaderboard")) {
        leaderboards_.push_back(std::make_unique<GameCenterLeaderboard>(
            this, e.attribute("id").as_string(), e.attribute("providerID").as_string(),
            e.attribute("displayText").as_string()));
    }
    return true;
}

void LeaderboardService_GameCenter::SubmitScore(Gantry::User* user, const char* leaderboard, int64_t score,
                                                const Gantry::ScoreCallback& done) {
    bool matched = false;
    if (leaderboard != nullptr) {
        for (const auto& board : leaderboards_) {
            // The loop does not stop at the first match: if two boards share an id but have
            // different provider ids, both send the score and done is called for each.
            if (board->GetId() != leaderboard) continue;
            board->SubmitScore(user, score, done);
            matched = true;
        }
    }
    // Covers a null id as well as an unknown one. This answer runs on the caller's thread before
    // SubmitScore returns, while the network's answers come through the main-thread queue.
    if (!matched && done) done(kSubmitUnknownLeaderboard);
}

// Gives the first board with the id, while SubmitScore reaches all that share it.
GameCenterLeaderboard* LeaderboardService_GameCenter::FindLeaderboard(const char* id) const {
    if (id == nullptr) return nullptr;
    for (const auto& board : leaderboards_)
        if (board->GetId() == id) return board.get();
    return nullptr;
}

}  // namespace Tunemoor
