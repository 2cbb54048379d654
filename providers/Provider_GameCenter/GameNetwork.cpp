/*
 * Answers the provider's calls from a script and runs the completions on one worker thread, in the
 * order they were queued. One mutex guards the script, the sign-in state, the records and the
 * queue. A typical call takes the lock, uses up a planned failure if there is one, works out its
 * answer from the script and queues a completion that carries its own copy, so a later SetScript
 * does not change an answer already given.
 */
#include "providers/Provider_GameCenter/GameNetwork.h"

#include <algorithm>
#include <utility>

namespace Tunemoor::GameNetwork {

namespace {
Error MakeError(int32_t code) {
    Error e;
    e.code = code;
    e.description = code == kErrorCancelled      ? "The requested operation has been cancelled."
                    : code == kErrorNotSupported ? "The game network is not available on this machine."
                                                 : "The game network could not answer.";
    return e;
}

bool Contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace

Network& Network::GetInstance() {
    static Network network;
    return network;
}

// The thread starts in the body, when every member has been initialised, because WorkerMain takes
// mutex_ and reads completions_ at once.
Network::Network() {
    worker_ = std::thread([this] { WorkerMain(); });
}

// The flag is set under the lock so the worker cannot miss it between testing its condition and
// going to sleep. The lock is given up before join, because the worker needs it to wake; a
// completion already running finishes first.
Network::~Network() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void Network::WorkerMain() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !completions_.empty(); });
        // At exit the answers still waiting are dropped: nobody is left to take them.
        if (stopping_) return;
        std::function<void()> completion = std::move(completions_.front());
        completions_.pop_front();
        // The queue can be empty while its last completion still runs, and running_ is what keeps
        // WaitUntilIdle waiting through that gap.
        running_ = true;
        // Completions run unlocked so that they can call the network again; mutex_ is not
        // recursive, and holding it here would deadlock them.
        lock.unlock();
        completion();
        lock.lock();
        running_ = false;
        if (completions_.empty()) idle_.notify_all();
    }
}

// Called with the lock held.
void Network::Deliver(std::function<void()> completion) {
    completions_.push_back(std::move(completion));
    wake_.notify_one();
}

// Must not be called from a completion: running_ is true until that completion returns, so the
// wait could not end.
void Network::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return completions_.empty() && !running_; });
}

// Called with the lock held. It counts the call and uses up a planned failure: after
// FailNext(kOpLoadScores, 2) the next LoadScores reports code 2, the one after it answers from the
// script, and the call count has gone up by 2.
std::optional<Error> Network::TakeFailure(Operation op) {
    ++calls_[op];
    std::optional<int32_t> code = failNext_[op];
    failNext_[op].reset();
    if (!code) return std::nullopt;
    return MakeError(*code);
}

bool Network::HasLocalPlayerClass() {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_.hasLocalPlayerClass;
}

std::string Network::GetSystemVersion() {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_.systemVersion;
}

bool Network::IsAuthenticated() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++authenticatedQueries_;
    return authenticated_;
}

std::string Network::GetPlayerId() {
    std::lock_guard<std::mutex> lock(mutex_);
    return authenticated_ ? script_.localPlayer.playerId : std::string();
}

std::string Network::GetDisplayName() {
    std::lock_guard<std::mutex> lock(mutex_);
    return authenticated_ ? script_.localPlayer.displayName : std::string();
}

bool Network::HasAuthenticateHandler() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(handler_);
}

void Network::SetAuthenticateHandler(AuthenticateHandler handler) {
    SignInOutcome outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler_ = std::move(handler);
        outcome = script_.signInOutcome;
    }
    // Stands outside the block above because RunSignIn takes the same lock.
    RunSignIn(outcome);
}

void Network::FinishSignIn(SignInOutcome outcome) {
    RunSignIn(outcome);
}

