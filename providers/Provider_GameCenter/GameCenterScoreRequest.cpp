/*
 * Pages through a Game Center leaderboard. A page fills itself in a chain of network calls: the
 * scores of its range, the names of their players and, if its flags ask for it, friends without a
 * score. The request owns the pages and finds them by number; it also keeps known ranks and the
 * friend list, which pages fill in through their owner. Network answers reach a page only on the
 * main thread and through a token that goes null with the page. A page's chain ends in Finish,
 * which tells its callback.
 */
#include "providers/Provider_GameCenter/GameCenterScoreRequest.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/platform/os/MainThreadQueue.h"
#include "engine/platform/os/PlatformHelpers.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_GameCenter/LeaderboardService_GameCenter.h"
#include "providers/Provider_GameCenter/LoginService_GameCenter.h"

namespace Tunemoor {

namespace {
GameNetwork::Network& ScoreNet() {
    return GameNetwork::Network::GetInstance();
}

// At most 100 a page; a size of 0 would leave nothing to page through.
uint32_t PageSize(uint32_t size) {
    // The result is also a divisor when a rank is turned into a page number, so it must not be 0.
    return std::clamp<uint32_t>(size, 1, kMaxScorePageSize);
}

// A null user and a user without the value both give an empty id, which the requests for one
// player take as "no such player".
std::string UserIdOf(const Gantry::User* user) {
    const char* id = user != nullptr ? user->GetValue(LoginService_GameCenter::kUserIdValue) : nullptr;
    return id != nullptr ? id : "";
}
}  // namespace

// Runs f with the page on the main thread, or not at all if the page is gone by then. Network
// callbacks hold a copy of the token and never the page, since the request may remove the page
// while a call is under way. The token is read without a lock, so pages must be destroyed on the
// main thread too.
template <typename F>
void GameCenterScorePage::OnMain(const Token& token, F f) {
    Gantry::MainThreadQueue::GetInstance().Post([token, f = std::move(f)]() mutable {
        GANTRY_ASSERT_MAIN_THREAD();
        if (GameCenterScorePage* page = *token) f(page);
    });
}

// ---- page -------------------------------------------------------------------------

GameCenterScorePage::GameCenterScorePage(GameCenterScoreRequest* owner, int32_t flags, int32_t page,
                                         uint32_t size, const ScorePageCallback& done)
    : owner_(owner),
      flags_(flags),
      page_(page),
      size_(size),
      done_(done),
      token_(std::make_shared<GameCenterScorePage*>(this)) {}

// Callbacks still under way share the token and find null in it.
GameCenterScorePage::~GameCenterScorePage() {
    *token_ = nullptr;
}

const GameCenterScoreEntry* GameCenterScorePage::GetEntryAt(int32_t index) const {
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return entries_[static_cast<size_t>(index)].get();
}

// Busy is cleared before the callback runs, so a callback that asks for the finished page again
// gets it from the cache instead of kScoreBusy. The callback comes last, and the callers return
// after Finish without touching the page.
void GameCenterScorePage::Finish(int32_t code, int32_t state) {
    if (state != kPageLoading) busy_ = false;
    if (done_) done_(code, this, state);
}

// Highest score first. The sort is stable, so equal scores keep the order in which they were
// added: a friend appended with 0 stays behind a scored entry of 0.
void GameCenterScorePage::SortEntries() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& a, const auto& b) { return a->GetScore() > b->GetScore(); });
}

// The part all page queries share. Callers add the range, and the lookups for certain players also
// switch the time scope off.
GameNetwork::ScoreQuery GameCenterScorePage::MakeQuery() const {
    GameNetwork::ScoreQuery query;
    query.category = owner_->GetProviderId();
    query.timeScope = owner_->TimeScope();
    query.playerScope =
        owner_->GetFriendsOnly() ? GameNetwork::kPlayerScopeFriends : GameNetwork::kPlayerScopeGlobal;
    return query;
}

