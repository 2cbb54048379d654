/*
 * Submits scores to the online service and turns its friend leaderboards into ranked pages for the
 * engine. A leaderboard keeps one query per time span, and a query keeps its pages together with
 * one listener for each. A page request is answered from a held page where possible. Otherwise it
 * makes a page over the library's board, which is filled at once from loaded entries or later,
 * when the board reports to the listener. Results travel through callbacks that may re-enter this
 * code and drop pages, so the order of listening, state changes and invoking matters throughout.
 */
#include "providers/Provider_Orbwire/OrbwireLeaderboard.h"

#include <algorithm>
#include <cstdint>

#include "OrbwireAPI/Public/User.h"
#include "OrbwireAPI/Public/Value.h"
#include "engine/services/ServiceManager.h"
#include "providers/Provider_Orbwire/CloudService_Orbwire.h"

// Returns string literals, so the pointer can be handed straight to the library without anyone
// owning the text.
const char* LeaderboardTimeSpanText(int32_t timeSpan) {
    switch (timeSpan) {
        case Gantry::kLeaderboardAllTime:
            return "allTime";
        case Gantry::kLeaderboardWeekly:
            return "weekly";
        case Gantry::kLeaderboardDaily:
            return "daily";
        case Gantry::kLeaderboardLastWeek:
            return "weekly_lastweek";
        case Gantry::kLeaderboardYesterday:
            return "daily_yesterday";
        default:
            return "";
    }
}

// ---- score submissions ---------------------------------------------------------

void ScoreSubmitListener::OnScoreSubmitted(const char* error) {
    // Two submissions out at once, one refused: the first reply must not
    // answer both.
    if (provider_->GetReplyingSubmission() != submission_) return;
    // RemoveListener may let go of the provider's reference to this listener; the local reference
    // keeps the object alive until the method returns.
    Orbwire::RefPtr<ScoreSubmitListener> keep(this);
    done_.Invoke(error != nullptr ? Gantry::kLeaderboardFailed : Gantry::kLeaderboardDone);
    provider_->RemoveListener(this);
}

// ---- leaderboard ----------------------------------------------------------------

Gantry::ILeaderboardQuery* OrbwireLeaderboard::GetQuery(int32_t kind, int32_t timeSpan) {
    // Friend scores are the one kind served here; other kinds get null, which callers must expect.
    if (kind != Gantry::kLeaderboardFriendScores) return nullptr;
    for (const auto& query : queries_)
        if (query->GetTimeSpan() == timeSpan) return query.get();
    // Queries are held by pointer, so one handed out earlier stays valid when the vector grows. It
    // lives as long as this leaderboard.
    queries_.push_back(std::make_unique<OrbwireLeaderboardQuery>(GetId(), provider_, timeSpan));
    return queries_.back().get();
}

void OrbwireLeaderboard::SubmitScoreWithText(Gantry::User* user, int64_t score, const char* text,
                                             const Gantry::LeaderboardSubmitCallback& done) {
    if (provider_ == nullptr || !leaderboard_) {
        done.Invoke(Gantry::kLeaderboardFailed);
        return;
    }
    // The provider numbers its submissions: this one's is the next.
    Orbwire::RefPtr<ScoreSubmitListener> listener =
        new ScoreSubmitListener(done, provider_, provider_->GetLastSubmission() + 1);
    // Listening starts before the submission goes out, so even an immediate reply finds its
    // listener. The number was worked out beforehand as well: if the last submission was 4, this
    // listener waits for 5, which holds only while no other submission slips in between.
    provider_->AddListener(listener.Get());
    auto metadata = Orbwire::RefPtr<Orbwire::Value>::Adopt(Orbwire::Value::Create());
    metadata->SetAsString(text != nullptr ? text : "");
    provider_->SubmitScoreFriendLeaderboard(LibraryUserOf(user), leaderboard_->GetReferenceId(),
                                            static_cast<int32_t>(static_cast<uint32_t>(score)),
                                            metadata.Get());
}

// ---- query ------------------------------------------------------------------------

OrbwireLeaderboardQuery::~OrbwireLeaderboardQuery() {
    while (!pages_.empty()) DropPage(pages_.back().get());
}

