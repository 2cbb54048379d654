// The online service's leaderboards as engine records: a leaderboard with
// score submission, its friend-score queries, the pages they fetch, and the
// scores and players of a page. The leaderboard service makes and keeps the
// leaderboards; everything below one is made and kept by its owner above.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/Achievements.h"
#include "OrbwireAPI/Public/RefCounted.h"
#include "engine/services/Leaderboards.h"
#include "providers/Provider_Orbwire/FriendsService_Orbwire.h"

namespace Orbwire {
class Client;
class User;
}  // namespace Orbwire

// The library's time-span text of a time span; "" for one it does not know.
const char* LeaderboardTimeSpanText(int32_t timeSpan);

// One score submission's listener on the library's leaderboard provider.
// The provider tells every listener of every submission's reply; the
// listener takes only the reply to its own submission (the provider names
// it while it tells), then leaves.
class ScoreSubmitListener final : public Orbwire::ILeaderboardProviderListener {
public:
    ScoreSubmitListener(const Gantry::LeaderboardSubmitCallback& done, Orbwire::LeaderboardProvider* provider,
                        int32_t submission)
        : done_(done), provider_(provider), submission_(submission) {}
    void OnScoreSubmitted(const char* error) override;

private:
    Gantry::LeaderboardSubmitCallback done_;
    Orbwire::LeaderboardProvider* provider_;  // not owned: it holds this listener
    int32_t submission_;
};

class OrbwireLeaderboardPage;

class OrbwireLeaderboardPlayer final : public Gantry::ILeaderboardPlayer {
public:
    explicit OrbwireLeaderboardPlayer(Orbwire::FriendUser* record) : record_(record), user_(record) {}
    const char* GetId() const override { return user_.GetId("orbwireId"); }
    const char* GetDisplayName() const override { return user_.GetDisplayName(); }
    Gantry::IFriendUser* GetUser() override { return &user_; }

private:
    Orbwire::RefPtr<Orbwire::FriendUser> record_;
    FriendUser_Orbwire user_;
};

class OrbwireLeaderboardScore final : public Gantry::ILeaderboardScore {
public:
    OrbwireLeaderboardScore(Orbwire::FriendUser* record, int64_t score, std::string text)
        : player_(record), score_(score), text_(std::move(text)) {}
    int64_t GetScore() const override { return score_; }
    int64_t GetRank() const override { return rank_; }
    const char* GetText() const override { return text_.c_str(); }
    Gantry::ILeaderboardPlayer* GetPlayer() override { return &player_; }
    void SetRank(int64_t rank) { rank_ = rank; }

private:
    OrbwireLeaderboardPlayer player_;
    int64_t score_;
    int64_t rank_ = 0;
    std::string text_;
};

class OrbwireLeaderboardQuery;

// Builds its page when the friend leaderboard reports; detached (page null)
// once the page is gone.
class LeaderboardPageListener final : public Orbwire::IFriendLeaderboardListener {
public:
    explicit LeaderboardPageListener(OrbwireLeaderboardPage* page) : page_(page) {}
    void OnFriendLeaderboardLoaded(const char* error, Orbwire::FriendLeaderboard* board) override;
    void Detach() { page_ = nullptr; }

private:
    OrbwireLeaderboardPage* page_;
};

struct LeaderboardPageRequest {
    int32_t pageNumber = 1;
    int32_t pageSize = 0;
    int32_t flags = 0;
};

class OrbwireLeaderboardPage final : public Gantry::ILeaderboardPage {
public:
    OrbwireLeaderboardPage(std::string name, Orbwire::FriendLeaderboard* board, int32_t timeSpan,
                           const LeaderboardPageRequest& request, const Gantry::LeaderboardPageCallback& done,
                           OrbwireLeaderboardQuery* query);

