/*
 * Runs browser sign-in, browser dialogs and graph calls around one active session. Each round trip
 * carries a key out and is matched by it on return: sign-in by a random state value, dialogs by a
 * serial in the return URL, graph calls by a serial in a request header. A return that matches
 * nothing is ignored. Completions leave their map before they run. Opened URLs have to be handed
 * to Session::HandleOpenUrl and Sdk::HandleDialogUrl, and Sdk::Update has to run regularly for
 * graph replies and abandoned sign-ins to be noticed.
 */
#include "providers/Provider_Facebook/SocialSdk.h"

#include <sys/random.h>

#include <cstdio>
#include <cstring>

#include "config/Deployment.h"
#include "engine/core/Clock.h"
#include "engine/core/io/JsonReader.h"
#include "engine/platform/os/PlatformHelpers.h"

namespace Tunemoor::Social {

namespace {
constexpr const char* kCallHeader = "X-Graph-Call";

// A fresh value that ties a sign-in's return to the request that started it.
std::string NewLoginState() {
    // Sixteen random bytes become 32 hex digits, which need no escaping in a URL, so the returned
    // value can be compared without decoding.
    uint8_t bytes[16] = {};
    if (getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) {
        // No entropy: a state nobody can guess is not available, so none matches.
        return std::string();
    }
    std::string text;
    char hex[3];
    for (uint8_t b : bytes) {
        std::snprintf(hex, sizeof(hex), "%02x", b);
        text += hex;
    }
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Fragment(const std::string& url) {
    size_t hash = url.find('#');
    return hash == std::string::npos ? std::string() : url.substr(hash + 1);
}

std::string Query(const std::string& url) {
    size_t q = url.find('?');
    if (q == std::string::npos) return std::string();
    // Both markers are left out: in "x?a=1#f" they stand at 1 and 5, so 5 - 1 - 1 = 3 characters,
    // "a=1", are taken.
    size_t end = url.find('#', q);
    return url.substr(q + 1, end == std::string::npos ? std::string::npos : end - q - 1);
}

std::string WithParameters(std::string url, const std::map<std::string, std::string>& parameters) {
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [key, value] : parameters) {
        url += separator;
        url += PercentEncode(key) + "=" + PercentEncode(value);
        separator = '&';
    }
    return url;
}
}  // namespace

std::map<std::string, std::string> SplitPairs(const std::string& text) {
    std::map<std::string, std::string> pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t amp = text.find('&', start);
        std::string part = text.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        size_t eq = part.find('=');
        // A second '=' rejects the whole part: "a=1&b=2=3" gives only a=1. "c=" is kept with an
        // empty value.
        if (eq != std::string::npos && part.find('=', eq + 1) == std::string::npos)
            pairs[part.substr(0, eq)] = part.substr(eq + 1);
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return pairs;
}

std::string PercentDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so "%4" at the end is copied as it stands. "%41"
        // gives 4 * 16 + 1 = 65, an 'A'. Output is not scanned again: "%2541" becomes "%41".
        if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string PercentEncode(const std::string& text) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    // Bytes are taken as unsigned because c >> 4 indexes the digit table, and a negative char
    // would index before it. Byte 0x2F becomes "%2F".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

// ---- session ----------------------------------------------------------------------

Session::Session(std::string appId, std::string urlSchemeSuffix)
    : appId_(std::move(appId)), suffix_(std::move(urlSchemeSuffix)) {}

std::string Session::GetRedirectUri() const {
    return "fb" + appId_ + suffix_ + "://authorize";
}

// The new state is stored before the handler runs, so the handler can read it from the session.
// The token and expiry are set before this call for the same reason.
void Session::SetState(SessionState state, const std::optional<SessionError>& error) {
    state_ = state;
    // A state value serves one sign-in: once the session leaves opening, a repeated redirect no
    // longer matches.
    if (state != kSessionOpening) loginState_.clear();
    if (handler_) {
        StateHandler handler = handler_;  // the handler may replace the session's handler
        handler(*this, state, error);
    }
}

// The handler can run twice before this returns: once for opening, and again when the sign-in
// fails at once.
void Session::Open(bool allowLoginUi, StateHandler handler) {
    handler_ = std::move(handler);
    SetState(kSessionOpening, std::nullopt);
    if (!allowLoginUi && Sdk::GetInstance().SystemAccountRefuses()) {
        SetState(kSessionClosedLoginFailed, SessionError{kReasonSystemLoginDisallowedWithoutError});
        return;
    }
    loginState_ = NewLoginState();
    std::map<std::string, std::string> parameters = {{"client_id", appId_},
                                                     {"redirect_uri", GetRedirectUri()},
                                                     {"response_type", "token"},
                                                     {"state", loginState_}};
    const std::string url = WithParameters(Config::Get("FACEBOOK_WEB_URL") + "dialog/oauth", parameters);
    // Without a state value the return could not be tied to this sign-in, so the browser is not
    // opened at all.
    if (loginState_.empty() || Gantry::OpenExternalUrl(url.c_str()) == 0)
        SetState(kSessionClosedLoginFailed, SessionError{kReasonLoginFailed});
}

bool Session::HandleOpenUrl(const std::string& url) {
    if (state_ != kSessionOpening || loginState_.empty() || !StartsWith(url, GetRedirectUri())) return false;
    std::map<std::string, std::string> values = SplitPairs(Fragment(url));
    if (values.empty()) values = SplitPairs(Query(url));
    auto state = values.find("state");
    if (state == values.end() || state->second != loginState_) return false;  // not the sign-in we started
    auto token = values.find("access_token");
    // The state has matched, so a missing, empty or overlong token ends the sign-in and the URL
    // still counts as handled. An "error" value is reported as cancelled, its absence as a failed
    // login.
    if (token == values.end() || token->second.empty() || token->second.size() > kMaxTokenLength) {
        const bool cancelled = values.count("error") != 0;
        SetState(kSessionClosedLoginFailed,
                 SessionError{cancelled ? kReasonUserCancelled : kReasonLoginFailed});
        return true;
    }
    token_ = token->second;
    auto expires = values.find("expires_in");
    const double seconds = expires != values.end() ? std::strtod(expires->second.c_str(), nullptr) : 0.0;
    // The lifetime is relative, so it is added to the current time: 3600 at 1000000 gives 1003600.
    // A missing, unreadable or negative lifetime makes the expiry the current time.
    expires_ = static_cast<double>(Gantry::GetClock().WallSeconds()) + (seconds > 0.0 ? seconds : 0.0);
    SetState(kSessionOpen, std::nullopt);
    return true;
}

// The flag is used up even when no sign-in is under way. A redirect handled before this check has
// already moved the state on, so nothing is cancelled then.
void Session::CheckAbandonedLogin() {
    if (!activeCheckDue_) return;
    activeCheckDue_ = false;
    if (state_ == kSessionOpening && !loginState_.empty())
        SetState(kSessionClosedLoginFailed, SessionError{kReasonUserCancelled});
}

void Session::OpenWithToken(const std::string& token, double expirationDate) {
    token_ = token;
    expires_ = expirationDate;
    SetState(kSessionOpen, std::nullopt);
}

// With clearToken false the token and its expiry stay readable although IsOpen turns false.
void Session::Close(bool clearToken) {
    if (clearToken) {
        token_.clear();
        expires_ = 0.0;
    }
    SetState(kSessionClosed, std::nullopt);
}

// ---- dialogs and graph ----------------------------------------------------------

Sdk& Sdk::GetInstance() {
    static Sdk sdk;
    return sdk;
}

void Sdk::PresentFeedDialog(const std::map<std::string, std::string>& parameters, DialogCompletion done) {
    DialogRequest request;
    request.kind = kFeedDialog;
    request.parameters = parameters;
    Present(std::move(request), std::move(done));
}

void Sdk::PresentRequestsDialog(const std::string& message, const std::string& title,
                                const std::map<std::string, std::string>& parameters, DialogCompletion done) {
    DialogRequest request;
    request.kind = kRequestsDialog;
    request.message = message;
    request.title = title;
    request.parameters = parameters;
    Present(std::move(request), std::move(done));
}

// Ends in one of three ways: a responder's answer at once, an immediate failure with error 1, or a
// completion stored until HandleDialogUrl sees the return URL. In the first two cases done runs
// before this returns.
void Sdk::Present(DialogRequest request, DialogCompletion done) {
    presented_.push_back(request);
    if (responder_) {
        DialogResult result = responder_(request);
        if (done) done(result);
        return;
    }
    if (!active_) {
        if (done) done(DialogResult{false, std::nullopt, 1});
        return;
    }
    const std::string id = std::to_string(nextDialog_++);
    std::map<std::string, std::string> parameters = request.parameters;
    parameters["app_id"] = active_->GetAppId();
    parameters["redirect_uri"] = "fb" + active_->GetAppId() + "://dialog/" + id;
    if (request.kind == kRequestsDialog) {
        parameters["message"] = request.message;
        parameters["title"] = request.title;
    }
    const char* page = request.kind == kFeedDialog ? "dialog/feed" : "dialog/apprequests";
    const std::string url = WithParameters(Config::Get("FACEBOOK_WEB_URL") + page, parameters);
    if (Gantry::OpenExternalUrl(url.c_str()) == 0) {
        if (done) done(DialogResult{false, std::nullopt, 1});
        return;
    }
    openDialogs_[id] = std::move(done);
}

bool Sdk::HandleDialogUrl(const std::string& url) {
    if (!active_) return false;
    const std::string prefix = "fb" + active_->GetAppId() + "://dialog/";
    if (!StartsWith(url, prefix)) return false;
    std::string id = url.substr(prefix.size());
    // The answer follows the id as a query or fragment, so "7?a=1" is cut to "7". With neither
    // mark find_first_of gives npos and the id stays whole.
    id = id.substr(0, id.find_first_of("?#"));
    auto found = openDialogs_.find(id);
    if (found == openDialogs_.end()) return false;
    // The completion is moved out and its entry erased before the call, so it may present another
    // dialog, and the same URL opened again finds nothing.
    DialogCompletion done = std::move(found->second);
    openDialogs_.erase(found);
    std::map<std::string, std::string> values = SplitPairs(Query(url));
    DialogResult result;
    result.completed = values.count("error_code") == 0;
    result.resultUrl = url;
    if (done) done(result);
    return true;
}

void Sdk::StartGraphRequest(const std::string& path, int32_t method, GraphCompletion done) {
    if (!http_) http_ = Gantry::HttpClient::Create();
    std::string url = Config::Get("FACEBOOK_GRAPH_URL") + PercentEncode(path);
    if (active_ && !active_->GetAccessToken().empty())
        url += "?access_token=" + PercentEncode(active_->GetAccessToken());
    Gantry::HttpRequest request(url, method);
    // The graph calls share one callback, so the serial travels in a header of the request itself,
    // and OnGraphReply reads it back to find the completion.
    const std::string call = std::to_string(nextGraph_++);
    request.AddHeader(std::string(kCallHeader) + ":" + call);
    request.SetMaxBodySize(kMaxGraphReplyBytes);
    request.SetTimeout(30);
    request.SetCallback(Gantry::HttpCallback(this, &Sdk::OnGraphReply));
    // Stored before Send, so that a reply finds its entry however early it arrives.
    graphCalls_[call] = std::move(done);
    http_->Send(request);
}

void Sdk::OnGraphReply(Gantry::HttpRequest* request, Gantry::HttpResponse* response) {
    std::string call;
    for (const std::string& header : request->GetHeaders())
        if (StartsWith(header, std::string(kCallHeader) + ":"))
            call = header.substr(std::strlen(kCallHeader) + 1);
    auto found = graphCalls_.find(call);
    if (found == graphCalls_.end()) return;
    GraphCompletion done = std::move(found->second);
    graphCalls_.erase(found);
    GraphResult result;
    result.status = response != nullptr ? response->GetStatusCode() : 0;
    if (response != nullptr && result.status == 200 && !response->body.empty() &&
        response->body.size() <= kMaxGraphReplyBytes) {
        std::string_view text(reinterpret_cast<const char*>(response->body.data()), response->body.size());
        Json::Value value;
        // A reply that is not one JSON object is a failed request.
        result.ok = Gantry::ParseJson(text, value) && value.isObject();
        if (result.ok) result.object = std::move(value);
    }
    if (done) done(result);
}

void Sdk::Update() {
    if (active_) active_->CheckAbandonedLogin();
    if (http_) http_->Update();
}

bool Sdk::HasPendingRequests() const {
    return !graphCalls_.empty();
}

// The dialog and graph serials go on counting, so a return URL from before the reset cannot match
// a later dialog.
void Sdk::ResetForTests() {
    active_.reset();
    responder_ = nullptr;
    presented_.clear();
    openDialogs_.clear();
    http_.reset();
    graphCalls_.clear();
    systemAccountRefuses_ = false;
}

}  // namespace Tunemoor::Social