// Removes a page and its listener; the destructor's loop ends only because each call shortens
// pages_. The listener is detached first, since someone else may still hold a reference to it and
// it must not reach a dead page. The page itself goes last, because its board is needed to
// unregister the listener.
void OrbwireLeaderboardQuery::DropPage(OrbwireLeaderboardPage* page) {
    auto listener = pageListeners_.find(page);
    if (listener != pageListeners_.end()) {
        listener->second->Detach();
        if (Orbwire::FriendLeaderboard* board = page->GetFriendLeaderboard())
            board->RemoveListener(listener->second.Get());
        pageListeners_.erase(listener);
    }
    auto it = std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) { return p.get() == page; });
    if (it != pages_.end()) pages_.erase(it);
}

void OrbwireLeaderboardQuery::RequestPage(int32_t pageNumber, int32_t pageSize, int32_t flags,
                                          const Gantry::LeaderboardPageCallback& done, bool refresh) {
    // Held pages are matched by number alone: a hit keeps the size and flags it was first
    // requested with.
    for (const auto& held : pages_) {
        if (held->GetPageNumber() != pageNumber) continue;
        OrbwireLeaderboardPage* page = held.get();
        // A page still waiting for its fetch is left alone, even for a refresh; the caller gets it
        // back marked busy.
        if (page->IsPending()) {
            done.Invoke(Gantry::kLeaderboardBusy, page, Gantry::kPageStageNone);
            return;
        }
        if (!refresh) {
            done.Invoke(Gantry::kLeaderboardDone, page, Gantry::kPageStageBuilt);
            return;
        }
        // Erasing from pages_ invalidates the loop's iterator and the held reference, so the loop
        // must end right after. The code below then makes a new page with the same number.
        DropPage(page);
        break;
    }
    if (provider_ == nullptr) {
        done.Invoke(Gantry::kLeaderboardFailed, nullptr, Gantry::kPageStageNone);
        return;
    }
    Orbwire::User* user = LibraryUserOf(Gantry::ServiceManager::GetInstance().GetPrimaryUser());
    Orbwire::RefPtr<Orbwire::Leaderboard> leaderboard =
        Orbwire::RefPtr<Orbwire::Leaderboard>::Adopt(provider_->GetLeaderboard(name_.c_str()));
    if (!leaderboard) {
        done.Invoke(Gantry::kLeaderboardFailed, nullptr, Gantry::kPageStageNone);
        return;
    }
    // The board is taken without a fetch: the page listens before any fetch
    // starts, so a request that fails at once still reaches it.
    Orbwire::RefPtr<Orbwire::FriendLeaderboard> board = Orbwire::RefPtr<Orbwire::FriendLeaderboard>::Adopt(
        leaderboard->GetFriendLeaderboard(user, LeaderboardTimeSpanText(timeSpan_), false, (flags & 1) != 0));
    if (!board) {
        // No user to fetch for.
        done.Invoke(Gantry::kLeaderboardFailed, nullptr, Gantry::kPageStageNone);
        return;
    }
    LeaderboardPageRequest request{pageNumber, pageSize, flags};
    pages_.push_back(
        std::make_unique<OrbwireLeaderboardPage>(name_, board.Get(), timeSpan_, request, done, this));
    OrbwireLeaderboardPage* page = pages_.back().get();
    Orbwire::RefPtr<LeaderboardPageListener> listener(new LeaderboardPageListener(page));
    // The board gets its listener before the query records it in pageListeners_, where DropPage
    // later looks it up.
    board->AddListener(listener.Get());
    pageListeners_[page] = listener;
    // Entries already loaded are served within this call. Build ends in the callback, which may
    // drop the page, so the page is not touched afterwards.
    if (board->IsLoaded() && !refresh) {
        page->Build();
        return;
    }
    // Also a board never fetched: without a fetch the page would stay pending.
    page->SetPending();
    // A fetched page calls back twice: now as pending, then as built once the board reports.
    // Refresh comes after this call so that the two stages arrive in that order even if the fetch
    // completes at once. The local board reference keeps the board valid should the callback drop
    // the page.
    done.Invoke(Gantry::kLeaderboardDone, page, Gantry::kPageStagePending);
    board->Refresh();
}

void OrbwireLeaderboardQuery::RequestNextPage(Gantry::ILeaderboardPage* current,
                                              const Gantry::LeaderboardPageCallback& done) {
    auto* page = static_cast<OrbwireLeaderboardPage*>(current);
    if (page == nullptr) {
        done.Invoke(Gantry::kLeaderboardNoSuchPage, nullptr, Gantry::kPageStageNone);
        return;
    }
    // Size and flags carry over from the current page. Without a refresh, a next page that is
    // already held is served again rather than fetched.
    RequestPage(page->GetPageNumber() + 1, page->GetPageSize(), page->GetFlags(), page->GetCallback(), false);
}