void GameCenterScorePage::Load() {
    if (busy_) {
        Finish(kScoreBusy, kPageRefused);
        return;
    }
    busy_ = true;
    GameNetwork::ScoreQuery query = MakeQuery();
    // Ranges count from 1: page 3 with size 25 starts at 25 * 2 + 1 = 51. The product is taken in
    // 64 bits and clamped, so a high page number does not overflow the 32-bit location, and page 0
    // starts at 1 instead of -24.
    const int64_t first = static_cast<int64_t>(size_) * (page_ - 1) + 1;
    query.rangeLocation = static_cast<int32_t>(std::clamp<int64_t>(first, 1, INT32_MAX));
    query.rangeLength = static_cast<int32_t>(size_);
    Token token = token_;
    if (Gantry::GetNetworkStatus() == Gantry::kNotReachable) {
        // Takes the same way as a network answer, through the queue and the token.
        OnMain(token, [](GameCenterScorePage* page) { page->Finish(kScoreNoNetwork, kPageFinished); });
        return;
    }
    ScoreNet().LoadScores(query, [token](const GameNetwork::ScoreResult& result) {
        if (result.error) {
            OnMain(token, [](GameCenterScorePage* page) { page->Finish(kScoreError, kPageFinished); });
            return;
        }
        if (result.scores.empty()) {
            OnMain(token, [](GameCenterScorePage* page) {
                // An empty range is filled with friends only if an earlier page has fetched the
                // list and it still holds someone. A list not fetched yet is not loaded from here.
                const auto& friends = page->owner_->friends_;
                if (!friends || friends->empty() || (page->flags_ & kPageAddFriendsWithoutScore) == 0) {
                    page->Finish(kScoreNothing, kPageFinished);
                } else {
                    page->AppendFriendsWithoutScore();
                }
            });
            return;
        }
        std::vector<std::string> ids;
        for (const GameNetwork::Score& s : result.scores) ids.push_back(s.playerId);
        // Copied, since the result is only a reference here and the scores are needed again once
        // the names have come.
        std::vector<GameNetwork::Score> scores = result.scores;
        ScoreNet().LoadPlayers(ids, [token, scores](const std::vector<GameNetwork::Player>& players,
                                                    const GameNetwork::MaybeError& error) {
            if (error) {
                OnMain(token, [](GameCenterScorePage* page) { page->Finish(kScoreError, kPageFinished); });
                return;
            }
            OnMain(token,
                   [scores, players](GameCenterScorePage* page) { page->BuildEntries(scores, players); });
        });
    });
}

// Joins scores and players by player id, in the order of the scores. A score whose player did not
// come back is left out, so a page can hold fewer entries than the network sent.
void GameCenterScorePage::BuildEntries(const std::vector<GameNetwork::Score>& scores,
                                       const std::vector<GameNetwork::Player>& players) {
    std::map<std::string, GameNetwork::Player> byId;
    for (const GameNetwork::Player& p : players) byId.emplace(p.playerId, p);
    Gantry::User* primary = Gantry::ServiceManager::GetInstance().GetPrimaryUser();
    const std::string primaryId = UserIdOf(primary);
    for (const GameNetwork::Score& s : scores) {
        auto found = byId.find(s.playerId);
        if (found == byId.end()) continue;
        // Only the primary user's own entry is linked to a user object. The check for an empty id
        // keeps a user without a Game Center id from matching a score that has none.
        Gantry::User* user = !primaryId.empty() && primaryId == s.playerId ? primary : nullptr;
        entries_.push_back(std::make_unique<GameCenterScoreEntry>(
            s.value, s.rank, std::make_unique<GameCenterPlayerInfo>(s.playerId, found->second.alias, user)));
    }
    // From here AppendFriendsWithoutScore does the sorting and finishing; going on below would
    // call the callback a second time.
    if ((flags_ & kPageAddFriendsWithoutScore) != 0) {
        AppendFriendsWithoutScore();
        return;
    }
    SortEntries();
    Finish(kScoreDone, kPageFinished);
}

