// The game network the Game Center provider talks to. The desktop has none,
// so this is a stand-in of our own with the shape the provider needs: a local
// player who authenticates through a handler, friends and players, achievement
// progress, score reports and score queries, and the network's own views.
// Like the platform's library it completes every call on a thread of its own
// (one worker here); callers move results to the main thread themselves.
// What the network answers is scripted (Script); out of the box the player is
// never signed in.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Tunemoor::GameNetwork {

// Error codes of the network.
enum ErrorCode : int32_t {
    kErrorUnknown = 1,
    kErrorCancelled = 2,
    kErrorNotSupported = 15,  // no game network on this machine
};

struct Error {
    int32_t code = kErrorUnknown;
    std::string description;
};
using MaybeError = std::optional<Error>;

struct Player {
    std::string playerId;
    std::string displayName;
    std::string alias;
};

struct Score {
    std::string category;
    std::string playerId;
    int64_t value = 0;
    int64_t rank = 0;
};

struct AchievementProgress {
    std::string identifier;
    double percentComplete = 0.0;
};

enum TimeScope : int32_t { kTimeScopeToday = 0, kTimeScopeWeek = 1, kTimeScopeAllTime = 2 };
enum PlayerScope : int32_t { kPlayerScopeGlobal = 0, kPlayerScopeFriends = 1 };

struct ScoreQuery {
    std::string category;
    std::vector<std::string> playerIds;  // empty: every player in scope
    bool hasTimeScope = true;
    int32_t timeScope = kTimeScopeAllTime;
    int32_t playerScope = kPlayerScopeGlobal;
    int32_t rangeLocation = 1;  // counted from 1
    int32_t rangeLength = 25;
};

struct ScoreResult {
    MaybeError error;
    std::vector<Score> scores;
    std::optional<Score> localPlayerScore;
};

// The network's sign-in screen, handed to the authenticate handler.
struct SignInView {
    int32_t serial = 0;
};

// Operations whose next call a script can make fail.
enum Operation : int32_t {
    kOpAuthenticate,
    kOpLoadFriends,
    kOpLoadPlayers,
    kOpLoadAchievements,
    kOpReportAchievements,
    kOpReportScore,
    kOpLoadScores,
    kOpCount
};

// How the network answers a sign-in.
enum SignInOutcome : int32_t {
    kSignInUnavailable,  // error kErrorNotSupported (the desktop's answer)
    kSignInShowsView,    // the handler gets a sign-in view
    kSignInSucceeds,
    kSignInCancelled,
};

using AuthenticateHandler = std::function<void(const SignInView* view, const MaybeError& error)>;
using ErrorCompletion = std::function<void(const MaybeError& error)>;

class Network {
public:
    static Network& GetInstance();
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    // ---- what the provider calls ----------------------------------------
    bool HasLocalPlayerClass();
    std::string GetSystemVersion();
    bool IsAuthenticated();
    std::string GetPlayerId();
    std::string GetDisplayName();
    bool HasAuthenticateHandler();
    // Installing a handler starts a sign-in; the handler stays and hears every later one.
    void SetAuthenticateHandler(AuthenticateHandler handler);
    // The older sign-in call: one completion.
    void Authenticate(ErrorCompletion done);
    void LoadFriends(std::function<void(const std::vector<std::string>& ids, const MaybeError& error)> done);
    void LoadPlayers(const std::vector<std::string>& ids,
                     std::function<void(const std::vector<Player>& players, const MaybeError& error)> done);
    void LoadAchievements(
        std::function<void(const std::vector<AchievementProgress>& achievements, const MaybeError& error)>
            done);
    void ReportAchievements(const std::vector<AchievementProgress>& achievements, ErrorCompletion done);
    void ReportScore(const Score& score, ErrorCompletion done);
    void LoadScores(const ScoreQuery& query, std::function<void(const ScoreResult& result)> done);
    // Opens the network's own application ("gamecenter:..."); true when taken.
    bool OpenApplicationUrl(const std::string& url);
    // Puts up one of the network's own screens (leaderboards, achievements,
    // friend requests); finished runs when the player is done with it. The
    // desktop network has no screen to put up, so unless a script keeps it
    // open the screen is done at once.
    void ShowView(std::function<void()> finished);

    // ---- scripting (tests, development) ----------------------------------
    struct Script {
        bool hasLocalPlayerClass = true;
        std::string systemVersion = "6.0";
        SignInOutcome signInOutcome = kSignInUnavailable;
        Player localPlayer{"G:1000", "Local Player", "local"};
        std::vector<std::string> friendIds;
        std::map<std::string, Player> players;  // by player id
        std::vector<AchievementProgress> achievements;
        std::map<std::string, std::vector<Score>> scores;  // by category, in rank order
        bool viewsStayOpen = false;                        // screens stay up until CloseViews
    };
    // Replaces the script; the sign-in state is kept.
    void SetScript(const Script& script);
    Script GetScript();
    // The next call of op completes with this error.
    void FailNext(Operation op, int32_t code);
    // Calls the installed handler again, as the network does once its sign-in
    // view is gone; the player is signed in when the outcome succeeds.
    void FinishSignIn(SignInOutcome outcome);
    void SignOut();
    // The player is done with every screen left open.
    void CloseViews();
    int32_t GetOpenViewCount();

    // What the provider sent.
    std::vector<Score> GetReportedScores();
    std::vector<std::vector<AchievementProgress>> GetAchievementReports();
    std::vector<ScoreQuery> GetScoreQueries();
    std::vector<std::string> GetOpenedUrls();
    int32_t GetCallCount(Operation op);
    // How often the provider asked whether the player is signed in.
    int32_t GetAuthenticatedQueryCount();

    // Blocks until every completion handed out so far has run.
    void WaitUntilIdle();
    // Waits, then forgets the script, handler, sign-in and records.
    void ResetForTests();

private:
    Network();
    void Deliver(std::function<void()> completion);
    std::optional<Error> TakeFailure(Operation op);
    void RunSignIn(SignInOutcome outcome);
    void WorkerMain();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> completions_;
    bool running_ = false;
    bool stopping_ = false;

    Script script_;
    bool authenticated_ = false;
    int32_t authenticatedQueries_ = 0;
    AuthenticateHandler handler_;
    int32_t viewSerial_ = 0;
    std::vector<std::optional<int32_t>> failNext_ = std::vector<std::optional<int32_t>>(kOpCount);
    std::vector<int32_t> calls_ = std::vector<int32_t>(kOpCount, 0);
    std::vector<Score> reportedScores_;
    std::vector<std::vector<AchievementProgress>> achievementReports_;
    std::vector<ScoreQuery> scoreQueries_;
    std::vector<std::string> openedUrls_;
    std::vector<std::function<void()>> openViews_;

    std::thread worker_;
};

}  // namespace Tunemoor::GameNetwork