// With no handler it ends before TakeFailure, so no call is counted and a planned failure stays
// for the next sign-in. A planned failure overrides the outcome and leaves authenticated_ as it
// was.
void Network::RunSignIn(SignInOutcome outcome) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!handler_) return;
    std::optional<Error> failure = TakeFailure(kOpAuthenticate);
    AuthenticateHandler handler = handler_;
    if (failure) {
        Deliver([handler, failure] { handler(nullptr, failure); });
        return;
    }
    switch (outcome) {
        case kSignInShowsView: {
            // The first view gets serial 1. The handler receives the address of the copy inside
            // the completion, so the pointer is good only during that call.
            SignInView view{++viewSerial_};
            Deliver([handler, view] { handler(&view, std::nullopt); });
            return;
        }
        case kSignInSucceeds:
            // Set before the completion is queued, so a handler that asks IsAuthenticated finds
            // the player signed in unless SignOut came between.
            authenticated_ = true;
            Deliver([handler] { handler(nullptr, std::nullopt); });
            return;
        case kSignInCancelled:
            Deliver([handler] { handler(nullptr, MakeError(kErrorCancelled)); });
            return;
        case kSignInUnavailable:
            Deliver([handler] { handler(nullptr, MakeError(kErrorNotSupported)); });
            return;
    }
}

void Network::Authenticate(ErrorCompletion done) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Error> failure = TakeFailure(kOpAuthenticate);
    if (!failure) {
        switch (script_.signInOutcome) {
            case kSignInSucceeds:
            case kSignInShowsView:  // the older call shows its view itself
                authenticated_ = true;
                break;
            case kSignInCancelled:
                failure = MakeError(kErrorCancelled);
                break;
            case kSignInUnavailable:
                failure = MakeError(kErrorNotSupported);
                break;
        }
    }
    Deliver([done = std::move(done), failure] { done(failure); });
}

void Network::SignOut() {
    std::lock_guard<std::mutex> lock(mutex_);
    authenticated_ = false;
}

void Network::LoadFriends(std::function<void(const std::vector<std::string>&, const MaybeError&)> done) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Error> failure = TakeFailure(kOpLoadFriends);
    // The planned failure is taken first, so it is used up even when the player is signed out;
    // without one, being signed out gives kErrorUnknown.
    if (!failure && !authenticated_) failure = MakeError(kErrorUnknown);
    std::vector<std::string> ids = failure ? std::vector<std::string>() : script_.friendIds;
    Deliver([done = std::move(done), ids = std::move(ids), failure] { done(ids, failure); });
}

void Network::LoadPlayers(const std::vector<std::string>& ids,
                          std::function<void(const std::vector<Player>&, const MaybeError&)> done) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Error> failure = TakeFailure(kOpLoadPlayers);
    std::vector<Player> players;
    if (!failure) {
        // Unknown ids are skipped without an error: asking for A, X and B with X unknown gives two
        // players, so callers must match by playerId and not by position.
        for (const std::string& id : ids) {
            auto found = script_.players.find(id);
            if (found != script_.players.end()) players.push_back(found->second);
        }
    }
    Deliver([done = std::move(done), players = std::move(players), failure] { done(players, failure); });
}

void Network::LoadAchievements(
    std::function<void(const std::vector<AchievementProgress>&, const MaybeError&)> done) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Error> failure = TakeFailure(kOpLoadAchievements);
    std::vector<AchievementProgress> list =
        failure ? std::vector<AchievementProgress>() : script_.achievements;
    Deliver([done = std::move(done), list = std::move(list), failure] { done(list, failure); });
}

void Network::ReportAchievements(const std::vector<AchievementProgress>& achievements, ErrorCompletion done) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Error> failure = TakeFailure(kOpReportAchievements);
    if (!failure) achievementReports_.push_back(achievements);
    Deliver([done = std::move(done), failure] {
        if (done) done(failure);
    });
}

void Network::ReportScore(const Score& score, ErrorCompletion done) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Error> failure = TakeFailure(kOpReportScore);
    if (!failure) reportedScores_.push_back(score);
    Deliver([done = std::move(done), failure] {
        if (done) done(failure);
    });
}