// First step of a page around a user: asks for the rank, works out the page number from it and
// then loads that page as usual. The user pointer is only a key for the stored rank and is not
// followed when the answer comes.
void GameCenterScorePage::LoadPlayerRank(Gantry::User* user) {
    if (busy_) {
        Finish(kScoreBusy, kPageRefused);
        return;
    }
    GameNetwork::ScoreQuery query = MakeQuery();
    query.hasTimeScope = false;
    query.playerIds = {UserIdOf(user)};
    query.rangeLocation = 1;
    query.rangeLength = 2;
    busy_ = true;
    Token token = token_;
    ScoreNet().LoadScores(query, [token, user](const GameNetwork::ScoreResult& result) {
        const bool failed = result.error.has_value();
        // A player without a score has rank 0, which is on page 1.
        const int64_t rank = result.localPlayerScore ? result.localPlayerScore->rank : 0;
        OnMain(token, [user, failed, rank](GameCenterScorePage* page) {
            if (failed) {
                page->Finish(kScoreError, kPageFinished);
                return;
            }
            // Lets later requests around this user skip the lookup. An existing rank would not be
            // overwritten, which is why a forced request erases it beforehand.
            page->owner_->ranks_.emplace(user, rank);
            // With size 25, rank 51 gives 50 / 25 + 1 = 3. Rank 0 gives -1 / 25, which rounds to
            // 0, and so page 1.
            page->page_ =
                static_cast<int32_t>(std::clamp<int64_t>((rank - 1) / page->size_ + 1, INT32_MIN, INT32_MAX));
            // Load refuses a busy page, so the flag is lowered just before and Load raises it
            // again.
            page->busy_ = false;
            page->Load();
        });
    });
}

// Fetches the friend list if it was never loaded, then looks up the friends' scores if the page
// has room, and otherwise finishes. An unset list means "not asked yet", an empty one "nobody
// left". On failure the entries gathered so far stay in the page, sorted, next to the error code.
void GameCenterScorePage::AppendFriendsWithoutScore() {
    if (Gantry::ServiceManager::GetInstance().GetPrimaryUser() == nullptr || owner_ == nullptr) {
        SortEntries();
        Finish(kScoreError, kPageFinished);
        return;
    }
    if (!owner_->friends_) {
        Token token = token_;
        ScoreNet().LoadFriends(
            [token](const std::vector<std::string>& ids, const GameNetwork::MaybeError& error) {
                OnMain(token, [ids, failed = error.has_value()](GameCenterScorePage* page) {
                    if (failed) {
                        page->SortEntries();
                        page->Finish(kScoreError, kPageFinished);
                        return;
                    }
                    page->owner_->friends_ = ids;
                    // A full page needs no friends, but the list is kept for the pages after it.
                    if (page->entries_.size() < page->size_) {
                        page->LoadFriendScores();
                    } else {
                        page->SortEntries();
                        page->Finish(kScoreDone, kPageFinished);
                    }
                });
            });
        return;
    }
    if (entries_.size() < size_ && !owner_->friends_->empty()) {
        LoadFriendScores();
        return;
    }
    SortEntries();
    Finish(kScoreDone, kPageFinished);
}

// Finds out which friends have no score on this board, then loads the names of just those. Expects
// the friend list to be set.
void GameCenterScorePage::LoadFriendScores() {
    // A copy, because the list in the request may be replaced or reset before the answer arrives.
    const std::vector<std::string> ids = *owner_->friends_;
    if (ids.empty()) {
        SortEntries();
        Finish(kScoreDone, kPageFinished);
        return;
    }
    GameNetwork::ScoreQuery query = MakeQuery();
    query.hasTimeScope = false;
    query.playerIds = ids;
    query.rangeLocation = 1;
    // One place for each friend, so the range has room for all their scores.
    query.rangeLength = static_cast<int32_t>(ids.size());
    busy_ = true;
    Token token = token_;
    ScoreNet().LoadScores(query, [token, ids](const GameNetwork::ScoreResult& result) {
        if (result.error) {
            OnMain(token, [](GameCenterScorePage* page) {
                page->SortEntries();
                page->Finish(kScoreError, kPageFinished);
            });
            return;
        }
        std::set<std::string> scored;
        for (const GameNetwork::Score& s : result.scores) scored.insert(s.playerId);
        std::vector<std::string> left;
        // With friends A, B and C and a score only for B, A and C are left, in their old order.
        for (const std::string& id : ids)
            if (scored.count(id) == 0) left.push_back(id);
        OnMain(token, [left](GameCenterScorePage* page) {
            // From now on the request remembers only friends without a score.
            page->owner_->friends_ = left;
            if (left.empty()) {
                page->SortEntries();
                page->Finish(kScoreDone, kPageFinished);
                return;
            }
            Token again = page->token_;
            ScoreNet().LoadPlayers(left, [again](const std::vector<GameNetwork::Player>& players,
                                                 const GameNetwork::MaybeError& error) {
                OnMain(again, [players, failed = error.has_value()](GameCenterScorePage* p) {
                    if (failed) {
                        p->SortEntries();
                        p->Finish(kScoreError, kPageFinished);
                        return;
                    }
                    p->AddFriendsWithoutScore(players);
                });
            });
        });
    });
}