    const char* GetName() const override { return name_.c_str(); }
    int32_t GetPageNumber() const override { return request_.pageNumber; }
    int32_t GetFlags() const override { return request_.flags; }
    int32_t GetScoreCount() const override { return static_cast<int32_t>(scores_.size()); }
    Gantry::ILeaderboardScore* GetScore(int32_t index) override;
    const Gantry::LeaderboardPageCallback& GetCallback() const override { return callback_; }

    // Adds the entries the library holds to the scores (a second build adds
    // them again), ranks them and reports success: a failed fetch leaves
    // the entries from the cache or an earlier fetch. The callback is the
    // last thing done.
    void Build();
    bool IsPending() const { return pending_; }
    void SetPending() { pending_ = true; }
    int32_t GetPageSize() const { return request_.pageSize; }
    int32_t GetTimeSpan() const { return timeSpan_; }
    Orbwire::FriendLeaderboard* GetFriendLeaderboard() const { return board_.Get(); }
    OrbwireLeaderboardQuery* GetQuery() const { return query_; }

private:
    std::vector<std::unique_ptr<OrbwireLeaderboardScore>> scores_;
    std::string name_;
    int32_t timeSpan_;
    LeaderboardPageRequest request_;
    bool pending_ = false;
    Gantry::LeaderboardPageCallback callback_;
    Orbwire::RefPtr<Orbwire::FriendLeaderboard> board_;
    OrbwireLeaderboardQuery* query_;
};

class OrbwireLeaderboardQuery final : public Gantry::ILeaderboardQuery {
public:
    OrbwireLeaderboardQuery(std::string name, Orbwire::LeaderboardProvider* provider, int32_t timeSpan)
        : name_(std::move(name)), provider_(provider), timeSpan_(timeSpan) {}
    ~OrbwireLeaderboardQuery() override;

    int32_t GetKind() const override { return Gantry::kLeaderboardFriendScores; }
    void RequestPage(int32_t pageNumber, int32_t pageSize, int32_t flags,
                     const Gantry::LeaderboardPageCallback& done, bool refresh) override;
    void RequestNextPage(Gantry::ILeaderboardPage* current,
                         const Gantry::LeaderboardPageCallback& done) override;
    void RequestPreviousPage(Gantry::ILeaderboardPage* current,
                             const Gantry::LeaderboardPageCallback& done) override;
    int32_t GetTimeSpan() const override { return timeSpan_; }

    size_t GetPageCount() const { return pages_.size(); }

private:
    void DropPage(OrbwireLeaderboardPage* page);

    std::string name_;
    Orbwire::LeaderboardProvider* provider_;  // not owned
    int32_t timeSpan_;
    std::vector<std::unique_ptr<OrbwireLeaderboardPage>> pages_;
    std::map<OrbwireLeaderboardPage*, Orbwire::RefPtr<LeaderboardPageListener>> pageListeners_;
};

class OrbwireLeaderboard final : public Gantry::ILeaderboard {
public:
    OrbwireLeaderboard(Orbwire::Leaderboard* leaderboard, Orbwire::LeaderboardProvider* provider)
        : leaderboard_(leaderboard), provider_(provider) {}

    const char* GetId() const override { return leaderboard_ ? leaderboard_->GetReferenceId() : ""; }
    const char* GetProviderId() const override { return nullptr; }
    const char* GetName() const override { return leaderboard_ ? leaderboard_->GetName() : ""; }
    Gantry::ILeaderboardQuery* GetQuery(int32_t kind, int32_t timeSpan) override;
    void SubmitScore(Gantry::User* user, int64_t score,
                     const Gantry::LeaderboardSubmitCallback& done) override {
        SubmitScoreWithText(user, score, nullptr, done);
    }
    void SubmitScoreWithText(Gantry::User* user, int64_t score, const char* text,
                             const Gantry::LeaderboardSubmitCallback& done) override;

private:
    Orbwire::RefPtr<Orbwire::Leaderboard> leaderboard_;
    Orbwire::LeaderboardProvider* provider_;  // not owned
    std::vector<std::unique_ptr<OrbwireLeaderboardQuery>> queries_;
};