void Network::LoadScores(const ScoreQuery& query, std::function<void(const ScoreResult&)> done) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the failure is taken, so failed queries show up in GetScoreQueries too.
    scoreQueries_.push_back(query);
    ScoreResult result;
    result.error = TakeFailure(kOpLoadScores);
    if (!result.error) {
        const std::string& me = script_.localPlayer.playerId;
        std::vector<Score> inScope;
        // An unknown category gets an empty list from operator[], so the result has no scores and
        // no error.
        for (const Score& s : script_.scores[query.category]) {
            if (query.playerScope == kPlayerScopeFriends && s.playerId != me &&
                !Contains(script_.friendIds, s.playerId))
                continue;
            if (!query.playerIds.empty() && !Contains(query.playerIds, s.playerId)) continue;
            inScope.push_back(s);
            // Noted before the range is cut, so the player's own score comes back even when it
            // lies outside the requested rows.
            if (authenticated_ && s.playerId == me) result.localPlayerScore = s;
        }
        // The range counts the rows left after filtering. Location 26 with length 25 gives first =
        // 25 and the indexes 25 to 49; with 30 rows in scope, 5 come back. A location of 0 or less
        // starts at the top, and a length of 0 or less gives no rows.
        const size_t first = query.rangeLocation > 0 ? static_cast<size_t>(query.rangeLocation - 1) : 0;
        const size_t length = query.rangeLength > 0 ? static_cast<size_t>(query.rangeLength) : 0;
        for (size_t i = first; i < inScope.size() && i < first + length; ++i)
            result.scores.push_back(inScope[i]);
    }
    Deliver([done = std::move(done), result = std::move(result)] { done(result); });
}

bool Network::OpenApplicationUrl(const std::string& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    openedUrls_.push_back(url);
    return true;
}

void Network::ShowView(std::function<void()> finished) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (script_.viewsStayOpen)
        openViews_.push_back(std::move(finished));
    else
        Deliver(std::move(finished));
}

void Network::CloseViews() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::function<void()>& finished : openViews_) Deliver(std::move(finished));
    openViews_.clear();
}

int32_t Network::GetOpenViewCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int32_t>(openViews_.size());
}

void Network::SetScript(const Script& script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = script;
}

Network::Script Network::GetScript() {
    std::lock_guard<std::mutex> lock(mutex_);
    return script_;
}

void Network::FailNext(Operation op, int32_t code) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Holds one failure per operation: a second FailNext before the first is used replaces it.
    failNext_[op] = code;
}

std::vector<Score> Network::GetReportedScores() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reportedScores_;
}

std::vector<std::vector<AchievementProgress>> Network::GetAchievementReports() {
    std::lock_guard<std::mutex> lock(mutex_);
    return achievementReports_;
}

std::vector<ScoreQuery> Network::GetScoreQueries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return scoreQueries_;
}

std::vector<std::string> Network::GetOpenedUrls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return openedUrls_;
}

int32_t Network::GetAuthenticatedQueryCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return authenticatedQueries_;
}

int32_t Network::GetCallCount(Operation op) {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_[op];
}

void Network::ResetForTests() {
    // Waits before locking, because WaitUntilIdle and the worker both need the mutex. The
    // functions of views still open are dropped further down without being run.
    WaitUntilIdle();
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = Script();
    authenticated_ = false;
    authenticatedQueries_ = 0;
    handler_ = nullptr;
    viewSerial_ = 0;
    // Both vectors must keep kOpCount elements, since TakeFailure indexes them without a check.
    failNext_.assign(kOpCount, std::nullopt);
    calls_.assign(kOpCount, 0);
    reportedScores_.clear();
    achievementReports_.clear();
    scoreQueries_.clear();
    openedUrls_.clear();
    openViews_.clear();
}

}  // namespace Tunemoor::GameNetwork