// Fills the free places with friends at score 0 and stops at the page size. Their ranks continue
// the page's numbering: on page 2 with size 25 and 10 entries, the next friend gets 25 + 10 + 1 =
// 36.
void GameCenterScorePage::AddFriendsWithoutScore(const std::vector<GameNetwork::Player>& players) {
    for (const GameNetwork::Player& player : players) {
        if (entries_.size() >= size_) break;
        const int64_t rank =
            static_cast<int64_t>(size_) * (page_ - 1) + static_cast<int64_t>(entries_.size()) + 1;
        entries_.push_back(std::make_unique<GameCenterScoreEntry>(
            0, rank, std::make_unique<GameCenterPlayerInfo>(player.playerId, player.alias, nullptr)));
    }
    SortEntries();
    Finish(kScoreDone, kPageFinished);
}

// ---- request ------------------------------------------------------------------------

GameCenterScoreRequest::GameCenterScoreRequest(std::string leaderboardId, std::string providerId,
                                               std::string displayText, bool friendsOnly, int32_t timeSpan)
    : leaderboardId_(std::move(leaderboardId)),
      providerId_(std::move(providerId)),
      displayText_(std::move(displayText)),
      friendsOnly_(friendsOnly),
      timeSpan_(timeSpan) {}

// The pages go with the request and clear their tokens, so their late answers are dropped. Answers
// to RequestPlayerValue do not depend on the request and still arrive.
GameCenterScoreRequest::~GameCenterScoreRequest() = default;

// Spans other than this week and today, last week and yesterday among them, map to all time.
// RequestPlayerValue turns those two away before it gets here.
int32_t GameCenterScoreRequest::TimeScope() const {
    switch (timeSpan_) {
        case kTimeSpanThisWeek:
            return GameNetwork::kTimeScopeWeek;
        case kTimeSpanToday:
            return GameNetwork::kTimeScopeToday;
        default:
            return GameNetwork::kTimeScopeAllTime;
    }
}

// The first page with the number wins. A page around a user has number 0 until its rank is known.
GameCenterScorePage* GameCenterScoreRequest::FindPage(int32_t page) const {
    for (const auto& p : pages_)
        if (p->GetPage() == page) return p.get();
    return nullptr;
}

// Destroys the page, so pointers handed to callbacks earlier are no longer valid. A pointer the
// request does not hold removes nothing.
void GameCenterScoreRequest::RemovePage(GameCenterScorePage* page) {
    std::erase_if(pages_, [page](const auto& p) { return p.get() == page; });
}

bool GameCenterScoreRequest::GetKnownRank(Gantry::User* user, int64_t& rank) const {
    auto found = ranks_.find(user);
    if (found == ranks_.end()) return false;
    rank = found->second;
    return true;
}

// Answers through done and returns 1 in each case. A page being loaded is reported as busy even
// with force; a loaded one is handed back at once unless force asks for a new load.
int32_t GameCenterScoreRequest::RequestPage(int32_t page, uint32_t size, int32_t flags,
                                            const ScorePageCallback& done, bool force) {
    GameCenterScorePage* cached = FindPage(page);
    if (!ScoreNet().IsAuthenticated()) {
        done(kScoreNotAvailable, nullptr, kPageRefused);
        return 1;
    }
    if (cached != nullptr) {
        if (cached->IsBusy()) {
            done(kScoreBusy, cached, kPageLoading);
            return 1;
        }
        if (!force) {
            done(kScoreDone, cached, kPageFinished);
            return 1;
        }
        RemovePage(cached);
        // The list may already be cut down to friends without a score, so a forced load fetches it
        // anew.
        friends_.reset();
    }
    pages_.push_back(std::make_unique<GameCenterScorePage>(this, flags, page, PageSize(size), done));
    // Valid only while pages_ holds the page. The callback runs between this line and Load, so the
    // page must still be there when it returns.
    GameCenterScorePage* made = pages_.back().get();
    done(kScoreDone, made, kPageLoading);
    made->Load();
    return 1;
}