void OrbwireLeaderboardQuery::RequestPreviousPage(Gantry::ILeaderboardPage* current,
                                                  const Gantry::LeaderboardPageCallback& done) {
    auto* page = static_cast<OrbwireLeaderboardPage*>(current);
    // Page numbers start at 1, so page 2 leads back to page 1 and page 1 has nothing before it.
    if (page == nullptr || page->GetPageNumber() <= 1) {
        done.Invoke(Gantry::kLeaderboardNoSuchPage, nullptr, Gantry::kPageStageNone);
        return;
    }
    RequestPage(page->GetPageNumber() - 1, page->GetPageSize(), page->GetFlags(), page->GetCallback(), false);
}

// ---- page ---------------------------------------------------------------------------

OrbwireLeaderboardPage::OrbwireLeaderboardPage(std::string name, Orbwire::FriendLeaderboard* board,
                                               int32_t timeSpan, const LeaderboardPageRequest& request,
                                               const Gantry::LeaderboardPageCallback& done,
                                               OrbwireLeaderboardQuery* query)
    : name_(std::move(name)),
      timeSpan_(timeSpan),
      request_(request),
      callback_(done),
      board_(board),
      query_(query) {}

Gantry::ILeaderboardScore* OrbwireLeaderboardPage::GetScore(int32_t index) {
    // The unsigned cast covers negative indexes with the same comparison: -1 becomes 4294967295,
    // which is past the end.
    if (static_cast<uint32_t>(index) >= scores_.size()) return nullptr;
    return scores_[static_cast<size_t>(index)].get();
}

void OrbwireLeaderboardPage::Build() {
    // Every report adds the board's entries: a page built twice holds them twice.
    const int32_t count = board_ ? board_->GetEntryCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        Orbwire::LeaderboardEntry* entry = board_->GetEntry(i);
        // Missing entries are skipped, so the page can hold fewer scores than the board's entry
        // count.
        if (entry == nullptr) continue;
        Orbwire::RefPtr<Orbwire::FriendUser> record =
            Orbwire::RefPtr<Orbwire::FriendUser>::Adopt(entry->GetUser());
        const Orbwire::Value* metadata = entry->GetMetaData();
        std::string text = metadata != nullptr ? metadata->AsString("") : "";
        scores_.push_back(
            std::make_unique<OrbwireLeaderboardScore>(record.Get(), entry->GetScore(), std::move(text)));
    }
    // Cleared before the callback runs; otherwise a callback asking for this page again would be
    // told it is busy.
    pending_ = false;
    // Highest score first. The sort is stable, so equal scores keep the order in which they were
    // added.
    std::stable_sort(scores_.begin(), scores_.end(),
                     [](const auto& a, const auto& b) { return a->GetScore() > b->GetScore(); });
    // Ranks continue from the pages before: with 10 per page, page 3 starts at 10 * 2 + 1 = 21.
    // Ties get consecutive ranks, so 700, 500, 500 on page 1 become 1, 2, 3. Widening before the
    // multiplication keeps large page numbers from overflowing 32 bits.
    const int64_t first = static_cast<int64_t>(request_.pageSize) * (request_.pageNumber - 1) + 1;
    for (size_t i = 0; i < scores_.size(); ++i) scores_[i]->SetRank(first + static_cast<int64_t>(i));
    // The callback may drop this page: nothing after it.
    Gantry::LeaderboardPageCallback callback(callback_);
    // Invoked through a local copy, because dropping the page destroys its callback_ member while
    // the call is still running.
    callback.Invoke(Gantry::kLeaderboardDone, this, Gantry::kPageStageBuilt);
}

// Serves one report, then leaves the board. The error is not examined, so the page is built from
// whatever entries the board holds. Building may run a callback that drops the page, and with it
// this listener's registration and a reference to the board; the two local references keep both
// objects usable for the final RemoveListener.
void LeaderboardPageListener::OnFriendLeaderboardLoaded(const char* /*error*/,
                                                        Orbwire::FriendLeaderboard* board) {
    if (board == nullptr) return;
    Orbwire::RefPtr<LeaderboardPageListener> keep(this);
    Orbwire::RefPtr<Orbwire::FriendLeaderboard> keepBoard(board);
    if (page_ != nullptr && page_->GetFriendLeaderboard() == board) page_->Build();
    board->RemoveListener(this);
}
