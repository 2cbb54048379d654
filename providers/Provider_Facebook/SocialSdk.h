// The social network's client library, in the place the Facebook library has
// on the phone: sessions for an app id, feed and requests dialogs, and graph
// requests. The desktop has no such library, so this is a layer of our own.
// Sign-in and dialogs open the browser and come back to the game through its
// opened-URL path ("fb<app id>://..."); graph requests go through the engine's
// HTTP client to the graph address (setting FACEBOOK_GRAPH_URL). Tests answer
// dialogs through a responder. Main thread only.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/net/Http.h"

namespace Tunemoor::Social {

enum SessionState : int32_t {
    kSessionCreated,
    kSessionOpening,
    kSessionOpen,
    kSessionClosedLoginFailed,
    kSessionClosed,
};

// Why a login failed.
enum FailureReason : int32_t {
    kReasonLoginFailed,
    kReasonUserCancelled,
    // The player refused the app in the system's own account settings.
    kReasonSystemLoginDisallowedWithoutError,
};

struct SessionError {
    FailureReason reason = kReasonLoginFailed;
};

// The longest access token taken; anything longer is not a token of ours.
inline constexpr size_t kMaxTokenLength = 4096;

class Session {
public:
    using StateHandler =
        std::function<void(Session& session, SessionState state, const std::optional<SessionError>& error)>;

    Session(std::string appId, std::string urlSchemeSuffix);

    // allowLoginUi false: only the system account may sign in. The handler
    // hears every later state change.
    void Open(bool allowLoginUi, StateHandler handler);
    // True when the URL is this session's own sign-in redirect with the state
    // value it sent; the handler then hears the outcome.
    bool HandleOpenUrl(const std::string& url);
    void Close(bool clearToken);
    void ClearHandler() { handler_ = nullptr; }
    // The application became active again. A sign-in in the browser whose
    // return did not come with it is given up (as cancelled) at the next
    // update, after every listener has seen the URL that woke the game.
    void HandleDidBecomeActive() { activeCheckDue_ = true; }
    void CheckAbandonedLogin();

    SessionState GetState() const { return state_; }
    bool IsOpen() const { return state_ == kSessionOpen; }
    const std::string& GetAccessToken() const { return token_; }
    // Seconds since 1970, with a fraction.
    double GetExpirationDate() const { return expires_; }
    const std::string& GetAppId() const { return appId_; }
    // "fb<app id><suffix>://authorize"
    std::string GetRedirectUri() const;
    // The state value of the sign-in under way; empty when none.
    const std::string& GetPendingLoginState() const { return loginState_; }

    // Tests and the development build: an open session with this token.
    void OpenWithToken(const std::string& token, double expirationDate);

private:
    void SetState(SessionState state, const std::optional<SessionError>& error);

    std::string appId_;
    std::string suffix_;
    SessionState state_ = kSessionCreated;
    std::string token_;
    double expires_ = 0.0;
    std::string loginState_;
    StateHandler handler_;
    bool activeCheckDue_ = false;
};

// How a dialog ended.
struct DialogResult {
    bool completed = false;
    std::optional<std::string> resultUrl;
    std::optional<int32_t> error;
};

enum DialogKind : int32_t { kFeedDialog, kRequestsDialog };

struct DialogRequest {
    DialogKind kind = kFeedDialog;
    std::string message;
    std::string title;
    std::map<std::string, std::string> parameters;
};

using DialogCompletion = std::function<void(const DialogResult& result)>;
// Answers a dialog at once (tests); without one the dialog opens in the browser.
using DialogResponder = std::function<DialogResult(const DialogRequest& request)>;

// A graph result: the reply's JSON object, or an error.
struct GraphResult {
    bool ok = false;
    Json::Value object;
    int32_t status = 0;
};
using GraphCompletion = std::function<void(const GraphResult& result)>;

// The largest graph reply read; longer replies fail.
inline constexpr size_t kMaxGraphReplyBytes = 256 * 1024;

class Sdk {
public:
    static Sdk& GetInstance();

    void SetActiveSession(std::shared_ptr<Session> session) { active_ = std::move(session); }
    Session* GetActiveSession() const { return active_.get(); }

    void PresentFeedDialog(const std::map<std::string, std::string>& parameters, DialogCompletion done);
    void PresentRequestsDialog(const std::string& message, const std::string& title,
                               const std::map<std::string, std::string>& parameters, DialogCompletion done);
    // A dialog that went to the browser ends when its return URL is opened.
    bool HandleDialogUrl(const std::string& url);
    void SetDialogResponder(DialogResponder responder) { responder_ = std::move(responder); }
    const std::vector<DialogRequest>& GetPresentedDialogs() const { return presented_; }

    // GET or DELETE of a path on the graph, with the active session's token.
    void StartGraphRequest(const std::string& path, int32_t method, GraphCompletion done);
    // Delivers finished graph requests and ends a sign-in the player left;
    // called every frame.
    void Update();
    bool HasPendingRequests() const;

    // Tests: the system account refuses the app on the next quiet sign-in.
    void SetSystemAccountRefuses(bool refuses) { systemAccountRefuses_ = refuses; }
    bool SystemAccountRefuses() const { return systemAccountRefuses_; }

    void ResetForTests();

private:
    Sdk() = default;
    void Present(DialogRequest request, DialogCompletion done);
    void OnGraphReply(Gantry::HttpRequest* request, Gantry::HttpResponse* response);

    std::shared_ptr<Session> active_;
    DialogResponder responder_;
    std::vector<DialogRequest> presented_;
    std::map<std::string, DialogCompletion> openDialogs_;  // by dialog id
    int32_t nextDialog_ = 1;
    std::unique_ptr<Gantry::HttpClient> http_;
    std::map<std::string, GraphCompletion> graphCalls_;  // by request URL and serial
    int32_t nextGraph_ = 1;
    bool systemAccountRefuses_ = false;
};

// "a=1&b=2" pairs; parts without exactly one "=" are skipped, a later key
// replaces an earlier one, nothing is decoded.
std::map<std::string, std::string> SplitPairs(const std::string& text);
// %XX decoding (a '+' stays a '+'); malformed escapes stay as they are.
std::string PercentDecode(const std::string& text);
std::string PercentEncode(const std::string& text);

}  // namespace Tunemoor::Social
