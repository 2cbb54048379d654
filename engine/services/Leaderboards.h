// The engine's leaderboard records, as a leaderboard service hands them out:
// a leaderboard with score submission, its queries (one kind of scores over
// one time span), the pages a query fetches, their scores and players. The
// service that made a leaderboard keeps it; a leaderboard keeps its queries
// and a query its pages, so callers never free any of them.
#pragma once

#include <cstdint>

#include "engine/core/events/Delegate.h"

namespace Gantry {

class IFriendUser;
class ILeaderboardPage;
class User;

// Result codes of leaderboard callbacks.
enum LeaderboardResult : int32_t {
    kLeaderboardDone = 0,
    kLeaderboardNoSuchPage = 3,
    kLeaderboardNoSuchBoard = 3,  // a submission to a leaderboard id nobody knows
    kLeaderboardFailed = 4,       // no such leaderboard, or the service refused
    kLeaderboardBusy = 6,         // the page is still being fetched
};

// How far a page has come when its callback is called.
enum LeaderboardPageStage : int32_t {
    kPageStageNone = 0,
    kPageStagePending = 1,  // asked for; the scores follow
    kPageStageBuilt = 2,
};

// The scores' kinds a query can fetch.
enum LeaderboardQueryKind : int32_t { kLeaderboardGlobalScores = 0, kLeaderboardFriendScores = 1 };

// Time spans of a query.
enum LeaderboardTimeSpan : int32_t {
    kLeaderboardAllTime = 0,
    kLeaderboardWeekly = 1,
    kLeaderboardDaily = 2,
    kLeaderboardLastWeek = 3,
    kLeaderboardYesterday = 4,
};

// (result, page or null, stage).
using LeaderboardPageCallback = Delegate<void(int32_t, ILeaderboardPage*, int32_t)>;
// A LeaderboardResult.
using LeaderboardSubmitCallback = Delegate1<void, int32_t>;

class ILeaderboardPlayer {
public:
    virtual ~ILeaderboardPlayer() = default;
    virtual const char* GetId() const = 0;
    virtual const char* GetDisplayName() const = 0;
    virtual IFriendUser* GetUser() = 0;
};

class ILeaderboardScore {
public:
    virtual ~ILeaderboardScore() = default;
    virtual int64_t GetScore() const = 0;
    // From 1; 0 until the page is built.
    virtual int64_t GetRank() const = 0;
    virtual const char* GetText() const = 0;
    virtual ILeaderboardPlayer* GetPlayer() = 0;
};

class ILeaderboardPage {
public:
    virtual ~ILeaderboardPage() = default;
    virtual const char* GetName() const = 0;
    // From 1.
    virtual int32_t GetPageNumber() const = 0;
    virtual int32_t GetFlags() const = 0;
    virtual int32_t GetScoreCount() const = 0;
    // Null out of range.
    virtual ILeaderboardScore* GetScore(int32_t index) = 0;
    virtual const LeaderboardPageCallback& GetCallback() const = 0;
};

class ILeaderboardQuery {
public:
    virtual ~ILeaderboardQuery() = default;
    virtual int32_t GetKind() const = 0;
    // refresh: fetch again even when the page is held.
    virtual void RequestPage(int32_t pageNumber, int32_t pageSize, int32_t flags,
                             const LeaderboardPageCallback& done, bool refresh) = 0;
    // The callback is used only without a current page.
    virtual void RequestNextPage(ILeaderboardPage* current, const LeaderboardPageCallback& done) = 0;
    virtual void RequestPreviousPage(ILeaderboardPage* current, const LeaderboardPageCallback& done) = 0;
    virtual int32_t GetTimeSpan() const = 0;
};

class ILeaderboard {
public:
    virtual ~ILeaderboard() = default;
    virtual const char* GetId() const = 0;
    // The provider's own identifier, or null.
    virtual const char* GetProviderId() const = 0;
    virtual const char* GetName() const = 0;
    // Null for a kind the leaderboard does not offer.
    virtual ILeaderboardQuery* GetQuery(int32_t kind, int32_t timeSpan) = 0;
    virtual void SubmitScore(User* user, int64_t score, const LeaderboardSubmitCallback& done) = 0;
    virtual void SubmitScoreWithText(User* user, int64_t score, const char* text,
                                     const LeaderboardSubmitCallback& done) = 0;
};

}  // namespace Gantry