// With a known rank this becomes a plain page request. Otherwise a new page looks the rank up
// first and takes its number from the answer.
int32_t GameCenterScoreRequest::RequestPageAroundUser(Gantry::User* user, uint32_t size, int32_t flags,
                                                      const ScorePageCallback& done, bool force) {
    if (UserIdOf(user).empty()) {
        done(kScoreNotAvailable, nullptr, kPageRefused);
        return 1;
    }
    const uint32_t pageSize = PageSize(size);
    auto known = ranks_.find(user);
    if (known != ranks_.end()) {
        if (!force) {
            // The same sum as in LoadPlayerRank: rank 51 with size 25 lies on page 3.
            const int64_t page = (known->second - 1) / pageSize + 1;
            return RequestPage(static_cast<int32_t>(std::min<int64_t>(page, INT32_MAX)), pageSize, flags,
                               done, false);
        }
        ranks_.erase(known);
        friends_.reset();
    }
    // Number 0 is a placeholder until LoadPlayerRank sets the real one.
    pages_.push_back(std::make_unique<GameCenterScorePage>(this, flags, 0, pageSize, done));
    GameCenterScorePage* made = pages_.back().get();
    done(kScoreDone, made, kPageLoading);
    made->LoadPlayerRank(user);
    return 1;
}

void GameCenterScoreRequest::RequestNextPage(GameCenterScorePage* page, const ScorePageCallback& done) {
    if (page == nullptr) {
        done(kScoreNotAvailable, nullptr, kPageRefused);
        return;
    }
    // The neighbour reports to the callback of the page it follows, with the same size and flags;
    // done only hears of a refusal. Without force, a neighbour already loaded comes from the
    // cache.
    const ScorePageCallback own = page->GetDelegate();
    RequestPage(page->GetPage() + 1, page->GetPageSize(), page->GetFlags(), own, false);
}

void GameCenterScoreRequest::RequestPreviousPage(GameCenterScorePage* page, const ScorePageCallback& done) {
    // Page 1 has nothing before it, and a page still waiting for its rank has number 0 and is
    // refused as well.
    if (page == nullptr || page->GetPage() <= 1) {
        done(kScoreNotAvailable, nullptr, kPageRefused);
        return;
    }
    const ScorePageCallback own = page->GetDelegate();
    RequestPage(page->GetPage() - 1, page->GetPageSize(), page->GetFlags(), own, false);
}

int32_t GameCenterScoreRequest::RequestPlayerScore(Gantry::User* user, const ScoreValueCallback& done) {
    return RequestPlayerValue(user, false, done);
}

int32_t GameCenterScoreRequest::RequestPlayerRank(Gantry::User* user, const ScoreValueCallback& done) {
    return RequestPlayerValue(user, true, done);
}

// Serves both the score and the rank of one player. Returns 0 only for the two spans refused
// first, otherwise 1, even when done is told of a failure at once.
int32_t GameCenterScoreRequest::RequestPlayerValue(Gantry::User* user, bool rank,
                                                   const ScoreValueCallback& done) {
    if (timeSpan_ == kTimeSpanLastWeek || timeSpan_ == kTimeSpanYesterday) {
        done(kScoreSpanNotServed, 0);
        return 0;
    }
    const std::string id = UserIdOf(user);
    if (id.empty()) {
        done(kScoreNothing, 0);
        return 1;
    }
    if (Gantry::GetNetworkStatus() == Gantry::kNotReachable) {
        done(kScoreNoNetwork, 0);
        return 1;
    }
    GameNetwork::ScoreQuery query;
    query.category = providerId_;
    query.playerIds = {id};
    query.timeScope = TimeScope();
    // Limiting the board to friends changes a player's rank but not the score, so only a rank
    // query uses it.
    query.playerScope =
        rank && friendsOnly_ ? GameNetwork::kPlayerScopeFriends : GameNetwork::kPlayerScopeGlobal;
    query.rangeLocation = 1;
    query.rangeLength = 1;
    ScoreValueCallback callback = done;
    // Captures copies and nothing of the request, which may be gone when the answer comes.
    ScoreNet().LoadScores(query, [callback, id, rank](const GameNetwork::ScoreResult& result) {
        Gantry::MainThreadQueue::GetInstance().Post([callback, id, rank, result] {
            GANTRY_ASSERT_MAIN_THREAD();
            if (result.error) callback(kScoreError, 0);
            for (const GameNetwork::Score& s : result.scores)
                if (s.playerId == id) callback(kScoreDone, rank ? s.rank : s.value);
        });
    });
    return 1;
}

}  // namespace Tunemoor
