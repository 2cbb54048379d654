// Pages of Game Center scores for one leaderboard, one time span and one
// player scope. Pages are numbered from 1, cached until a forced request
// replaces them, and can be filled up with the player's friends who have no
// score yet. Every outcome reaches the caller's delegate on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/events/Delegate.h"
#include "engine/services/users/User.h"
#include "providers/Provider_GameCenter/GameNetwork.h"

namespace Tunemoor {

class GameCenterScorePage;
class GameCenterScoreRequest;

// The values are explicit and have gaps, with no name for 1 or 5, so code must not treat them as a
// dense range or index a table by them.
enum GameCenterScoreCode : int32_t {
    kScoreDone = 0,
    kScoreNoNetwork = 2,
    kScoreNotAvailable = 3,
    kScoreError = 4,
    kScoreBusy = 6,
    kScoreNothing = 7,
    kScoreSpanNotServed = 8,
};

enum GameCenterPageState : int32_t {
    kPageRefused = 0,
    kPageLoading = 1,
    kPageFinished = 2,
};

// Page flags.
inline constexpr int32_t kPageAddFriendsWithoutScore = 0x1;
inline constexpr uint32_t kMaxScorePageSize = 100;

using ScorePageCallback = Gantry::Delegate<void(int32_t code, GameCenterScorePage* page, int32_t state)>;
using ScoreValueCallback = Gantry::Delegate2<void, int32_t, int64_t>;

// Owns its two strings but only borrows the Gantry::User: nothing here deletes it, so the user
// must outlive any use made of GetUser.
class GameCenterPlayerInfo {
public:
    GameCenterPlayerInfo(std::string id, std::string alias, Gantry::User* user)
        : id_(std::move(id)), alias_(std::move(alias)), user_(user) {}
    const std::string& GetId() const { return id_; }
    const std::string& GetName() const { return alias_; }
    // The primary user when this is the signed-in player, else null.
    Gantry::User* GetUser() const { return user_; }

private:
    std::string id_;
    std::string alias_;
    Gantry::User* user_;
};

// Owns its player, so an entry can be moved but not copied. The pointer from GetPlayer is borrowed
// and ends with the entry.
class GameCenterScoreEntry {
public:
    GameCenterScoreEntry(int64_t score, int64_t rank, std::unique_ptr<GameCenterPlayerInfo> player)
        : player_(std::move(player)), score_(score), rank_(rank) {}
    int64_t GetScore() const { return score_; }
    int64_t GetRank() const { return rank_; }
    const GameCenterPlayerInfo* GetPlayer() const { return player_.get(); }

private:
    std::unique_ptr<GameCenterPlayerInfo> player_;
    int64_t score_;
    int64_t rank_;
};

// One page and the entries it owns. The declared destructor suppresses moves and the unique_ptr
// entries rule out copies, so a page stays at one address for its whole life, and raw pointers to
// it stay good until it is destroyed.
class GameCenterScorePage {
public:
    GameCenterScorePage(GameCenterScoreRequest* owner, int32_t flags, int32_t page, uint32_t size,
                        const ScorePageCallback& done);
    ~GameCenterScorePage();

    int32_t GetPage() const { return page_; }
    uint32_t GetPageSize() const { return size_; }
    int32_t GetFlags() const { return flags_; }
    bool IsBusy() const { return busy_; }
    int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    const GameCenterScoreEntry* GetEntryAt(int32_t index) const;
    const ScorePageCallback& GetDelegate() const { return done_; }

    void Load();
    void LoadPlayerRank(Gantry::User* user);

private:
    using Token = std::shared_ptr<GameCenterScorePage*>;

    void Finish(int32_t code, int32_t state);
    void SortEntries();
    void BuildEntries(const std::vector<GameNetwork::Score>& scores,
                      const std::vector<GameNetwork::Player>& players);
    void AppendFriendsWithoutScore();
    void LoadFriendScores();
    void AddFriendsWithoutScore(const std::vector<GameNetwork::Player>& players);
    GameNetwork::ScoreQuery MakeQuery() const;
    // Runs f on the main thread while this page still exists.
    template <typename F>
    static void OnMain(const Token& token, F f);

    // Held by pointer, so reordering the vector moves the pointers and not the entries; the
    // address of an entry stays good until that entry is destroyed.
    std::vector<std::unique_ptr<GameCenterScoreEntry>> entries_;
    GameCenterScoreRequest* owner_;
    int32_t flags_;
    int32_t page_;
    uint32_t size_;
    bool busy_ = false;
    ScorePageCallback done_;
    // A shared cell that holds the page's address, not the page itself. A completion can keep a
    // copy of the token without keeping the page alive, and has to look into the cell before it
    // uses the address.
    Token token_;
};

// The cached pages, ranks and friend list belong to one leaderboard, friends scope and time span.
// Like a page, a request can be neither copied nor moved, so the owner pointer in its pages keeps
// its meaning.
class GameCenterScoreRequest {
public:
    GameCenterScoreRequest(std::string leaderboardId, std::string providerId, std::string displayText,
                           bool friendsOnly, int32_t timeSpan);
    ~GameCenterScoreRequest();

    bool GetFriendsOnly() const { return friendsOnly_; }
    int32_t GetTimeSpan() const { return timeSpan_; }
    const std::string& GetLeaderboardId() const { return leaderboardId_; }
    const std::string& GetProviderId() const { return providerId_; }

    // Each answers 1; the outcome goes to done.
    int32_t RequestPage(int32_t page, uint32_t size, int32_t flags, const ScorePageCallback& done,
                        bool force);
    int32_t RequestPageAroundUser(Gantry::User* user, uint32_t size, int32_t flags,
                                  const ScorePageCallback& done, bool force);
    void RequestNextPage(GameCenterScorePage* page, const ScorePageCallback& done);
    void RequestPreviousPage(GameCenterScorePage* page, const ScorePageCallback& done);
    int32_t RequestPlayerScore(Gantry::User* user, const ScoreValueCallback& done);
    int32_t RequestPlayerRank(Gantry::User* user, const ScoreValueCallback& done);

    // Friends known to have no score here; none until loaded.
    const std::optional<std::vector<std::string>>& GetFriendsWithoutScore() const { return friends_; }
    // Counts the pages held in the cache at this moment, not the pages the leaderboard has.
    int32_t GetPageCount() const { return static_cast<int32_t>(pages_.size()); }
    bool GetKnownRank(Gantry::User* user, int64_t& rank) const;

private:
    friend class GameCenterScorePage;

    int32_t RequestPlayerValue(Gantry::User* user, bool rank, const ScoreValueCallback& done);
    int32_t TimeScope() const;
    GameCenterScorePage* FindPage(int32_t page) const;
    void RemovePage(GameCenterScorePage* page);

    std::string leaderboardId_;
    std::string providerId_;
    std::string displayText_;
    bool friendsOnly_;
    int32_t timeSpan_;
    std::vector<std::unique_ptr<GameCenterScorePage>> pages_;
    // Keyed by the address of the user object, so two objects for the same player would be two
    // keys. The map does not own the users.
    std::map<Gantry::User*, int64_t> ranks_;
    // An empty optional means the list has not been loaded, while a list with no ids means it was
    // loaded and no friend lacks a score.
    std::optional<std::vector<std::string>> friends_;
};

}  // namespace Tunemoor
